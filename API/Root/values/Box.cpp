// Box faces, centre, tests and unions.
#include "API/Root/values/Box.h"

#include "API/Root/values/ExtentInternal.h"
#include "API/Root/variant/SerialDerivedInternal.h"

namespace Root {

// Treats a box as three independent extents, one per axis, each an origin and a size, and leaves
// normalising, point tests and unions to the shared extent helpers. The far faces and the centre
// are not stored but computed from those fields, so a setter has to turn its value back into
// origin and size. Edge setters and Set_Size keep a negative size as it comes.
Box Box::_New3(const Vector3& position, const Vector3& size)
{
    const detail::Extent x = detail::NormalizedExtent(position.X, size.X);
    const detail::Extent y = detail::NormalizedExtent(position.Y, size.Y);
    const detail::Extent z = detail::NormalizedExtent(position.Z, size.Z);
    return { x.Origin, y.Origin, z.Origin, x.Size, y.Size, z.Size };
}

void Box::Set_Left(float value)
{
    // The size must be changed while X still holds the old edge. With X 2 and Width 5, a value of
    // 4 gives Width 3 and X 4, and the right face stays at 7.
    Width += X - value;
    X = value;
}

void Box::Set_Top(float value)
{
    Height += Y - value;
    Y = value;
}

void Box::Set_Front(float value)
{
    // A value beyond the back face leaves Depth negative: Z 0, Depth 5 and value 8 give -3.
    Depth += Z - value;
    Z = value;
}

void Box::Set_Center(const Vector3& v)
{
    X = v.X - Width * 0.5f;
    Y = v.Y - Height * 0.5f;
    Z = v.Z - Depth * 0.5f;
}

void Box::Set_Size(const Vector3& v)
{
    // The origin stays, so the far faces and the centre move.
    Width = v.X;
    Height = v.Y;
    Depth = v.Z;
}

bool Box::ContainsVector(const Vector3& v, bool inclusive) const
{
    return detail::ExtentContains(X, Width, v.X, inclusive) && detail::ExtentContains(Y, Height, v.Y, inclusive)
        && detail::ExtentContains(Z, Depth, v.Z, inclusive);
}

bool Box::IntersectBox(const Box& other) const
{
    // Boxes are apart once a gap shows on one axis. The strict comparisons let touching faces
    // count: 0 to 2 against 2 to 4 intersects.
    return !(other.X > X + Width || X > other.X + other.Width || other.Y > Y + Height || Y > other.Y + other.Height
        || other.Z > Z + Depth || Z > other.Z + other.Depth);
}

void Box::ExpandBox(const Box& other, bool replace)
{
    if (replace) {
        *this = other;
        return;
    }
    const detail::Extent x = detail::ExpandedExtent({ X, Width }, { other.X, other.Width });
    const detail::Extent y = detail::ExpandedExtent({ Y, Height }, { other.Y, other.Height });
    const detail::Extent z = detail::ExpandedExtent({ Z, Depth }, { other.Z, other.Depth });
    *this = { x.Origin, y.Origin, z.Origin, x.Size, y.Size, z.Size };
}

void Box::Serialize(QEN::Serial* serial)
{
    serial->Serialize("X", &X, 0.0f);
    serial->Serialize("Y", &Y, 0.0f);
    serial->Serialize("Z", &Z, 0.0f);
    serial->Serialize("Width", &Width, 0.0f);
    serial->Serialize("Height", &Height, 0.0f);
    serial->Serialize("Depth", &Depth, 0.0f);
    if (!serial->IsProcessor())
        return;
    using detail::SerializeDerived;
    // Each getter runs at its own line, after the raw fields and the entries before it, and so
    // reads the box as those left it.
    SerializeDerived(serial, "Left", *this, Get_Left(), &Box::Set_Left);
    SerializeDerived(serial, "Top", *this, Get_Top(), &Box::Set_Top);
    SerializeDerived(serial, "Right", *this, Get_Right(), &Box::Set_Right);
    SerializeDerived(serial, "Bottom", *this, Get_Bottom(), &Box::Set_Bottom);
    SerializeDerived(serial, "Front", *this, Get_Front(), &Box::Set_Front);
    SerializeDerived(serial, "Back", *this, Get_Back(), &Box::Set_Back);
    SerializeDerived(serial, "Center", *this, Get_Center(), &Box::Set_Center);
    SerializeDerived(serial, "Size", *this, Get_Size(), &Box::Set_Size);
}

} // namespace Root
