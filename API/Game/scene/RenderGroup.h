// Game::RenderGroup: a named drawing group and how its objects are ordered in a scene's draw list.
#pragma once

#include "API/Game/GameTypeNames.h"
#include "Base/Ptr.h"
#include "Base/Serial.h"
#include "Game/GameEnums.gen.h"

#include <cstdint>

namespace Game {

class RenderGroup {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;

    bool operator==(const RenderGroup& other) const
    {
        return Name == other.Name && Sorting == other.Sorting && OrderIndex == other.OrderIndex;
    }

    // The order index is not stored: the project's configuration gives it.
    void Serialize(QEN::Serial* serial)
    {
        serial->Serialize("Name", &Name, String());
        int32_t sorting = int32_t(Sorting);
        serial->Serialize("Sorting", EnumNames_RenderGroupSorting, &sorting, int32_t(Enum_RenderGroupSorting::E_None));
        Sorting = Enum_RenderGroupSorting(sorting);
    }

    String Name;
    Enum_RenderGroupSorting Sorting = Enum_RenderGroupSorting::E_None;
    int32_t OrderIndex = 0;
};

} // namespace Game
