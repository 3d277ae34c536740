/*
 * Builds boxes and capsules, edits them, stores them and tests them for overlap. A setter writes
 * its field, settles which kind of volume the shape now is, and calls Rebuild, which derives
 * m_geometry from the fields. Intersection reads only that derived volume, while drawing and
 * equality read the fields. Loading goes through the same setters, so a shape that was read ends
 * in the same state as one set up by calls.
 */
#include "API/Game/physics/Shape.h"

#include "API/GUI/RenderContext.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/sprites/SpriteData.h"
#include "API/Root/values/Color.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/Serial.h"

#include <stdexcept>

namespace Game {

namespace {

const Root::Color kShapeLine(255, 255, 0, 255);
const Root::Color kShapeFill(0, 0, 0, 0);

// A vector member read through its setter when the stored value differs.
template <class V, class Set>
void SerializeShapeVector(QEN::Serial* serial, const char* name, const V& current, const V& fallback, Set set)
{
    // The serializer works on a copy, because reading straight into the field would change it
    // without a rebuild. The setter runs only when a read brought a different value, so writing
    // never touches the shape.
    V value = current;
    serial->SerializeMember(name, &value, &fallback);
    if (!serial->IsWriting() && value != current)
        set(value);
}

} // namespace

void Shape::Serialize(QEN::Serial* serial)
{
    // Parent is set by the sprite data that reads its shapes as children.
    serial->SetThis(this);
    QEN::Abstract::Serialize(serial);
}

void Shape::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

int32_t Shape::Get_Index() const
{
    QEN::StrongPtr<SpriteData> data = Parent.lock();
    return data ? FindHandle(data->PhysicsShapes, GetThis()) : -1;
}

// A missing shape or context is refused with an error the calling script sees; the run goes on.
bool Shape::Func_Intersect(QEN::StrongPtr<Shape> other) const
{
    if (!other)
        throw std::invalid_argument("Game::Shape::Intersect: Unexpected null pointer of type: Game.Shape");
    return m_geometry.Intersects(other->m_geometry);
}

// Boxes.

QEN::StrongPtr<ShapeBox> ShapeBox::Func__New()
{
    QEN::StrongPtr<ShapeBox> box = QEN::NewPtr<ShapeBox>();
    // Constructor has to run before the shape is handed out: the field initialisers alone leave
    // AxisAligned false and no volume built from Center and Size.
    box->Constructor();
    box->PostInit();
    return box;
}

void ShapeBox::Constructor()
{
    Shape::Constructor();
    AxisAligned = true;
    Rebuild();
}

// Both forms take half of Size as their half-extents, so turning a box never changes how far it reaches.
void ShapeBox::Rebuild()
{
    // Center and Size are public, and a direct write to them leaves the old volume in place until
    // the next Rebuild. With Size.X at 100, the aligned box reaches 50 either way from Center.X.
    m_geometry
        = AxisAligned ? ShapeGeometry::Box(Center, Size) : ShapeGeometry::OrientedBox(Center, Size, AxisOrientation);
}

void ShapeBox::Set_Center(const Root::Vector3& center)
{
    Center = center;
    Rebuild();
}

void ShapeBox::Set_Size(const Root::Vector3& size)
{
    Size = size;
    Rebuild();
}

void ShapeBox::Set_AxisOrientation(const Root::Vector4& orientation)
{
    AxisOrientation = orientation;
    // An aligned box given the default orientation stays aligned. Any other orientation makes it
    // oriented, and setting the default one later does not turn it back; Set_AxisAligned does.
    if (AxisAligned && orientation == Root::Vector4())
        return;
    AxisAligned = false;
    Rebuild();
}

void ShapeBox::Set_AxisAligned(bool aligned)
{
    // AxisOrientation keeps its value while the box is aligned, so passing false later brings the
    // stored turn back into the volume.
    AxisAligned = aligned;
    Rebuild();
}

void ShapeBox::Func_ExpandVector(const Root::Vector3&)
{
    QEN::LogError("Not implemented yet!");
}

void ShapeBox::Func_Draw(QEN::StrongPtr<GUI::RenderContext> context)
{
    if (!context)
        throw std::invalid_argument("Game::ShapeBox::Draw: Unexpected null pointer of type: GUI.RenderContext");
    context->Func_Draw3DBox(Center, Size, AxisOrientation, kShapeLine, kShapeFill);
}

void ShapeBox::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    SerializeShapeVector(serial, "Center", Center, Root::Vector3(), [&](const Root::Vector3& v) { Set_Center(v); });
    SerializeShapeVector(
        serial, "Size", Size, Root::Vector3(100, 100, 100), [&](const Root::Vector3& v) { Set_Size(v); });
    // AxisAligned is not stored: a fresh box starts aligned, and reading an orientation other than
    // the default makes it oriented through the setter.
    SerializeShapeVector(serial, "AxisOrientation", AxisOrientation, Root::Vector4(),
        [&](const Root::Vector4& v) { Set_AxisOrientation(v); });
    // CornerRadius takes no part in the volume, so it is read straight into the field.
    serial->Serialize("CornerRadius", &CornerRadius, 0.1f);
    Shape::Serialize(serial);
}

void ShapeBox::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

bool ShapeBox::operator==(const ShapeBox& other) const
{
    return AxisAligned == other.AxisAligned && Center == other.Center && Size == other.Size
        && AxisOrientation == other.AxisOrientation && CornerRadius == other.CornerRadius;
}

// Capsules.

QEN::StrongPtr<ShapeCapsule> ShapeCapsule::Func__New()
{
    QEN::StrongPtr<ShapeCapsule> capsule = QEN::NewPtr<ShapeCapsule>();
    capsule->Constructor();
    capsule->PostInit();
    return capsule;
}

void ShapeCapsule::Constructor()
{
    Shape::Constructor();
    Sphere = true;
    Rebuild();
}

void ShapeCapsule::Rebuild()
{
    // A sphere ignores PointB. The default Diameter of 100 gives a radius of 50.
    m_geometry = Sphere ? ShapeGeometry::Sphere(PointA, Diameter * 0.5f)
                        : ShapeGeometry::Capsule(PointA, PointB, Diameter * 0.5f);
}

void ShapeCapsule::Set_Diameter(float diameter)
{
    Diameter = diameter;
    Rebuild();
}

void ShapeCapsule::Set_PointA(const Root::Vector3& point)
{
    PointA = point;
    // A sphere's ends move together; a capsule's PointB stays put, so moving PointA changes its
    // length.
    if (Sphere)
        PointB = point;
    Rebuild();
}

void ShapeCapsule::Set_PointB(const Root::Vector3& point)
{
    PointB = point;
    // Setting PointB apart from PointA turns a sphere into a capsule. Moving it back later leaves
    // a capsule of no length, not a sphere.
    if (Sphere && point == PointA)
        return;
    Sphere = false;
    Rebuild();
}

void ShapeCapsule::Set_Sphere(bool sphere)
{
    Sphere = sphere;
    // The old PointB is lost here: a later Set_Sphere(false) gives a capsule with both ends on
    // PointA.
    if (Sphere)
        PointB = PointA;
    Rebuild();
}

void ShapeCapsule::Func_Draw(QEN::StrongPtr<GUI::RenderContext> context)
{
    if (!context)
        throw std::invalid_argument("Game::ShapeCapsule::Draw: Unexpected null pointer of type: GUI.RenderContext");
    GUI::RenderContext& target = *context;
    const Root::Vector3 size(Diameter, Diameter, Diameter);
    target.Func_Draw3DEllipsoid(PointA, size, Root::Vector4(), 180, kShapeLine, kShapeFill);
    // With both ends in one place the first ellipsoid is the whole shape, whatever Sphere says.
    if (PointA == PointB)
        return;
    target.Func_Draw3DEllipsoid(PointB, size, Root::Vector4(), 180, kShapeLine, kShapeFill);
    const float x = Diameter * 0.5f;
    QEN::Array<Root::Vector3> points;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            for (int k = -1; k <= 1; ++k) {
                // Of the 27 combinations, 7 pass: the centre and one step either way along each
                // axis. Each adds a point at both ends, 14 in all, in pairs that run along the
                // capsule. For a Diameter of 100 the steps are 50 long, along the world axes
                // whatever way the capsule points.
                if ((i != 0) + (j != 0) + (k != 0) > 1)
                    continue;
                const Root::Vector3 offset(float(i) * x, float(j) * x, float(k) * x);
                points.push_back(Root::Vector3::Add(PointA, offset));
                points.push_back(Root::Vector3::Add(PointB, offset));
            }
    target.Func_Draw3DPath(points, kShapeLine, true);
}

void ShapeCapsule::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    // PointA has to be read before PointB. On a fresh sphere Set_PointA carries PointB along, so
    // an equal PointB then changes nothing and the sphere remains, while a different one makes it
    // a capsule. That is how the kind survives without Sphere being stored.
    SerializeShapeVector(serial, "PointA", PointA, Root::Vector3(), [&](const Root::Vector3& v) { Set_PointA(v); });
    SerializeShapeVector(serial, "PointB", PointB, Root::Vector3(), [&](const Root::Vector3& v) { Set_PointB(v); });
    float diameter = Diameter;
    serial->Serialize("Diameter", &diameter, 100.0f);
    if (!serial->IsWriting() && diameter != Diameter)
        Set_Diameter(diameter);
    Shape::Serialize(serial);
}

void ShapeCapsule::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

bool ShapeCapsule::operator==(const ShapeCapsule& other) const
{
    return Sphere == other.Sphere && PointA == other.PointA && PointB == other.PointB && Diameter == other.Diameter;
}

} // namespace Game
