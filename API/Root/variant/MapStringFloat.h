// Root::MapStringFloat: a text to a float.
#pragma once

#include "API/Root/variant/MapTemplate.h"

namespace Root {

class APINode;

class MapStringFloat : public KeyedMap<String, float> {
public:
    static inline QEN::WeakPtr<APINode> sType;
};

} // namespace Root
