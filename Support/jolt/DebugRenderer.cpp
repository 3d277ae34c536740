// The renderer's unit geometries, and the bodies drawn as one geometry per leaf shape.
#include "Support/jolt/DebugRenderer.h"

#include "Support/jolt/PhysicsSystem.h"
#include "Support/jolt/PhysicsSystemInternal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Support::Jolt {

namespace {

// Builds a unit box, sphere and cylinder, and draws bodies by scaling these to each leaf shape.
// Initialize has to run before DrawBodies, which otherwise reports the omission and draws nothing.
// DrawBodies picks a colour per body, places each leaf in the world and calls the short
// DrawGeometry, which works out bounds and scale for the full overload. A capsule has no geometry
// of its own and is put together from a cylinder and two spheres.
DebugRenderer::Vertex MakeVertex(Vec3Arg position, Vec3Arg normal)
{
    DebugRenderer::Vertex vertex;
    vertex.mPosition = Float3(position.GetX(), position.GetY(), position.GetZ());
    vertex.mNormal = Float3(normal.GetX(), normal.GetY(), normal.GetZ());
    vertex.mColor = Color::sWhite;
    return vertex;
}

// Splits each face of an octahedron `levels` times and pushes the corners onto the unit sphere.
void AddSphereTriangles(Vec3Arg a, Vec3Arg b, Vec3Arg c, int levels, std::vector<DebugRenderer::Triangle>& out)
{
    if (levels == 0) {
        // On a unit sphere centred at the origin a point is its own normal.
        out.emplace_back(MakeVertex(a, a), MakeVertex(b, b), MakeVertex(c, c));
        return;
    }
    Vec3 ab = (a + b).Normalized(), bc = (b + c).Normalized(), ca = (c + a).Normalized();
    // The four parts keep the corner order of the parent, so its winding carries through every
    // level.
    AddSphereTriangles(a, ab, ca, levels - 1, out);
    AddSphereTriangles(ab, b, bc, levels - 1, out);
    AddSphereTriangles(ca, bc, c, levels - 1, out);
    AddSphereTriangles(ab, bc, ca, levels - 1, out);
}

// Eight octants split twice give 8 * 16 = 128 triangles.
std::vector<DebugRenderer::Triangle> SphereTriangles()
{
    std::vector<DebugRenderer::Triangle> triangles;
    Vec3 x = Vec3::sAxisX(), y = Vec3::sAxisY(), z = Vec3::sAxisZ();
    for (int octant = 0; octant < 8; ++octant) {
        Vec3 a = octant & 1 ? -x : x, b = octant & 2 ? -y : y, c = octant & 4 ? -z : z;
        // Keep the winding outward in every octant.
        bool flip = ((octant & 1) + ((octant >> 1) & 1) + ((octant >> 2) & 1)) % 2 == 1;
        // Mirroring one axis reverses the winding and mirroring two restores it. Octant 1 mirrors
        // X alone and is swapped; octant 3 mirrors X and Y and is not.
        if (flip)
            AddSphereTriangles(a, c, b, 2, triangles);
        else
            AddSphereTriangles(a, b, c, 2, triangles);
    }
    return triangles;
}

// Radius 1 and Y from -1 to 1, so a capsule's radius and half height serve directly as scale
// factors. Sixteen segments of four triangles make 64.
std::vector<DebugRenderer::Triangle> CylinderTriangles()
{
    constexpr int segments = 16;
    std::vector<DebugRenderer::Triangle> triangles;
    Vec3 top(0, 1, 0), bottom(0, -1, 0);
    for (int i = 0; i < segments; ++i) {
        float angle1 = 2.0f * std::numbers::pi_v<float> * float(i) / segments;
        float angle2 = 2.0f * std::numbers::pi_v<float> * float(i + 1) / segments;
        Vec3 n1(std::cos(angle1), 0, std::sin(angle1)), n2(std::cos(angle2), 0, std::sin(angle2));
        Vec3 t1 = n1 + top, t2 = n2 + top, b1 = n1 + bottom, b2 = n2 + bottom;
        // The caps repeat the rim positions with a normal along Y, while the sides use radial
        // normals; sharing vertices would smooth away the edge.
        triangles.emplace_back(MakeVertex(top, top), MakeVertex(t2, top), MakeVertex(t1, top));
        triangles.emplace_back(MakeVertex(bottom, bottom), MakeVertex(b1, bottom), MakeVertex(b2, bottom));
        triangles.emplace_back(MakeVertex(t1, n1), MakeVertex(t2, n2), MakeVertex(b1, n1));
        triangles.emplace_back(MakeVertex(b1, n1), MakeVertex(t2, n2), MakeVertex(b2, n2));
    }
    return triangles;
}

// All three unit geometries reach from -1 to 1 on each axis, so they share these bounds.
const AABox g_UnitBounds(Vec3::sReplicate(-1), Vec3::sReplicate(1));

} // namespace

void DebugRenderer::Initialize()
{
    // The box goes through the indexed form, the round shapes through the triangle form.
    std::vector<Vertex> corners;
    // The bits of the number choose the signs: bit 0 for X, bit 1 for Y, bit 2 for Z. Corner 5 is
    // (1, -1, 1). The faces table depends on this numbering.
    for (int corner = 0; corner < 8; ++corner) {
        Vec3 position(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f);
        corners.push_back(MakeVertex(position, position.Normalized()));
    }
    // Each triangle is wound counter-clockwise seen from outside, in line with the back-face
    // culling that DrawGeometry asks for.
    static const uint32 faces[] = {
        0, 2, 1, 1, 2, 3, // z = -1
        4, 5, 6, 5, 7, 6, // z = 1
        0, 1, 4, 1, 5, 4, // y = -1
        2, 6, 3, 3, 6, 7, // y = 1
        0, 4, 2, 2, 4, 6, // x = -1
        1, 3, 5, 3, 7, 5, // x = 1
    };
    mBox = new Geometry(CreateTriangleBatch(corners.data(), int(corners.size()), faces, 36), g_UnitBounds);
    std::vector<Triangle> sphere = SphereTriangles();
    mSphere = new Geometry(CreateTriangleBatch(sphere.data(), int(sphere.size())), g_UnitBounds);
    std::vector<Triangle> cylinder = CylinderTriangles();
    mCylinder = new Geometry(CreateTriangleBatch(cylinder.data(), int(cylinder.size())), g_UnitBounds);
}

void DebugRenderer::DrawGeometry(
    RMat44Arg modelMatrix, ColorArg modelColor, const GeometryRef& geometry, EDrawMode drawMode)
{
    // The longest axis counts, so uneven scaling is not underestimated: a scale of (2, 3, 1) gives
    // 9.
    float scaleSq = std::max(
        { modelMatrix.GetAxisX().LengthSq(), modelMatrix.GetAxisY().LengthSq(), modelMatrix.GetAxisZ().LengthSq() });
    DrawGeometry(modelMatrix, geometry->mBounds.Transformed(modelMatrix), scaleSq, modelColor, geometry,
        ECullMode::CullBackFace, ECastShadow::On, drawMode);
}

void PhysicsSystem::DrawBodies(
    const BodyManager::DrawSettings& settings, DebugRenderer* renderer, const BodyDrawFilter* bodyFilter)
{
    if (renderer == nullptr || !settings.mDrawShape)
        return;
    // Initialize sets all three geometries, so testing the box stands for the others.
    if (renderer->mBox == nullptr) {
        Trace("Jolt: DrawBodies: the renderer was not initialized");
        return;
    }
    auto mode = settings.mDrawShapeWireframe ? DebugRenderer::EDrawMode::Wireframe : DebugRenderer::EDrawMode::Solid;
    // Slots can be null and bodies can exist without being in the world. The filter is asked last,
    // so it sees only bodies that are added.
    for (Body* body : m_World->bodies) {
        if (body == nullptr || !body->m_InBroadPhase || (bodyFilter != nullptr && !bodyFilter->ShouldDraw(*body)))
            continue;
        // The colour follows the body's index, so it stays the same from frame to frame; indices
        // 16 apart share one.
        Color color = Color::sGetDistinctColor(int(body->GetID().GetIndex()));
        // The sensor test comes first, so a static or kinematic sensor is yellow too. A dynamic
        // body matches no branch and keeps its own colour.
        if (settings.mDrawShapeColor == BodyManager::EShapeColor::MotionTypeColor) {
            if (body->IsSensor())
                color = Color::sYellow;
            else if (body->IsStatic())
                color = Color::sGrey;
            else if (body->IsKinematic())
                color = Color::sGreen;
        }
        Mat44 origin = body->GetWorldTransform();
        for (const detail::DrawnShape& shape : body->m_Bullet->drawn) {
            Mat44 placed = origin * Mat44::sRotationTranslation(shape.rotation, shape.position);
            switch (shape.kind) {
            case detail::DrawnShape::Kind::Box:
                // The scale stands rightmost so that it acts first, along the leaf's own axes,
                // before rotation and placement.
                renderer->DrawGeometry(placed * Mat44::sScale(shape.halfExtent), color, renderer->mBox, mode);
                break;
            case detail::DrawnShape::Kind::Sphere:
                renderer->DrawGeometry(placed * Mat44::sScale(shape.radius), color, renderer->mSphere, mode);
                break;
            case detail::DrawnShape::Kind::Capsule: {
                Vec3 up(0, shape.halfHeight, 0);
                renderer->DrawGeometry(placed * Mat44::sScale(Vec3(shape.radius, shape.halfHeight, shape.radius)),
                    color, renderer->mCylinder, mode);
                // The translation stays left of the scale, or the offset would be scaled too: half
                // height 2 and radius 0.5 would put the cap at 1 instead of 2.
                renderer->DrawGeometry(
                    placed * Mat44::sTranslation(up) * Mat44::sScale(shape.radius), color, renderer->mSphere, mode);
                renderer->DrawGeometry(
                    placed * Mat44::sTranslation(-up) * Mat44::sScale(shape.radius), color, renderer->mSphere, mode);
                break;
            }
            }
        }
    }
}

} // namespace Support::Jolt
