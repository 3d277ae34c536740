// The one procedure by which every Game event runs its handler script and the handler's linked script.
#pragma once

#include "API/Root/variant/Variant.h"
#include "Base/Abstract.h"
#include "Base/Array.h"

#include <functional>
#include <utility>

namespace QEN {
class Engine;
} // namespace QEN

namespace Root {
class APINode;
class Instance;
class Resource;
class Script;
} // namespace Root

namespace Game {

class Keybind;
class Object;
class Scene;

// What the dispatch needs of the object that raises the event. Scene objects fill it from themselves; targets that
// are not scene objects (a key binding) fill it through their own small adaptor.
struct EventTarget {
    QEN::WeakPtr<QEN::Abstract> self;
    String name;
    QEN::WeakPtr<Root::Instance> owner;
    QEN::StrongPtr<Root::Resource> resource;
    QEN::Engine* engine = nullptr;
    bool frozen = false;
    // Calls a native handler whose arguments after the owner and the target are not the first extra's object (a
    // key binding's take the input and its values); empty for the usual forms.
    std::function<void(
        void (*entry)(), const QEN::StrongPtr<Root::Instance>& owner, const QEN::StrongPtr<QEN::Abstract>& self)>
        native;
};

EventTarget EventTargetOf(const Object& object);
EventTarget EventTargetOf(const Keybind& keybind);

// The named extras a script handler sees as locals; a native handler receives the first one's object, if any.
struct EventArgument {
    String name;
    Root::Variant value;
    QEN::StrongPtr<QEN::Abstract> object;
};

// Runs the handler and then its linked script. frozenGate: a frozen target runs nothing and the caller stops.
// stopChecks: the caller stops when a handler set CancelEvent or the target is gone. Returns whether to stop.
bool DispatchEvent(const EventTarget& target, const QEN::StrongPtr<Root::APINode>& event,
    const QEN::StrongPtr<Root::Script>& handler, const QEN::Array<EventArgument>& arguments, bool frozenGate,
    bool stopChecks);

// The form for scene objects, with at most one named argument.
bool DispatchEvent(Object& object, const QEN::StrongPtr<Root::APINode>& event,
    const QEN::StrongPtr<Root::Script>& handler, const char* argumentName,
    const QEN::StrongPtr<QEN::Abstract>& argument, bool frozenGate, bool stopChecks);

// Fires the scene's Opened (it gained its first view) or Closed (it lost its last one).
void RaiseSceneEvent(Scene& scene, bool opened);

} // namespace Game
