// Root::MapSymbolVariant: an interned symbol to a variant.
#pragma once

#include "API/Root/variant/MapTemplate.h"
#include "API/Root/variant/Variant.h"

namespace Root {

class APINode;

class MapSymbolVariant : public KeyedMap<uint32_t, Variant, SymbolHash> {
public:
    static inline QEN::WeakPtr<APINode> sType;
};

} // namespace Root
