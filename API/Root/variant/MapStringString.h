// Root::MapStringString: a text to a text.
#pragma once

#include "API/Root/variant/MapTemplate.h"

namespace Root {

class APINode;

class MapStringString : public KeyedMap<String, String> {
public:
    static inline QEN::WeakPtr<APINode> sType;
};

} // namespace Root
