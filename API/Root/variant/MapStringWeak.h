// Root::MapStringWeak: a text to an object it does not keep alive.
#pragma once

#include "API/Root/variant/MapTemplate.h"

namespace Root {

class APINode;

class MapStringWeak : public KeyedMap<String, QEN::WeakPtr<QEN::Abstract>> {
public:
    static inline QEN::WeakPtr<APINode> sType;
};

} // namespace Root
