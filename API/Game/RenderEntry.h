// One entry of a scene's draw list: the object drawn and where its render group puts it.
#pragma once

#include <cstdint>

namespace Game {

class Object;

struct RenderEntry {
    Object* object = nullptr;
    float depth = 0.0f;
    float depthSecondary = 0.0f;
    int32_t Index = 0;
    int32_t SubObjectIndex = -1;
    int32_t OrderIndex = 0;
    int32_t Sorting = 0;

    bool operator==(const RenderEntry& other) const = default;
    bool operator!=(const RenderEntry& other) const = default;
};

} // namespace Game
