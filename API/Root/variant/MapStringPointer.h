// Root::MapStringPointer: a text to an object it keeps alive.
#pragma once

#include "API/Root/variant/MapTemplate.h"

namespace Root {

class APINode;

class MapStringPointer : public KeyedMap<String, QEN::StrongPtr<QEN::Abstract>> {
public:
    static inline QEN::WeakPtr<APINode> sType;
};

} // namespace Root
