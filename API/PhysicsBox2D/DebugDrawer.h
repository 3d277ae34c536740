// PhysicsBox2D::DebugDrawer: turns Box2D's debug drawing into 3-D lines and ellipsoids of a render context, in engine
// units on the world's plane.
#pragma once

#include "Base/Ptr.h"

#include <box2d/b2_draw.h>

namespace GUI {
class RenderContext;
} // namespace GUI

namespace Root {
class Color;
class Vector3;
} // namespace Root

namespace PhysicsBox2D {

class Physics;

class DebugDrawer : public b2Draw {
public:
    // Lives for one drawing call of the world, which outlives it.
    DebugDrawer(const Physics& world, QEN::StrongPtr<GUI::RenderContext> context);

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform&) override { }
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

    static Root::Color ColorOf(const b2Color& color);

private:
    Root::Vector3 PointOf(const b2Vec2& point) const;
    GUI::RenderContext& Context() const;

    const Physics& m_World;
    QEN::StrongPtr<GUI::RenderContext> m_Context;
};

} // namespace PhysicsBox2D
