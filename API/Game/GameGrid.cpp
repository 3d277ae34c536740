// The grid functions of the Game module, which exist only for scripts: a position's cell in the grid spanned by
// three axes, and the corner of a cell given by its coordinate.
#include "API/Game/GamePlugin.h"

#include "API/Root/APINode.h"
#include "API/Root/Matrix4x4.h"
#include "API/Root/Vector3.h"
#include "Engine/GlueLua.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Game {

namespace {

// The axes are the rows of the matrix, so a position is a row vector times it.
Root::Matrix4x4 GridBasis(const Root::Vector3& x, const Root::Vector3& y, const Root::Vector3& z)
{
    Root::Matrix4x4 basis;
    basis.M11 = x.X, basis.M12 = x.Y, basis.M13 = x.Z;
    basis.M21 = y.X, basis.M22 = y.Y, basis.M23 = y.Z;
    basis.M31 = z.X, basis.M32 = z.Y, basis.M33 = z.Z;
    basis.M44 = 1.0f;
    return basis;
}

// Rounded towards minus infinity; cells beyond the 32-bit range are clamped to its ends.
int32_t CellOf(float coefficient)
{
    const double floored = std::floor(double(coefficient));
    if (std::isnan(floored))
        return 0;
    if (floored <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (floored >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(floored);
}

struct GridArguments {
    Root::Vector3 value, x, y, z;
};

GridArguments ReadGridArguments(lua_State* state, const char* name)
{
    QEN::Glue::CheckLuaArguments(state, name, false, 4, 4);
    GridArguments arguments;
    arguments.value = *QEN::Glue::RecordPointer<Root::Vector3>(state, -4);
    arguments.x = *QEN::Glue::RecordPointer<Root::Vector3>(state, -3);
    arguments.y = *QEN::Glue::RecordPointer<Root::Vector3>(state, -2);
    arguments.z = *QEN::Glue::RecordPointer<Root::Vector3>(state, -1);
    return arguments;
}

int LuaGridCoordByVector(lua_State* state, void*)
{
    static constexpr const char* kName = "Game::GetGridCoordByVector";
    const GridArguments arguments = ReadGridArguments(state, kName);
    const Root::Matrix4x4 inverse = GridBasis(arguments.x, arguments.y, arguments.z).Inverted();
    // A regular basis keeps its fourth row and column in the inverse; a singular one inverts to the zero matrix.
    if (inverse.M44 != 1.0f)
        QEN::LuaRaise(state, String(kName) + ": the grid axes do not span space.");
    const Root::Vector3 coefficients = inverse.TransformPosition(arguments.value);
    const QEN::Array<int32_t> cell
        = { CellOf(coefficients.X), CellOf(coefficients.Y), CellOf(coefficients.Z) };
    QEN::Glue::LuaValue<QEN::Array<int32_t>>::Push(state, cell);
    return 1;
}

int LuaGridVectorByCoord(lua_State* state, void*)
{
    const GridArguments arguments = ReadGridArguments(state, "Game::GetGridVectorByCoord");
    const Root::Vector3 position
        = GridBasis(arguments.x, arguments.y, arguments.z).TransformPosition(arguments.value);
    QEN::Glue::PushRecordCopy(state, position);
    return 1;
}

} // namespace

void RegisterGridCoordGlue(const QEN::StrongPtr<Root::APINode>& node)
{
    if (node)
        node->LuaCaller = &LuaGridCoordByVector;
}

void RegisterGridVectorGlue(const QEN::StrongPtr<Root::APINode>& node)
{
    if (node)
        node->LuaCaller = &LuaGridVectorByCoord;
}

} // namespace Game
