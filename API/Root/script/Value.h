// Root::Value: the flow-script node kind that sets, reads or passes on a value; the record itself holds nothing.
#pragma once

#include "Base/Ptr.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class APINode;

class Value {
public:
    static inline QEN::WeakPtr<APINode> sType;

    // An empty record: only a record is equal to itself, and nothing is stored.
    bool operator==(const Value& other) const { return this == &other; }
    void Serialize(QEN::Serial*) { }
};

} // namespace Root
