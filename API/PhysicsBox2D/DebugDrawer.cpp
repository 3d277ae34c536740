// Debug outlines of the 2-D world's fixtures through a render context.
#include "API/PhysicsBox2D/DebugDrawer.h"

#include "API/GUI/RenderContext.h"
#include "API/PhysicsBox2D/Physics.h"
#include "API/PhysicsBox2D/PhysicsInternal.h"
#include "API/Root/values/Color.h"
#include "Base/CheckPointer.h"
#include "Base/NumberCast.h"

#include <cstdint>

namespace PhysicsBox2D {

using namespace detail;

namespace {

// Draws a world's shapes by letting Box2D call back into a drawer that lives for one
// Func_DrawDebug call. Polygons break down into segments, while circles and points end as flat
// ellipsoids. Positions pass through PointOf and colours through ColorOf before they reach the
// render context.
uint8_t ColorByte(float component)
{
    // Truncated toward zero and cut to eight bits, as a byte cast of the scaled value.
    return uint8_t(QEN::SaturatingCast<int32_t>(component * 255.0f) & 0xFF);
}

} // namespace

DebugDrawer::DebugDrawer(const Physics& world, QEN::StrongPtr<GUI::RenderContext> context)
    : m_World(world)
    , m_Context(std::move(context))
{
    // Box2D asks the drawer only for what its flags name, so joints, bounding boxes and mass
    // centres are not drawn.
    SetFlags(e_shapeBit);
}

Root::Color DebugDrawer::ColorOf(const b2Color& color)
{
    // A component of 0.5 gives 127.5 and so 127; 1.5 gives 382, which wraps to 126 instead of
    // stopping at 255.
    return Root::Color::_New2(ColorByte(color.r), ColorByte(color.g), ColorByte(color.b), ColorByte(color.a));
}

Root::Vector3 DebugDrawer::PointOf(const b2Vec2& point) const
{
    return FromBox2D(m_World.Axis, point, Root::Vector3());
}

GUI::RenderContext& DebugDrawer::Context() const
{
    return *QEN::CheckPointer(m_Context);
}

void DebugDrawer::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color)
{
    // The remainder closes the outline: with four vertices the last segment runs from vertex 3 to
    // vertex 0.
    for (int32 i = 0; i < vertexCount; ++i)
        DrawSegment(vertices[i], vertices[(i + 1) % vertexCount], color);
}

void DebugDrawer::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color)
{
    DrawPolygon(vertices, vertexCount, color);
}

void DebugDrawer::DrawCircle(const b2Vec2& center, float radius, const b2Color& color)
{
    // PointOf converts only the centre, so the size needs its own scaling from metres to units.
    const float diameter = 2.0f * radius * kUnitsPerMetre;
    // The zero extent lies along the off-plane axis, Y for an XZ world and Z otherwise, which
    // flattens the ellipsoid into a disc.
    const Root::Vector3 size
        = IsXZ(m_World.Axis) ? Root::Vector3(diameter, 0.0f, diameter) : Root::Vector3(diameter, diameter, 0.0f);
    Context().Func_Draw3DEllipsoid(PointOf(center), size, Root::Vector4(), 16, ColorOf(color), Root::Color::_New());
}

void DebugDrawer::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2&, const b2Color& color)
{
    DrawCircle(center, radius, color);
}

void DebugDrawer::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color)
{
    Context().Func_Draw3DLine(PointOf(p1), PointOf(p2), ColorOf(color));
}

void DebugDrawer::DrawPoint(const b2Vec2& p, float size, const b2Color& color)
{
    // DrawCircle takes a radius, so size counts as the diameter: 4 becomes a radius of 2.
    DrawCircle(p, size * 0.5f, color);
}

void Physics::Func_DrawDebug(QEN::StrongPtr<GUI::RenderContext> context)
{
    DebugDrawer drawer(*this, std::move(context));
    m_World->SetDebugDraw(&drawer);
    m_World->DebugDraw();
    // The world keeps a plain pointer to the local drawer, so it is cleared before the drawer goes
    // out of scope.
    m_World->SetDebugDraw(nullptr);
}

} // namespace PhysicsBox2D
