// The collision shapes: Game::Shape and its box and capsule. Each keeps a volume in step with its fields, which
// answers Intersect; the physics back-ends read the plain fields.
#pragma once

#include "API/Game/GameTypeNames.h"
#include "API/Game/physics/ShapeGeometry.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "Base/Abstract.h"

namespace GUI {
class RenderContext;
} // namespace GUI

namespace Game {

class SpriteData;

class Shape : public QEN::Abstract {
    QEN_OBJECT(Shape)

public:
    ~Shape() override = default;
    void Constructor() { }
    void PostInit() { QEN::Abstract::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    virtual void Func_Draw(QEN::StrongPtr<GUI::RenderContext> context) = 0;

    // Whether the two volumes meet; touching counts.
    bool Func_Intersect(QEN::StrongPtr<Shape> other) const;
    // Position in the parent sprite data's PhysicsShapes, or -1 (also without a parent).
    int32_t Get_Index() const;
    const ShapeGeometry& Geometry() const { return m_geometry; }

    // Plain shapes compare nothing: only the box and the capsule compare their values.
    bool operator==(const Shape&) const { return false; }

    QEN::WeakPtr<SpriteData> Parent;

    Shape& operator=(const Shape& other) = default;

protected:
    Shape() = default;
    Shape(const Shape& other) = default;

    ShapeGeometry m_geometry;
};

class ShapeBox : public Shape {
    QEN_OBJECT(ShapeBox)

public:
    static QEN::StrongPtr<ShapeBox> Func__New();
    ~ShapeBox() override = default;
    void Constructor();

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void Func_Draw(QEN::StrongPtr<GUI::RenderContext> context) override;

    const Root::Vector3& Get_Center() const { return Center; }
    void Set_Center(const Root::Vector3& center);
    const Root::Vector3& Get_Size() const { return Size; }
    void Set_Size(const Root::Vector3& size);
    const Root::Vector4& Get_AxisOrientation() const { return AxisOrientation; }
    void Set_AxisOrientation(const Root::Vector4& orientation);
    // Names the kind of volume; the volume is rebuilt from the fields as that kind.
    void Set_AxisAligned(bool aligned);
    void Func_ExpandVector(const Root::Vector3& vector);

    bool operator==(const ShapeBox& other) const;
    ShapeBox& operator=(const ShapeBox& other) = default;

    bool AxisAligned = false;
    Root::Vector3 Center;
    Root::Vector3 Size { 100, 100, 100 };
    Root::Vector4 AxisOrientation;
    float CornerRadius = 0.1f;

protected:
    ShapeBox() = default;
    ShapeBox(const ShapeBox& other) = default;

private:
    void Rebuild();
};

class ShapeCapsule : public Shape {
    QEN_OBJECT(ShapeCapsule)

public:
    static QEN::StrongPtr<ShapeCapsule> Func__New();
    ~ShapeCapsule() override = default;
    void Constructor();

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void Func_Draw(QEN::StrongPtr<GUI::RenderContext> context) override;

    const Root::Vector3& Get_PointA() const { return PointA; }
    void Set_PointA(const Root::Vector3& point);
    const Root::Vector3& Get_PointB() const { return PointB; }
    void Set_PointB(const Root::Vector3& point);
    float Get_Diameter() const { return Diameter; }
    void Set_Diameter(float diameter);
    // Names the kind of volume; a sphere keeps PointB on PointA.
    void Set_Sphere(bool sphere);

    bool operator==(const ShapeCapsule& other) const;
    ShapeCapsule& operator=(const ShapeCapsule& other) = default;

    bool Sphere = false;
    Root::Vector3 PointA;
    Root::Vector3 PointB;
    float Diameter = 100.0f;

protected:
    ShapeCapsule() = default;
    ShapeCapsule(const ShapeCapsule& other) = default;

private:
    void Rebuild();
};

} // namespace Game
