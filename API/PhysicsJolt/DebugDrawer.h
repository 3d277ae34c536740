// PhysicsJolt::DebugDrawer: the library's debug renderer, drawing every shape as a wireframe of line segments into
// the engine's render context. One drawer serves the whole module; each DrawDebug points it at its world.
#pragma once

#include "API/Root/values/Vector3.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Support/jolt/DebugRenderer.h"

#include <atomic>

namespace GUI {
class RenderContext;
} // namespace GUI

namespace PhysicsJolt {

class Physics;

// Triangles kept as segments: every consecutive pair of points is one edge.
class LineBatch final : public Support::Jolt::RefTargetVirtual {
public:
    void AddRef() override { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() override
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    QEN::Array<Root::Vector3> Points;

private:
    std::atomic<uint32_t> m_RefCount { 0 };
};

class DebugDrawer final : public Support::Jolt::DebugRenderer {
public:
    using RVec3Arg = Support::Jolt::RVec3Arg;
    using ColorArg = Support::Jolt::ColorArg;

    DebugDrawer();
    ~DebugDrawer() override;

    void DrawLine(RVec3Arg from, RVec3Arg to, ColorArg color) override;
    void DrawTriangle(RVec3Arg v1, RVec3Arg v2, RVec3Arg v3, ColorArg color, ECastShadow castShadow) override;
    Batch CreateTriangleBatch(const Triangle* triangles, int triangleCount) override;
    Batch CreateTriangleBatch(
        const Vertex* vertices, int vertexCount, const Support::Jolt::uint32* indices, int indexCount) override;
    void DrawGeometry(Support::Jolt::RMat44Arg modelMatrix, const Support::Jolt::AABox& worldSpaceBounds,
        float lodScaleSq, ColorArg modelColor, const GeometryRef& geometry, ECullMode cullMode, ECastShadow castShadow,
        EDrawMode drawMode) override;
    void DrawText3D(RVec3Arg position, const std::string_view& text, ColorArg color, float height) override;
    using Support::Jolt::DebugRenderer::DrawGeometry;

    // Where the next drawing goes.
    void Target(const QEN::WeakPtr<Physics>& world, const QEN::StrongPtr<GUI::RenderContext>& context);
    const Batch& EmptyBatch() const { return m_EmptyBatch; }

private:
    GUI::RenderContext& Context();

    Batch m_EmptyBatch;
    QEN::WeakPtr<Physics> m_World;
    QEN::StrongPtr<GUI::RenderContext> m_Context;
};

// Made by the first DrawDebug of any world, kept for the life of the process.
extern DebugDrawer* gDebugDrawer;

} // namespace PhysicsJolt
