// Interface a program implements to see the bodies: lines, triangles, batched geometry and text.
#pragma once

#include "Support/jolt/AABox.h"
#include "Support/jolt/Color.h"
#include "Support/jolt/Reference.h"

#include <cfloat>
#include <string_view>
#include <vector>

namespace Support::Jolt {

class DebugRenderer {
public:
    enum class ECastShadow { On, Off };
    enum class ECullMode { CullBackFace, CullFrontFace, Off };
    enum class EDrawMode { Solid, Wireframe };

    struct Vertex {
        Float3 mPosition;
        Float3 mNormal;
        Float2 mUV;
        Color mColor;
    };

    struct Triangle {
        Triangle() = default;
        Triangle(const Vertex& v1, const Vertex& v2, const Vertex& v3)
            : mV { v1, v2, v3 }
        {
        }
        Vertex mV[3];
    };

    // A renderer's own handle to triangles it has stored.
    using Batch = Ref<RefTargetVirtual>;

    class LOD {
    public:
        Batch mTriangleBatch;
        float mDistance = FLT_MAX;
    };

    class Geometry : public RefTarget<Geometry> {
    public:
        explicit Geometry(const AABox& bounds)
            : mBounds(bounds)
        {
        }
        Geometry(const Batch& batch, const AABox& bounds)
            : mBounds(bounds)
        {
            mLODs.push_back(LOD { batch, FLT_MAX });
        }

        std::vector<LOD> mLODs;
        AABox mBounds;
    };
    using GeometryRef = Ref<Geometry>;

    DebugRenderer() = default;
    virtual ~DebugRenderer() = default;

    // Builds the unit geometries through the renderer's CreateTriangleBatch; call it once, after construction.
    void Initialize();

    virtual void DrawLine(RVec3Arg from, RVec3Arg to, ColorArg color) = 0;
    virtual void DrawTriangle(
        RVec3Arg v1, RVec3Arg v2, RVec3Arg v3, ColorArg color, ECastShadow castShadow = ECastShadow::Off)
        = 0;
    virtual Batch CreateTriangleBatch(const Triangle* triangles, int triangleCount) = 0;
    virtual Batch CreateTriangleBatch(const Vertex* vertices, int vertexCount, const uint32* indices, int indexCount)
        = 0;
    virtual void DrawGeometry(RMat44Arg modelMatrix, const AABox& worldSpaceBounds, float lodScaleSq,
        ColorArg modelColor, const GeometryRef& geometry, ECullMode cullMode = ECullMode::CullBackFace,
        ECastShadow castShadow = ECastShadow::On, EDrawMode drawMode = EDrawMode::Solid)
        = 0;
    virtual void DrawText3D(
        RVec3Arg position, const std::string_view& text, ColorArg color = Color::sWhite, float height = 0.5f)
        = 0;

    // Draws a unit geometry under a model matrix, with world bounds and LOD scale taken from the matrix.
    void DrawGeometry(RMat44Arg modelMatrix, ColorArg modelColor, const GeometryRef& geometry, EDrawMode drawMode);

    // Unit shapes: the box from -1 to 1, the sphere of radius 1, the cylinder of radius 1 from y = -1 to 1.
    GeometryRef mBox;
    GeometryRef mSphere;
    GeometryRef mCylinder;
};

} // namespace Support::Jolt
