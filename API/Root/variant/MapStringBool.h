// Root::MapStringBool: a text to a truth value.
#pragma once

#include "API/Root/variant/MapTemplate.h"

namespace Root {

class APINode;

class MapStringBool : public KeyedMap<String, bool> {
public:
    static inline QEN::WeakPtr<APINode> sType;
};

} // namespace Root
