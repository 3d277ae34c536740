// The events every control raises from its widget's input (mouse, keys, characters, the wheel, size and focus), with
// their named arguments, and the pointer confined to a window.
#include "API/GUI/ControlEventHandler.h"

#include "API/GUI/Control.h"
#include "API/GUI/ControlInternal.h"
#include "API/GUI/EventRaising.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/tree/APINode.h"
#include "Base/Unicode.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/ScriptContext.h"
#include "Toolkit/NativeWindow.h"
#include "Toolkit/Object.h"
#include "Toolkit/Widget.h"

#include <memory>
#include <optional>

namespace GUI {

namespace {

// Event indexes of Control::kEventNames.
enum EventIndex {
    kClicked = 0,
    kResized = 1,
    kDoubleClicked = 2,
    kGotFocus = 3,
    kLostFocus = 4,
    kMousePressed = 5,
    kMouseEntered = 6,
    kMouseMoved = 7,
    kMouseLeft = 8,
    kMouseReleased = 9,
    kMouseScrolled = 10,
    // Index 11 belongs to Gestured, which has no enumerator here, so the numbers jump from 10 to
    // 12. They index both kEventNames and EventHolder and must keep that order.
    kKeyPressed = 12,
    kCharacterTyped = 13,
    kKeyReleased = 14,
};

// The named arguments of one event; which are present depends on the event.
struct EventArguments {
    std::optional<Root::Vector2> position;
    std::optional<int32_t> button;
    std::optional<int64_t> key;
    std::optional<String> character;
    std::optional<Root::Vector2> delta;
};

// Native handlers of Internal scripts, by the arguments their event has.
using OwnerHandle = QEN::StrongPtr<Root::Instance>;
using ControlHandle = QEN::StrongPtr<Control>;
using MouseFunction = void (*)(OwnerHandle, ControlHandle, Root::Vector2&, int32_t);
using WheelFunction = void (*)(OwnerHandle, ControlHandle, Root::Vector2&, Root::Vector2&);
using KeyFunction = void (*)(OwnerHandle, ControlHandle, int64_t);
using CharacterFunction = void (*)(OwnerHandle, ControlHandle, String&);
using PlainFunction = void (*)(OwnerHandle, ControlHandle);

ControlEventHandler g_handler;

// Each event has its own weak cache slot, handed to FindEventNode together with its name. The
// index is not checked, so it must lie in 0 to kEventCount - 1.
QEN::StrongPtr<Root::APINode> EventNode(int index)
{
    static QEN::WeakPtr<Root::APINode> nodes[Control::kEventCount];
    return FindEventNode(nodes[index], "GUI.Control.", Control::kEventNames[index]);
}

Root::Variant VectorVariant(const Root::Vector2& value)
{
    // Classes have no generated handle: the type is found by name.
    QEN::StrongPtr<Root::APINode> type = QEN::gAPI ? QEN::gAPI->Find("Root.Vector2") : nullptr;
    // Without the type or its copy function the result is an empty variant; FillArguments still
    // assigns it to the local.
    if (!type || !type->Get_CopyFunction())
        return Root::Variant();
    return Root::Variant(type->Get_CopyFunction()(&value), type);
}

// The set of filled arguments selects the signature the untyped pointer is cast to, so it must
// match the handler's real parameters. A wheel event has a position but no button, so it passes
// the first test and takes the second. Vectors and text go by reference, so a handler's change
// stays in args.
void CallNative(void* function, const OwnerHandle& owner, const ControlHandle& self, EventArguments& args)
{
    if (args.position && args.button)
        reinterpret_cast<MouseFunction>(function)(owner, self, *args.position, *args.button);
    else if (args.position && args.delta)
        reinterpret_cast<WheelFunction>(function)(owner, self, *args.position, *args.delta);
    else if (args.key)
        reinterpret_cast<KeyFunction>(function)(owner, self, *args.key);
    else if (args.character)
        reinterpret_cast<CharacterFunction>(function)(owner, self, *args.character);
    else
        reinterpret_cast<PlainFunction>(function)(owner, self);
}

void FillArguments(QEN::ScriptContext& context, const EventArguments& args)
{
    if (args.position)
        context.Local("Position") = VectorVariant(*args.position);
    if (args.button)
        context.Local("Button") = Root::Variant(*args.button);
    if (args.key)
        context.Local("Key") = Root::Variant(*args.key);
    if (args.character)
        context.Local("Character") = Root::Variant(*args.character);
    if (args.delta)
        context.Local("Delta") = VectorVariant(*args.delta);
}

// The procedure itself, with the event's arguments.
void RaiseEvent(Toolkit::gui_event& record, void* userData, int index, EventArguments args)
{
    // Both callbacks capture args by reference. It is this function's own copy, so they are valid
    // only until RaiseEvent returns and must not be kept longer.
    EventValues values;
    values.callNative = [&args](void* function, const OwnerHandle& owner, const ControlHandle& self) {
        CallNative(function, owner, self, args);
    };
    values.fillLocals = [&args](QEN::ScriptContext& context) { FillArguments(context, args); };
    RaiseControlEvent(
        record, userData, EventNode(index), [index](Control& control) { return control.EventHolder(index); }, values);
}

// Swaps buttons 2 and 3 between the toolkit's numbering and the engine's; button 1 stays, and
// every other number becomes 0.
int32_t EngineButton(int32_t toolkitButton)
{
    switch (toolkitButton) {
    case 1:
        return 1;
    case 2:
        return 3;
    case 3:
        return 2;
    default:
        return 0;
    }
}

// The typed character as UTF-8 text; a surrogate half or a number beyond Unicode cannot be shown and becomes the
// replacement character.
String CharacterText(char32_t character)
{
    if ((character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF)
        return "\xEF\xBF\xBD";
    char16_t units[2];
    size_t count = 1;
    if (character >= 0x10000) {
        // A surrogate pair carries 10 bits in each half: 0x1F600 leaves 0xF600 after the
        // subtraction, giving 0xD83D and 0xDE00.
        units[0] = char16_t(0xD800 + ((character - 0x10000) >> 10));
        units[1] = char16_t(0xDC00 + ((character - 0x10000) & 0x3FF));
        count = 2;
    } else {
        units[0] = char16_t(character);
    }
    return QEN::Utf16ToUtf8(std::u16string_view(units, count));
}

void ApplyConstraint(Toolkit::gui_event& record, void* userData, bool confine)
{
    auto* weak = static_cast<QEN::WeakPtr<Control>*>(userData);
    QEN::StrongPtr<Control> control = weak ? weak->lock() : nullptr;
    // The focus event has already been raised with this record, so its handlers may have marked it
    // handled, and that suppresses the change to the pointer.
    if (!control || record.is_handled() || control->IsFrozen() || !control->CursorConstrain
        || Root::gSystemLogOptions.DisableCursorConstrain)
        return;
    // Losing focus, or having no widget, passes null, which only releases the earlier confinement.
    ConstrainCursorToWindow(confine && control->Handle ? control->Handle->get_native_widget() : nullptr);
}

} // namespace

// One handler object can serve every control, because the control concerned arrives with each call
// as user data.
Toolkit::gui_event_handler& ControlEventHandlerInstance()
{
    return g_handler;
}

void ControlEventHandler::RaiseMouseEvent(int32_t kind, Toolkit::gui_mouse_event& record, void* userData)
{
    // Indexed by kind; kinds 4 and 5 both raise MouseMoved.
    static const int kEvents[8] = { kClicked, kDoubleClicked, kMousePressed, kMouseReleased, kMouseMoved, kMouseMoved,
        kMouseEntered, kMouseLeft };
    // Keeps an unknown kind from reading outside the table; no event is raised for it.
    if (kind < 0 || kind > 7)
        return;
    EventArguments args;
    args.position = kind == 7 ? Root::Vector2() : Root::Vector2(Unscale(record.position.x), Unscale(record.position.y));
    // Entering and leaving report button 0 instead of leaving it unset, because CallNative needs
    // both position and button to choose the mouse signature.
    args.button = kind == 6 || kind == 7 ? 0 : EngineButton(record.button);
    RaiseEvent(record, userData, kEvents[kind], std::move(args));
}

void ControlEventHandler::RaiseKeyEvent(int32_t kind, Toolkit::gui_key_event& record, void* userData)
{
    EventArguments args;
    args.key = int64_t(record.key);
    // Kind 8 is a press; any other kind counts as a release.
    RaiseEvent(record, userData, kind == 8 ? kKeyPressed : kKeyReleased, std::move(args));
}

void ControlEventHandler::on_size(Toolkit::gui_size_event& e, void* u)
{
    RaiseEvent(e, u, kResized, {});
}

void ControlEventHandler::on_char(Toolkit::gui_char_event& e, void* u)
{
    EventArguments args;
    args.character = CharacterText(e.character);
    RaiseEvent(e, u, kCharacterTyped, std::move(args));
}

void ControlEventHandler::on_wheel(Toolkit::gui_wheel_event& e, void* u)
{
    EventArguments args;
    args.position = Root::Vector2(Unscale(e.position.x), Unscale(e.position.y));
    // Unlike the position, the wheel delta is passed on without unscaling.
    args.delta = Root::Vector2(float(e.dx), float(e.dy));
    RaiseEvent(e, u, kMouseScrolled, std::move(args));
}

void ControlEventHandler::on_focus_in(Toolkit::gui_event& e, void* u)
{
    RaiseEvent(e, u, kGotFocus, {});
    // Runs after the event, so a GotFocus handler that changes CursorConstrain already affects
    // this confinement.
    ApplyConstraint(e, u, true);
}

void ControlEventHandler::on_focus_out(Toolkit::gui_event& e, void* u)
{
    RaiseEvent(e, u, kLostFocus, {});
    ApplyConstraint(e, u, false);
}

// Keeps at most one window confined: the previous one is released before the new one is taken,
// even when both are the same. Null just releases.
void ConstrainCursorToWindow(Toolkit::gui_native_window* window)
{
    // The window last confined to, watched through its widget: a window that is gone has freed the pointer.
    static Toolkit::gui_native_window* s_confined = nullptr;
    static std::unique_ptr<Toolkit::gui_object_watch> s_watch;
    // The raw pointer may outlive its window, so it is used only while the watch reports the
    // widget alive.
    if (s_confined && s_watch && s_watch->alive())
        s_confined->confine_cursor(false);
    s_confined = window;
    s_watch.reset();
    if (!window)
        return;
    if (Toolkit::gui_widget* widget = window->get_widget())
        s_watch = std::make_unique<Toolkit::gui_object_watch>(widget);
    window->confine_cursor(true);
}

} // namespace GUI
