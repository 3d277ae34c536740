// The grid functions of the Game module, which exist only for scripts: a position's cell in the grid spanned by
// three axes, and the corner of a cell given by its coordinate.
#include "API/Game/plugin/GamePlugin.h"

#include "API/Game/sprites/TileAxes.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/values/Vector3.h"
#include "Engine/Lua/GlueLua.h"

#include <array>
#include <cstdint>

namespace Game {

namespace {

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
    // Axes that span no space are not refused: their singular basis inverts to the zero matrix, and the cell is
    // whatever that gives.
    const std::array<int32_t, 3> slot = SlotByAxes(arguments.value, arguments.x, arguments.y, arguments.z);
    const QEN::Array<int32_t> cell = { slot[0], slot[1], slot[2] };
    QEN::Glue::LuaValue<QEN::Array<int32_t>>::Push(state, cell);
    return 1;
}

int LuaGridVectorByCoord(lua_State* state, void*)
{
    const GridArguments arguments = ReadGridArguments(state, "Game::GetGridVectorByCoord");
    const Root::Vector3 position = TransformByAxes(arguments.value, arguments.x, arguments.y, arguments.z);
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
