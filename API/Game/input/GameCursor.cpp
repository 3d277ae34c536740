// Game::GameCursor: hover, press and release through the active renderer's hit test on the current game canvas.
#include "API/Game/input/GameCursor.h"

#include "API/GUI/Canvas.h"
#include "API/GUI/Renderer.h"
#include "API/Game/GameTypes.h"
#include "API/Game/input/Keybind.h"
#include "API/Game/objects/GameEvents.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/objects/Object.h"
#include "API/Game/plugin/GameState.h"
#include "API/Game/view/GameCanvas.h"
#include "API/OpenGL/HitTestResult.h"
#include "API/OpenGL/Renderer.h"
#include "Base/Serial.h"

namespace Game {

namespace {

// The values index the name, node and handler tables below, so a new event goes before
// MouseEventCount and at the same place in each table.
enum MouseEvent { Pressed, Entered, Moved, Left, Released, MouseEventCount };

QEN::StrongPtr<Root::APINode> MouseEventNode(MouseEvent event)
{
    static const char* const uris[MouseEventCount] = { "Game.Object.MousePressed", "Game.Object.MouseEntered",
        "Game.Object.MouseMoved", "Game.Object.MouseLeft", "Game.Object.MouseReleased" };
    static QEN::WeakPtr<Root::APINode> cache[MouseEventCount];
    // The cache holds weak handles: a node that has gone, or was not found earlier, is looked up
    // again on the next event. Without an API the result is null.
    QEN::StrongPtr<Root::APINode> node = cache[event].lock();
    if (!node && QEN::gAPI) {
        node = QEN::gAPI->Find(uris[event]);
        cache[event] = node;
    }
    return node;
}

const QEN::StrongPtr<Root::Script>& MouseHandler(Object& object, MouseEvent event)
{
    static constexpr int indices[MouseEventCount] = { Object::kEventMousePressed, Object::kEventMouseEntered,
        Object::kEventMouseMoved, Object::kEventMouseLeft, Object::kEventMouseReleased };
    return object.EventHolder(indices[event]);
}

using NativeHoverHandler = void (*)(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract>, int32_t);
using NativeButtonHandler
    = void (*)(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract>, int32_t, QEN::StrongPtr<QEN::Abstract>);

// A null keybind pointer marks a hover event, which gets no "Keybind" argument. A pointer to an
// empty handle is still a press or release: the argument is passed, with an empty value.
void FireMouseEvent(Object& object, MouseEvent event, int32_t device, const QEN::StrongPtr<QEN::Abstract>* keybind)
{
    QEN::StrongPtr<Root::APINode> node = MouseEventNode(event);
    QEN::StrongPtr<Root::Script> handler = MouseHandler(object, event);
    if (!QEN::HasEventScript(node, &object, handler))
        return;
    QEN::Array<EventArgument> extras;
    extras.push_back({ "Device", Root::Variant(device), nullptr });
    if (keybind)
        extras.push_back({ "Keybind", *keybind ? Root::Variant(*keybind) : Root::Variant(), *keybind });
    // The native callback captures this function's locals by reference, so the target must not be
    // kept beyond this call.
    EventTarget target = EventTargetOf(object);
    // Native handlers take the extras as trailing arguments: the device, and for presses the key binding.
    target.native
        = [&](void (*entry)(), const QEN::StrongPtr<Root::Instance>& owner, const QEN::StrongPtr<QEN::Abstract>& self) {
              // The entry point arrives without its type, so a native handler must have exactly
              // the signature chosen here: four parameters for Pressed and Released, three for the
              // hover events.
              if (keybind)
                  reinterpret_cast<NativeButtonHandler>(entry)(owner, self, device, *keybind);
              else
                  reinterpret_cast<NativeHoverHandler>(entry)(owner, self, device);
          };
    DispatchEvent(target, node, handler, extras, false, false);
}

} // namespace

QEN::StrongPtr<GameCursor> GameCursor::Func__New()
{
    return NewObject<GameCursor>();
}

QEN::StrongPtr<QEN::Abstract> GameCursor::AbstractClone() const
{
    // The copy constructor has already filled the members, so only PostInit follows; Constructor,
    // which NewObject would also run, is left out.
    QEN::StrongPtr<GameCursor> copy = QEN::NewPtr<GameCursor>(*this);
    copy->PostInit();
    return copy;
}

void GameCursor::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

bool GameCursor::operator==(const GameCursor& other) const
{
    return Position == other.Position && Delta == other.Delta && HoveringObject.lock() == other.HoveringObject.lock()
        && Valid == other.Valid && HitTestTimeLast == other.HitTestTimeLast;
}

void GameCursor::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("HitTestTimeLast", &HitTestTimeLast, 0.0f);
    QEN::Abstract::Serialize(serial);
}

void GameCursor::Func_Action(const QEN::StrongPtr<Keybind>& keybind, bool pressed)
{
    // HitTest takes an owning handle. If no handle owns this cursor the lock gives null, and
    // HitTest returns without an event.
    HitTest(QEN::StaticCast<GameCursor>(GetThis().lock()), keybind, pressed ? HitAction::Press : HitAction::Release);
}

void GameCursor::HitTest(
    const QEN::StrongPtr<GameCursor>& cursor, const QEN::StrongPtr<QEN::Abstract>& keybind, HitAction action)
{
    // Without a game state, a current canvas, a renderer or the cursor itself there is nothing to test against.
    QEN::StrongPtr<OpenGL::Renderer> renderer = CastTo<OpenGL::Renderer>(GUI::ActiveRenderer);
    QEN::StrongPtr<GameState> state = GameState::FromAppScope();
    if (!state)
        return;
    QEN::StrongPtr<GameCanvas> current = state->CurrentCanvas.lock();
    if (!current || !renderer || !cursor)
        return;
    QEN::StrongPtr<GUI::Canvas> canvas = current->Canvas.lock();
    // The "Device" argument of every event below comes from looking up this cursor among the
    // current canvas's cursors.
    const int32_t device = FindHandle(current->Cursors, cursor);
    const OpenGL::HitTestResult hit
        = renderer->Func_HitTest(canvas, Root::Vector2(cursor->Position.X, cursor->Position.Y), true, 0);
    QEN::StrongPtr<Object> candidate = CastTo<Object>(hit.Object.lock());
    // An object that opts out counts as nothing hit; no other object is sought behind it.
    if (candidate && !candidate->CursorHitTest)
        candidate = nullptr;

    // Press and release go to whatever is under the cursor now and leave HoveringObject alone.
    // Pressing on A and releasing over B sends MousePressed to A and MouseReleased to B.
    if (action != HitAction::Hover) {
        if (candidate)
            FireMouseEvent(*candidate, action == HitAction::Press ? Pressed : Released, device, &keybind);
        return;
    }
    QEN::StrongPtr<Object> previous = cursor->HoveringObject.lock();
    if (previous != candidate) {
        // Leaving comes before entering. A cursor that moves from A to B sends MouseLeft to A,
        // then MouseEntered and MouseMoved to B. If A was destroyed meanwhile, previous is null
        // and only B hears of it.
        if (previous)
            FireMouseEvent(*previous, Left, device, nullptr);
        if (candidate)
            FireMouseEvent(*candidate, Entered, device, nullptr);
    }
    if (candidate && !cursor->Delta.IsZero())
        FireMouseEvent(*candidate, Moved, device, nullptr);
    // Stored last, so handlers that run above still see the earlier object here. Over empty space
    // this clears the link, and the next object hit gets MouseEntered.
    cursor->HoveringObject = candidate;
}

} // namespace Game
