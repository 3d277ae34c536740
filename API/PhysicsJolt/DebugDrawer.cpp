// The debug drawer and DrawDebug: the library draws the bodies through the drawer, which turns lines, triangles,
// batches and texts into render-context calls.
#include "API/PhysicsJolt/DebugDrawer.h"

#include "API/GUI/RenderContext.h"
#include "API/GUI/Renderer.h"
#include "API/OpenGL/Renderer.h"
#include "API/PhysicsJolt/Physics.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/Matrix4x4.h"
#include "API/Root/values/Rect.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Support/jolt/Jolt.h"

namespace JPH = Support::Jolt;

namespace PhysicsJolt {

DebugDrawer* gDebugDrawer = nullptr;

namespace {

Root::Vector3 ToVector(const JPH::Vec3& point)
{
    return Root::Vector3(point.GetX(), point.GetY(), point.GetZ());
}

Root::Vector3 ToVector(const JPH::Float3& point)
{
    return Root::Vector3(point.x, point.y, point.z);
}

Root::Color ToColor(JPH::ColorArg color)
{
    return Root::Color(color.r, color.g, color.b, color.a);
}

// Each run of three points a, b, c becomes a, b, b, c, c, a. Working from the last triangle keeps the ones still
// to widen where they were.
void WidenTriangles(QEN::Array<Root::Vector3>& points)
{
    for (size_t triangle = points.size() / 3; triangle-- > 0;) {
        const size_t at = triangle * 3;
        const Root::Vector3 a = points[at];
        const Root::Vector3 b = points[at + 1];
        const Root::Vector3 c = points[at + 2];
        points[at + 2] = b;
        points.insert(points.begin() + long(at + 3), { c, c, a });
    }
}

} // namespace

DebugDrawer::DebugDrawer() = default;

DebugDrawer::~DebugDrawer()
{
    m_Context = nullptr;
    m_World.reset();
    m_EmptyBatch = nullptr;
}

void DebugDrawer::Target(const QEN::WeakPtr<Physics>& world, const QEN::StrongPtr<GUI::RenderContext>& context)
{
    m_World = world;
    m_Context = context;
    if (!m_EmptyBatch) {
        JPH::DebugRenderer::Vertex vertex;
        vertex.mNormal = JPH::Float3(1, 0, 0);
        vertex.mColor = JPH::Color::sWhite;
        const JPH::uint32 indices[3] = { 0, 0, 0 };
        // The shared empty batch: one vertex at the origin as one degenerate triangle.
        m_EmptyBatch = CreateTriangleBatch(&vertex, 1, indices, 3);
    }
}

GUI::RenderContext& DebugDrawer::Context()
{
    QEN::CheckPointer(m_World);
    return *QEN::CheckPointer(m_Context);
}

void DebugDrawer::DrawLine(RVec3Arg from, RVec3Arg to, ColorArg color)
{
    Context().Func_Draw3DLine(ToVector(from), ToVector(to), ToColor(color));
}

void DebugDrawer::DrawTriangle(RVec3Arg v1, RVec3Arg v2, RVec3Arg v3, ColorArg color, ECastShadow)
{
    // One path from v1 through v2 to v3: the edge back to v1 is not drawn.
    const QEN::Array<Root::Vector3> points { ToVector(v1), ToVector(v2), ToVector(v3) };
    Context().Func_Draw3DPath(points, ToColor(color), false);
}

DebugDrawer::Batch DebugDrawer::CreateTriangleBatch(const Triangle* triangles, int triangleCount)
{
    if (!triangles || triangleCount <= 0)
        return m_EmptyBatch;
    auto* batch = new LineBatch();
    batch->Points.reserve(size_t(triangleCount) * 6);
    for (int i = 0; i < triangleCount; ++i)
        for (const Vertex& vertex : triangles[i].mV)
            batch->Points.push_back(ToVector(vertex.mPosition));
    WidenTriangles(batch->Points);
    return batch;
}

DebugDrawer::Batch DebugDrawer::CreateTriangleBatch(
    const Vertex* vertices, int vertexCount, const JPH::uint32* indices, int indexCount)
{
    if (!vertices || vertexCount <= 0 || !indices || indexCount <= 0)
        return m_EmptyBatch;
    auto* batch = new LineBatch();
    batch->Points.reserve(size_t(indexCount) * 2);
    // Only whole triangles; an index past the vertices is not followed.
    for (int i = 0; i + 2 < indexCount; i += 3) {
        for (int corner = 0; corner < 3; ++corner) {
            const JPH::uint32 index = indices[i + corner];
            batch->Points.push_back(
                index < JPH::uint32(vertexCount) ? ToVector(vertices[index].mPosition) : Root::Vector3());
        }
    }
    WidenTriangles(batch->Points);
    return batch;
}

void DebugDrawer::DrawGeometry(JPH::RMat44Arg modelMatrix, const JPH::AABox&, float, ColorArg modelColor,
    const GeometryRef& geometry, ECullMode, ECastShadow, EDrawMode)
{
    JPH::Float4 columns[4];
    modelMatrix.StoreFloat4x4(columns);
    Root::Matrix4x4 world;
    float* target[16] = { &world.M11, &world.M12, &world.M13, &world.M14, &world.M21, &world.M22, &world.M23,
        &world.M24, &world.M31, &world.M32, &world.M33, &world.M34, &world.M41, &world.M42, &world.M43, &world.M44 };
    for (int column = 0; column < 4; ++column) {
        *target[column * 4 + 0] = columns[column].x;
        *target[column * 4 + 1] = columns[column].y;
        *target[column * 4 + 2] = columns[column].z;
        *target[column * 4 + 3] = columns[column].w;
    }
    QEN::StrongPtr<OpenGL::Renderer> renderer;
    if (dynamic_cast<OpenGL::Renderer*>(GUI::ActiveRenderer.Ptr()))
        renderer = QEN::StaticCast<OpenGL::Renderer>(GUI::ActiveRenderer);
    QEN::CheckPointer(renderer)->Set_MatrixWorld(world);
    if (!geometry || geometry->mLODs.empty())
        return;
    const auto* batch = static_cast<const LineBatch*>(geometry->mLODs.front().mTriangleBatch.GetPtr());
    if (!batch)
        return;
    Context().Func_Draw3DPath(batch->Points, ToColor(modelColor), true);
}

void DebugDrawer::DrawText3D(RVec3Arg position, const std::string_view& text, ColorArg color, float)
{
    const Root::Rect area(position.GetX(), position.GetY(), 0, 0);
    Context().Func_DrawText(String(text), area, ToColor(color), Root::Color(0, 0, 0, 0), nullptr);
}

void Physics::Func_DrawDebug(QEN::StrongPtr<GUI::RenderContext> context)
{
    // Scripts reach this: a missing context or renderer is their error, reported, not the player's end.
    OpenGL::Renderer* renderer = dynamic_cast<OpenGL::Renderer*>(GUI::ActiveRenderer.Ptr());
    if (!context || !renderer) {
        QEN::LogError(context ? "Physics debug drawing needs an OpenGL renderer."
                              : "Physics debug drawing needs a render context.");
        return;
    }
    if (!gDebugDrawer) {
        gDebugDrawer = new DebugDrawer();
        gDebugDrawer->Target(GetThis(), context);
        gDebugDrawer->Initialize();
    }
    gDebugDrawer->Target(GetThis(), context);
    // Every geometry sets its own world matrix, and the last one stays set afterwards.
    const QEN::StrongPtr<GUI::Renderer> keep = GUI::ActiveRenderer;
    JPH::BodyManager::DrawSettings settings;
    settings.mDrawShape = true;
    settings.mDrawShapeWireframe = false;
    settings.mDrawShapeColor = JPH::BodyManager::EShapeColor::MotionTypeColor;
    System().DrawBodies(settings, gDebugDrawer, nullptr);
}

} // namespace PhysicsJolt
