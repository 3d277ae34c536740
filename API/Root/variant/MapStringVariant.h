// Root::MapStringVariant: a text to a variant; the dictionary value of variants.
#pragma once

#include "API/Root/variant/MapTemplate.h"
#include "API/Root/variant/Variant.h"

namespace Root {

class APINode;

class MapStringVariant : public KeyedMap<String, Variant> {
public:
    static inline QEN::WeakPtr<APINode> sType;
};

} // namespace Root
