// A reference to a function node with its parameter stream and target object; tick entries are these.
#pragma once

#include "Base/Ptr.h"

namespace QEN {
class Abstract;
class Engine;
class Serial;
} // namespace QEN

namespace Root {

class APINode;

class Callback {
public:
    Callback() = default;
    // The target is held weakly, so a tick entry never keeps its object alive: the object's
    // destruction is what removes the entry.
    Callback(const QEN::StrongPtr<APINode>& function, const QEN::StrongPtr<QEN::Abstract>& stream,
        const QEN::StrongPtr<QEN::Abstract>& target)
        : Function(function)
        , Stream(stream)
        , Target(target)
    {
    }

    QEN::StrongPtr<APINode> Function;
    QEN::StrongPtr<QEN::Abstract> Stream;
    QEN::WeakPtr<QEN::Abstract> Target;
    // The script engine current when the callback was bound.
    QEN::Engine* BoundEngine = nullptr;
    // Seconds summed by the frame tick since the last call, and the call interval of the function.
    float TickCallTime = 0.0f;
    float TickCallInterval = 0.015f;

    // A callback is bound at run time: a stored one comes back unbound.
    void Serialize(QEN::Serial*) { }
};

} // namespace Root
