// The mesh vertex: its creators, its views and its fixed memory layout.
#include "API/OpenGL/ModelMeshVertex.h"

#include <cstddef>

namespace OpenGL {

// The plain floats compare exactly, without a tolerance: 0.0 equals -0.0, but a difference in the
// last bit makes two vertices unequal.
bool ModelMeshVertex::operator==(const ModelMeshVertex& other) const
{
    return X == other.X && Y == other.Y && Z == other.Z && Color == other.Color && Specular == other.Specular
        && NX == other.NX && NY == other.NY && NZ == other.NZ && TX == other.TX && TY == other.TY && TZ == other.TZ
        && BX == other.BX && BY == other.BY && BZ == other.BZ && TU0 == other.TU0 && TV0 == other.TV0;
}

// OpenGL reads the vertices with these offsets and this stride.
static_assert(sizeof(ModelMeshVertex) == 88);
static_assert(
    offsetof(ModelMeshVertex, X) == 0 && offsetof(ModelMeshVertex, Y) == 4 && offsetof(ModelMeshVertex, Z) == 8);
// Each colour takes 16 bytes: 12 + 16 = 28 for Specular, and 28 + 16 = 44, where the normal
// starts. A change in the size of ColorHDR would move every later member and stop the build here.
static_assert(offsetof(ModelMeshVertex, Color) == 12 && offsetof(ModelMeshVertex, Specular) == 28);
static_assert(
    offsetof(ModelMeshVertex, NX) == 44 && offsetof(ModelMeshVertex, NY) == 48 && offsetof(ModelMeshVertex, NZ) == 52);
static_assert(
    offsetof(ModelMeshVertex, TX) == 56 && offsetof(ModelMeshVertex, TY) == 60 && offsetof(ModelMeshVertex, TZ) == 64);
static_assert(
    offsetof(ModelMeshVertex, BX) == 68 && offsetof(ModelMeshVertex, BY) == 72 && offsetof(ModelMeshVertex, BZ) == 76);
// The last float ends at 84 + 4 = 88, which is the whole stride, so no padding follows it.
static_assert(offsetof(ModelMeshVertex, TU0) == 80 && offsetof(ModelMeshVertex, TV0) == 84);

namespace {

const Root::ColorHDR kWhite { 1.0f, 1.0f, 1.0f, 1.0f };
// Alpha is 0 here but 1 in the member's own default, so a default vertex and one made by a creator
// without colours are unequal even when all else matches.
const Root::ColorHDR kNoSpecular { 0.0f, 0.0f, 0.0f, 0.0f };

} // namespace

// The colours are set in the initialiser list; the other floats start at 0 and are then
// overwritten by the setters.
ModelMeshVertex::ModelMeshVertex(const Root::Vector3& position, const Root::Vector3& normal,
    const Root::Vector3& tangent, const Root::Vector3& binormal, const Root::Vector2& texture0)
    : Color(kWhite)
    , Specular(kNoSpecular)
{
    Set_Position(position);
    Set_Normal(normal);
    Set_Tangent(tangent);
    Set_Binormal(binormal);
    Set_Texture0(texture0);
}

ModelMeshVertex::ModelMeshVertex(float x, float y, float z, float nx, float ny, float nz, float tx, float ty, float tz,
    float bx, float by, float bz, float tu0, float tv0)
    : X(x)
    , Y(y)
    , Z(z)
    , Color(kWhite)
    , Specular(kNoSpecular)
    , NX(nx)
    , NY(ny)
    , NZ(nz)
    , TX(tx)
    , TY(ty)
    , TZ(tz)
    , BX(bx)
    , BY(by)
    , BZ(bz)
    , TU0(tu0)
    , TV0(tv0)
{
}

// The normal, tangent and binormal keep their zero defaults, so a caller that needs them sets them
// afterwards.
ModelMeshVertex::ModelMeshVertex(const Root::Vector3& position, const Root::ColorHDR& color,
    const Root::ColorHDR& specular, const Root::Vector2& texture0)
    : Color(color)
    , Specular(specular)
{
    Set_Position(position);
    Set_Texture0(texture0);
}

ModelMeshVertex::ModelMeshVertex(
    float x, float y, float z, const Root::ColorHDR& color, const Root::ColorHDR& specular, float tu0, float tv0)
    : X(x)
    , Y(y)
    , Z(z)
    , Color(color)
    , Specular(specular)
    , TU0(tu0)
    , TV0(tv0)
{
}

ModelMeshVertex ModelMeshVertex::Func__New2(const Root::Vector3& position, const Root::Vector3& normal,
    const Root::Vector3& tangent, const Root::Vector3& binormal, const Root::Vector2& texture0)
{
    return ModelMeshVertex(position, normal, tangent, binormal, texture0);
}

// A script or caller giving only position and normal passes six floats; the other eight default to
// 0.
ModelMeshVertex ModelMeshVertex::Func__New3(float x, float y, float z, float nx, float ny, float nz, float tx, float ty,
    float tz, float bx, float by, float bz, float tu0, float tv0)
{
    return ModelMeshVertex(x, y, z, nx, ny, nz, tx, ty, tz, bx, by, bz, tu0, tv0);
}

ModelMeshVertex ModelMeshVertex::Func__New4(const Root::Vector3& position, const Root::ColorHDR& color,
    const Root::ColorHDR& specular, const Root::Vector2& texture0)
{
    return ModelMeshVertex(position, color, specular, texture0);
}

ModelMeshVertex ModelMeshVertex::Func__New5(
    float x, float y, float z, const Root::ColorHDR& color, const Root::ColorHDR& specular, float tu0, float tv0)
{
    return ModelMeshVertex(x, y, z, color, specular, tu0, tv0);
}

// The nine zeros are the normal, tangent and binormal. The colours come from the fourteen-float
// constructor, so Specular has alpha 0, while Func__New4 given only a position yields alpha 1.
ModelMeshVertex ModelMeshVertex::Func__New6(const Root::Vector3& position, const Root::Vector2& texture0)
{
    return ModelMeshVertex(position.X, position.Y, position.Z, 0, 0, 0, 0, 0, 0, 0, 0, 0, texture0.X, texture0.Y);
}

ModelMeshVertex ModelMeshVertex::Func__New7(float x, float y, float z, float tu0, float tv0)
{
    return ModelMeshVertex(x, y, z, 0, 0, 0, 0, 0, 0, 0, 0, 0, tu0, tv0);
}

void ModelMeshVertex::Set_Position(const Root::Vector3& value)
{
    X = value.X;
    Y = value.Y;
    Z = value.Z;
}

// The vector is stored as given, without normalising: (0, 0, 2) keeps its length of 2.
void ModelMeshVertex::Set_Normal(const Root::Vector3& value)
{
    NX = value.X;
    NY = value.Y;
    NZ = value.Z;
}

void ModelMeshVertex::Set_Tangent(const Root::Vector3& value)
{
    TX = value.X;
    TY = value.Y;
    TZ = value.Z;
}

// Nothing is derived from the normal and tangent, so changing either later leaves the binormal as
// it was.
void ModelMeshVertex::Set_Binormal(const Root::Vector3& value)
{
    BX = value.X;
    BY = value.Y;
    BZ = value.Z;
}

// X becomes TU0 and Y becomes TV0 with no clamping or flipping: (2, -1) is stored as it stands.
void ModelMeshVertex::Set_Texture0(const Root::Vector2& value)
{
    TU0 = value.X;
    TV0 = value.Y;
}

} // namespace OpenGL
