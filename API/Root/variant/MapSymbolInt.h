// Root::MapSymbolInt: an interned symbol to an integer; a missing key reads -1.
#pragma once

#include "API/Root/variant/MapTemplate.h"

namespace Root {

class APINode;

class MapSymbolInt : public KeyedMap<uint32_t, int32_t, SymbolHash> {
public:
    static inline QEN::WeakPtr<APINode> sType;
};

} // namespace Root
