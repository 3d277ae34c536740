// Root::MapStringInt: a text to an integer; a missing key reads -1.
#pragma once

#include "API/Root/variant/MapTemplate.h"

namespace Root {

class APINode;

class MapStringInt : public KeyedMap<String, int32_t> {
public:
    static inline QEN::WeakPtr<APINode> sType;
};

} // namespace Root
