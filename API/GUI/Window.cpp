// Windows: the style flags, branding of titles and content, the native window with its content, showing and hiding,
// the display state, the icon, copies and the stored form.
#include "API/GUI/Window.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/GUIModule.h"
#include "API/GUI/GUIPlugin.h"
#include "API/GUI/RFImage.h"
#include "API/GUI/WindowResource.h"
#include "API/Root/log/Log.h"
#include "API/Root/project/Project.h"
#include "API/Root/project/RootConfig.h"
#include "API/Root/resources/Image.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/RunFunctions.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/EngineHooks.h"
#include "Toolkit/Label.h"
#include "Toolkit/MenuBar.h"
#include "Toolkit/Sizer.h"
#include "Toolkit/Window.h"

namespace GUI {

QEN::Array<QEN::StrongPtr<Window>> Windows;

// The order must match WindowEventHolder and the indexes given to RaiseWindowEvent: 1 is Opened, 2
// Shown, 3 Hidden, 4 Closed, 5 Destroyed. Serialize builds its keys from these names too, so
// renaming one changes the stored form.
const char* const Window::kWindowEventNames[kWindowEventCount]
    = { "Created", "Opened", "Shown", "Hidden", "Closed", "Destroyed" };

namespace {

constexpr const char* kBrandName = "Qenworks";
constexpr const char* kTitleSeparator = " - ";

// Bits of the style flags word.
constexpr uint32_t kAlways = 0x001;
// The close, minimize and maximize masks each contain the caption bit 0x010, so a window with one
// of these boxes gets a caption even when its text is empty.
constexpr uint32_t kCloseBits = 0x110;
constexpr uint32_t kMinimizeBits = 0x012;
constexpr uint32_t kMaximizeBits = 0x014;
constexpr uint32_t kResizableBit = 0x008;
constexpr uint32_t kTaskbarBit = 0x200;
constexpr uint32_t kCaptionBit = 0x010;
constexpr uint32_t kMaximizedBit = 0x080;
constexpr uint32_t kMinimizedBit = 0x400;

QEN::StrongPtr<QEN::Abstract> NewAPINode()
{
    return Root::APINode::Func__New();
}

// The branding options of the running project; a missing project is a broken invariant.
QEN::StrongPtr<Root::RootConfig> Branding()
{
    QEN::StrongPtr<Root::Project> project = Root::SystemInfo::Get_AppProject().lock();
    QEN::StrongPtr<Root::Config> config
        = QEN::CheckPointer(project)->Func_GetPluginConfig(Root::NodeOf(Root::RootConfig::sType), true);
    // A config of another type counts as none. The helpers below take null and fall back to their
    // defaults.
    if (!dynamic_cast<Root::RootConfig*>(config.Ptr()))
        return nullptr;
    return QEN::StaticCast<Root::RootConfig>(config);
}

Root::Enum_BrandingType BrandingType(const Root::RootConfig* config)
{
    // Without a config the answer is the pop-up splash, so neither the title suffix nor the
    // branding strip is used.
    return config ? config->BrandingType : Root::Enum_BrandingType::E_PopupSplash;
}

String BrandingSuffixLabel(const Root::RootConfig* config)
{
    return (config ? config->GetBrandingLabelText() : String("Made With")) + " " + kBrandName;
}

bool EndsWith(const String& text, const String& ending)
{
    // The size test must come first: with a text shorter than the ending, the unsigned subtraction
    // would wrap round. For "ab" and " - " it is 2 against 3, and compare is not reached.
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// Pop-ups and windows are top-level windows of their own: no window holds them in its client area.
bool HasOwnWindow(const Toolkit::gui_widget& widget)
{
    const int32_t kind = widget.get_kind();
    return kind == Toolkit::gui_kind_window || kind == Toolkit::gui_kind_popup || kind == Toolkit::gui_kind_popupmenu;
}

// A menu bar shows above the client area and takes no room in it.
bool TakesRoom(const Toolkit::gui_widget& widget)
{
    return !HasOwnWindow(widget) && widget.get_kind() != Toolkit::gui_kind_menubar;
}

// Takes a widget that no control owns out of its container and queues it for deletion.
template <class Widget> void ReleaseOwnWidget(Widget*& widget)
{
    if (!widget)
        return;
    // The widget leaves its container before it is queued, so the container keeps no pointer to a
    // widget about to be deleted. Since the parameter is a reference, the caller's member becomes
    // null and a second call does nothing.
    if (Toolkit::gui_container* container = widget->get_parent_container())
        container->remove_child(widget);
    QueueWidgetDeletion(widget);
    widget = nullptr;
}

// The handler connected to every window: close, destroy, show, hide and move.
class WindowEventHandler : public Toolkit::gui_event_handler {
public:
    void on_close(Toolkit::gui_event& e, void* u) override { Raise(e, u, 4, true); }
    void on_destroy(Toolkit::gui_event& e, void* u) override { Raise(e, u, 5, false); }
    void on_show(Toolkit::gui_event& e, void* u) override { Raise(e, u, 2, true); }
    void on_hide(Toolkit::gui_event& e, void* u) override { Raise(e, u, 3, true); }
    void on_move(Toolkit::gui_event& e, void* u) override
    {
        // A window with a confined pointer confines it again to where its client area now is.
        auto* weak = static_cast<QEN::WeakPtr<Window>*>(u);
        QEN::StrongPtr<Window> window = weak ? weak->lock() : nullptr;
        // Only a focused window confines the pointer again, so moving one in the background does
        // not seize it.
        if (window && window->CursorConstrain && window->Handle && window->Handle->get_native_widget()
            && window->Get_Focused())
            ConstrainCursorToWindow(window->Handle->get_native_widget());
    }

private:
    static void Raise(Toolkit::gui_event& record, void* userData, int index, bool handles)
    {
        auto* weak = static_cast<QEN::WeakPtr<Window>*>(userData);
        // The strong handle lasts for the whole call, so a script that drops the other handles
        // cannot delete the window while its event runs.
        QEN::StrongPtr<Window> window = weak ? weak->lock() : nullptr;
        if (!window)
            return;
        // The event is raised first and handles tested second. The other way round, the short
        // circuit would skip the event for on_destroy, which passes false.
        if (RaiseWindowEvent(window, index) && handles)
            record.set_handled();
    }
};

// One object serves all windows. They are told apart by the user data, the address of the window's
// own mWindowSelf.
WindowEventHandler g_windowHandler;

} // namespace

// ---- Construction and copies ----

QEN::StrongPtr<Window> Window::Func__New()
{
    QEN::StrongPtr<Window> window = QEN::NewPtr<Window>();
    window->Constructor();
    window->PostInit();
    return window;
}

Window::Window(const Window& other)
    : Control(other)
{
    *this = other;
}

Window& Window::operator=(const Window& other)
{
    // Handle, the branding pointers and mWindowSelf are not assigned here: they belong to the
    // native window of one object, and sharing them would release the branding widgets twice.
    if (this == &other)
        return *this;
    Control::operator=(other);
    Resource = other.Resource.lock();
    ScriptEngine = other.ScriptEngine;
    Caption = other.Caption;
    MinimizeBox = other.MinimizeBox;
    MaximizeBox = other.MaximizeBox;
    CloseBox = other.CloseBox;
    Resizable = other.Resizable;
    Taskbar = other.Taskbar;
    Icon = other.Icon.lock();
    Display = other.Display;
    // API and the event scripts are shared with the source after this. CopyEvents gives the copy
    // its own scripts.
    API = other.API;
    // The const_cast is needed because WindowEventHolder is not const; the source's holders are
    // only read.
    for (int i = 0; i < kWindowEventCount; ++i)
        WindowEventHolder(i) = const_cast<Window&>(other).WindowEventHolder(i);
    return *this;
}

Window::~Window()
{
    // The qualified call names what runs: inside this destructor an override in a derived class
    // could no longer be reached.
    if (Handle)
        Window::Func_Destroy();
}

QEN::StrongPtr<Root::Script>& Window::WindowEventHolder(int index)
{
    // The index is not checked, so it must be from 0 to 5.
    QEN::StrongPtr<Root::Script>* holders[kWindowEventCount]
        = { &Event_Created, &Event_Opened, &Event_Shown, &Event_Hidden, &Event_Closed, &Event_Destroyed };
    return *holders[index];
}

void Window::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    // A source that is not a window, or is this window itself, goes to Control::Overwrite and
    // leaves the window's own fields to it.
    const auto* source = dynamic_cast<const Window*>(QEN::CheckPointer(other));
    if (source && source != this)
        *this = *source;
    else
        Control::Overwrite(other);
}

void Window::CopyEvents()
{
    Control::CopyEvents();
    for (int i = 0; i < kWindowEventCount; ++i) {
        QEN::StrongPtr<Root::Script>& holder = WindowEventHolder(i);
        // The holder gets a clone in place of the shared script, so a later change to it does not
        // reach the window it was copied from.
        if (holder)
            holder = QEN::StaticCast<Root::Script>(holder->AbstractClone());
    }
}

bool Window::operator==(const Window& other) const
{
    // Resource and Icon are compared by identity, not by content. Display is the stored field,
    // which can lag behind the native window until Get_Display is called. The event scripts of the
    // window take no part.
    if (!Control::operator==(other) || Resource.lock().Ptr() != other.Resource.lock().Ptr()
        || ScriptEngine != other.ScriptEngine || Caption != other.Caption || MinimizeBox != other.MinimizeBox
        || MaximizeBox != other.MaximizeBox || CloseBox != other.CloseBox || Resizable != other.Resizable
        || Taskbar != other.Taskbar || Icon.lock().Ptr() != other.Icon.lock().Ptr() || Display != other.Display)
        return false;
    // Two null values are equal here, and one null against an object is unequal below.
    if (API.Ptr() == other.API.Ptr())
        return true;
    if (!API || !other.API)
        return false;
    QEN::StrongPtr<Root::APINode> type = Root::NodeOf(API->GetType());
    if (type != Root::NodeOf(other.API->GetType()))
        return false;
    return type && type->Get_EqualFunction() ? type->Get_EqualFunction()(API.Ptr(), other.API.Ptr()) : true;
}

// ---- Style and title ----

uint32_t Window::StyleFlags() const
{
    // Example: a window with default fields gives 0x001, 0x110, 0x012, 0x014 and 0x008, together
    // 0x11F. Maximized makes it 0x19F, minimized 0x51F.
    uint32_t flags = kAlways;
    if (CloseBox)
        flags |= kCloseBits;
    if (MinimizeBox)
        flags |= kMinimizeBits;
    if (MaximizeBox)
        flags |= kMaximizeBits;
    if (Resizable)
        flags |= kResizableBit;
    if (Taskbar)
        flags |= kTaskbarBit;
    // The plain caption decides, not the native title: a branding suffix alone does not set this
    // bit.
    if (!Caption.empty())
        flags |= kCaptionBit;
    if (Display == Enum_DisplayState::E_Maximized)
        flags |= kMaximizedBit;
    else if (Display == Enum_DisplayState::E_Minimized)
        flags |= kMinimizedBit;
    return flags;
}

String Window::NativeTitle() const
{
    QEN::StrongPtr<Root::RootConfig> config = Branding();
    if (BrandingType(config.Ptr()) != Root::Enum_BrandingType::E_WindowTitles_GameSplash)
        return Caption;
    // The separator is added only between two texts: "Map" becomes "Map - " and the suffix, while
    // an empty caption gives the suffix alone. Get_Caption undoes this, so both must change
    // together.
    return Caption + (Caption.empty() ? String() : String(kTitleSeparator)) + BrandingSuffixLabel(config.Ptr());
}

Toolkit::gui_window* Window::NativeWindow() const
{
    return static_cast<Toolkit::gui_window*>(Handle);
}

// ---- Create, destroy, show, hide ----

void Window::Func_Create()
{
    // A window that already has its native window keeps it: a second one would leak the first and list the window
    // twice.
    if (Handle)
        return;
    const uint32_t flags = StyleFlags();
    const String title = NativeTitle();
    QEN::StrongPtr<Root::RootConfig> config = Branding();
    const bool labels = BrandingType(config.Ptr()) == Root::Enum_BrandingType::E_WindowLabels;
    auto* window = new Toolkit::gui_window(title, ScaleToDevice(Position.X), ScaleToDevice(Position.Y),
        ScaleToDevice(Size.X), ScaleToDevice(Size.Y), flags, nullptr);
    // Handle must be set before the children are handled, because PlaceChildWidget returns at once
    // when there is no native window.
    Handle = window;
    if (labels) {
        auto* strip = new Toolkit::gui_sizer(2, 1);
        strip->set_background_color(Toolkit::gui_color(45, 45, 45, 255));
        window->add_child(strip, 0x02, 1, true);
        // The strip is recorded before the children are created, as ChildContainer and
        // PlaceChildWidget send them into it once it is set.
        mBrandingStrip = strip;
    }
    // The loops run over a copy with strong handles, so a change to Children while widgets are
    // being created neither breaks the loop nor deletes a child in use.
    const QEN::Array<QEN::StrongPtr<Control>> children = Children;
    for (const QEN::StrongPtr<Control>& child : children)
        CreateChildWidget(*QEN::CheckPointer(child));
    // Placing is a second pass, so creation has been tried for the whole list before the first
    // child is placed. No layout is asked for here; the fit call below follows once for all of
    // them.
    for (const QEN::StrongPtr<Control>& child : children) {
        if (child->Handle)
            PlaceChildWidget(*child, false);
    }
    // The label is made after the children are placed, so it ends up last without being taken out
    // and put back for each child.
    if (labels) {
        auto* label = new Toolkit::gui_label(BrandingSuffixLabel(config.Ptr()), 0);
        label->set_background_color(Toolkit::gui_color(45, 45, 45, 255));
        label->set_foreground_color(Toolkit::gui_color(200, 200, 200, 255));
        mBrandingStrip->add_child(label, 0x10, 1, true);
        mBrandingLabel = label;
    }
    window->fit(false);
    Windows.push_back(QEN::StaticCast<Window>(GetThis().lock()));
    // mWindowSelf must be filled before the connection is made: the handler locks it to find the
    // window and ignores the event when that fails. As a member, its address holds until
    // Func_Destroy disconnects it.
    mWindowSelf = QEN::StaticCast<Window>(GetThis().lock());
    window->connect(&g_windowHandler, &mWindowSelf, false, false);
    CreateBase();
    // The icon may have been set before there was a native window to show it, so it is set again
    // now.
    Set_Icon(Icon);
    // Opened waits until the application has started; without a script engine nothing holds it back.
    QEN::StrongPtr<Window> self = QEN::StaticCast<Window>(GetThis().lock());
    auto condition = [] { return !QEN::gEngine || QEN::IsEngineStarted(QEN::gEngine); };
    auto action = [self] { RaiseWindowEvent(self, 1); };
    // A null engine makes the condition true, so the branch that uses the engine is reached only
    // when there is one. The action's strong handle keeps the window alive until Opened is raised.
    if (condition())
        action();
    else
        QEN::gEngine->AddWaitCallback(kCreateSource, kCreateLine, condition, action);
}

void Window::Func_Destroy()
{
    // The window's handler stays connected through the control's destroy step, which hides the window (Hidden) and
    // raises Destroyed before the widget is released.
    Toolkit::gui_widget* widget = Handle;
    Control::Func_Destroy();
    // The local copy is used because Handle is not relied on after the base step. Handler and user
    // data must be the same pair as in Func_Create.
    if (widget)
        widget->disconnect(&g_windowHandler, &mWindowSelf);
    // The label goes first, while the strip that contains it still exists.
    ReleaseOwnWidget(mBrandingLabel);
    ReleaseOwnWidget(mBrandingStrip);
    for (size_t i = 0; i < Windows.size(); ++i) {
        if (Windows[i].Ptr() == this) {
            // This stays the last step: the entry may be the last handle to this window, so no
            // member may be touched after it.
            Windows.erase(Windows.begin() + ptrdiff_t(i));
            break;
        }
    }
}

void Window::RaiseDestroyed()
{
    // Also a window that never had a widget; a window whose last handle is going has no handle left to raise with.
    if (QEN::StrongPtr<Window> self = QEN::StaticCast<Window>(GetThis().lock()))
        RaiseWindowEvent(self, 5);
}

// ---- Placing the children ----

Toolkit::gui_container* Window::ChildContainer() const
{
    if (mBrandingStrip)
        return mBrandingStrip;
    return Control::ChildContainer();
}

void Window::PlaceChildWidget(Control& child, bool relayout)
{
    Toolkit::gui_window* window = NativeWindow();
    Toolkit::gui_widget* widget = child.Handle;
    if (!window || !widget || HasOwnWindow(*widget))
        return;
    if (mBrandingStrip) {
        // The label stays the strip's last entry.
        if (mBrandingLabel)
            mBrandingStrip->remove_child(mBrandingLabel);
        // A refused child is skipped, but the label taken out above is still put back. With a
        // label present the layout is left to that second add, so it is done once and not twice.
        if (!RefuseDeepWidget(*mBrandingStrip, child, *this))
            mBrandingStrip->add_child(widget, 0xc0, 1, relayout && !mBrandingLabel);
        if (mBrandingLabel)
            mBrandingStrip->add_child(mBrandingLabel, 0x10, 1, relayout);
        return;
    }
    if (!TakesRoom(*widget)) {
        Toolkit::gui_menubar::attach_in(widget, window);
        return;
    }
    // The window holds a single child, its content: later children get widgets but are not placed.
    if (!window->get_children().empty() || widget->get_parent() || RefuseDeepWidget(*window, child, *this))
        return;
    // Example: of two ordinary children, the first reaches this line and becomes the content; the
    // second finds the window occupied and has returned above.
    window->add_child(widget, ControlAlignmentToVuka(child.Alignment), child.Weight, relayout);
}

bool Window::MovesChildWidget(const Control& child) const
{
    // The widget that fills the window, or a branding strip's entry, is placed by the window.
    return child.IsOfType("GUI.Popup");
}

void Window::Func_Show(const QEN::StrongPtr<Window>& parent, bool wait)
{
    if (!Handle)
        Func_Create();
    if (!Handle)
        return;
    // The handle keeps this object alive while events are pumped below: a script may destroy the
    // window, and the loop still reads Handle afterwards.
    QEN::StrongPtr<Window> keep = QEN::StaticCast<Window>(GetThis().lock());
    // A parent that has not been created has no native window, so it counts as no owner.
    Toolkit::gui_window* owner = parent ? parent->NativeWindow() : nullptr;
    NativeWindow()->show_window(true, owner);
    // With wait set, the call pumps events itself and returns when the window is destroyed or
    // hidden, or when a quit is asked for.
    if (!wait)
        return;
    // A quit asked for meanwhile waits for this wait to end.
    while (Handle && Get_Visible() && !Root::Get_QuitRequested() && !Root::Log::Get_QuitPending())
        PumpEvents();
}

void Window::Func_Hide()
{
    // Hiding keeps the native window, so Func_Show can bring it back without creating it again.
    if (Handle)
        NativeWindow()->show_window(false, nullptr);
}

// ---- Caption, display state and icon ----

String Window::Get_Caption()
{
    // The native text still carries the branding here; the steps below cut it from the field.
    if (Handle)
        Caption = Handle->get_text();
    QEN::StrongPtr<Root::RootConfig> config = Branding();
    if (BrandingType(config.Ptr()) == Root::Enum_BrandingType::E_WindowTitles_GameSplash) {
        const String suffix = BrandingSuffixLabel(config.Ptr());
        // The suffix must go before the separator, which is at the end only once the suffix is
        // cut. "Map - " and suffix becomes "Map - ", then "Map"; a title of the suffix alone
        // becomes empty.
        if (EndsWith(Caption, suffix))
            Caption.resize(Caption.size() - suffix.size());
        if (EndsWith(Caption, kTitleSeparator))
            Caption.resize(Caption.size() - String(kTitleSeparator).size());
    }
    return Caption;
}

void Window::Set_Caption(const String& caption)
{
    Caption = caption;
    // Before creation the caption is just stored, and Func_Create builds the title from it.
    if (Handle)
        Handle->set_text(NativeTitle());
}

Window::Enum_DisplayState Window::Get_Display()
{
    if (Handle) {
        // The native window is asked because its user can change the state without Set_Display.
        // Minimized is tested first and wins if both answers are true.
        if (NativeWindow()->is_iconic())
            Display = Enum_DisplayState::E_Minimized;
        else if (NativeWindow()->is_zoomed())
            Display = Enum_DisplayState::E_Maximized;
        else
            Display = Enum_DisplayState::E_Normal;
    }
    return Display;
}

void Window::Set_Display(Enum_DisplayState display)
{
    Display = display;
    if (!Handle)
        return;
    // Both state bits are cleared so that the two never stand together. Example: 0x19F becomes
    // 0x11F, and minimizing then gives 0x51F.
    const uint32_t flags = Handle->get_style_flags() & ~(kMaximizedBit | kMinimizedBit);
    switch (display) {
    case Enum_DisplayState::E_Normal:
        NativeWindow()->set_display_state(0);
        Handle->set_style_flags(flags);
        break;
    case Enum_DisplayState::E_Minimized:
        NativeWindow()->set_display_state(1);
        Handle->set_style_flags(flags | kMinimizedBit);
        break;
    case Enum_DisplayState::E_Maximized:
        NativeWindow()->set_display_state(2);
        Handle->set_style_flags(flags | kMaximizedBit);
        break;
    default:
        break;
    }
}

void Window::Set_Icon(const QEN::WeakPtr<Root::Image>& icon)
{
    Icon = icon.lock();
    // The old picture is cleared at once, so it does not stay visible while the new one loads or
    // when the new icon is null.
    if (Handle)
        NativeWindow()->set_icon(nullptr);
    QEN::StrongPtr<Root::Image> image = Icon.lock();
    if (!image)
        return;
    // Classes have no generated handle: the type is found by name.
    QEN::StrongPtr<Root::APINode> formatType = QEN::gAPI ? QEN::gAPI->Find("GUI.RFImage") : nullptr;
    // Looks a placeholder up again in its domain, then asks for the window's image format.
    auto prepare = [formatType](QEN::WeakPtr<Root::Image>& reference) -> QEN::StrongPtr<Root::Image> {
        QEN::StrongPtr<Root::Image> current = reference.lock();
        if (!current)
            return nullptr;
        if (QEN::StrongPtr<QEN::Abstract> domain = current->UnresolvedDomain.lock()) {
            QEN::StrongPtr<Root::Resource> found = Root::Resource::Func_FindURI(current->GetURI(), domain);
            // If the lookup finds nothing, or something other than an image, the placeholder
            // itself stays in use.
            if (dynamic_cast<Root::Image*>(found.Ptr()))
                current = QEN::StaticCast<Root::Image>(found);
            // The caller's reference is replaced, so the next call starts from the image that was
            // found.
            reference = current;
        }
        if (formatType)
            current->Func_ConvertFormat(formatType, true);
        return current;
    };
    image = prepare(Icon);
    if (!image || image->Formats.empty())
        return;
    // A finished image needs no wait. If it has no window format even so, the icon stays cleared.
    if (image->Get_Finished()) {
        if (formatType && image->Func_FindFormat(formatType))
            ApplyIcon();
        return;
    }
    if (!QEN::gEngine)
        return;
    // The wait holds the window weakly, so a slow image does not keep a window alive that is
    // otherwise gone.
    QEN::WeakPtr<Window> self = QEN::StaticCast<Window>(GetThis().lock());
    QEN::gEngine->AddWaitCallback(
        kIconSource, kIconLine,
        [self, prepare]() mutable {
            QEN::StrongPtr<Window> window = self.lock();
            // Answering true ends the wait for a window that is gone; the action then finds no
            // window and does nothing.
            if (!window)
                return true;
            // The icon is read from the window at each check, so if it was replaced meanwhile, the
            // wait follows the new one.
            QEN::StrongPtr<Root::Image> current = prepare(window->Icon);
            return !current || current->Get_Finished();
        },
        [self, formatType] {
            QEN::StrongPtr<Window> window = self.lock();
            QEN::StrongPtr<Root::Image> current = window ? window->Icon.lock() : nullptr;
            if (current && formatType && current->Func_FindFormat(formatType))
                window->ApplyIcon();
        });
}

void Window::ApplyIcon()
{
    // A wait can end after the native window was destroyed, so Handle is tested again here.
    if (!GetThis().lock() || !Handle)
        return;
    QEN::StrongPtr<Root::Image> image = Icon.lock();
    QEN::StrongPtr<RFImage> format = image ? RFImage::Of(image) : nullptr;
    if (image)
        Icon = image;
    // The toolkit makes its icon from the pixels at once; a picture without a raster clears it.
    NativeWindow()->set_icon(format ? format->RasterImage.get() : nullptr);
}

// ---- Stored form ----

void Window::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const bool writing = serial->IsWriting();
    // Writing goes through Get_Caption, so the stored text is the current one without the branding
    // suffix. Reading starts from the field, and a changed value goes through Set_Caption to reach
    // an open window.
    String caption = writing ? Get_Caption() : Caption;
    serial->Serialize("Caption", &caption, String());
    if (!writing && caption != Caption)
        Set_Caption(caption);
    serial->Serialize("MinimizeBox", &MinimizeBox, true);
    serial->Serialize("MaximizeBox", &MaximizeBox, true);
    serial->Serialize("CloseBox", &CloseBox, true);
    serial->Serialize("Resizable", &Resizable, true);
    serial->Serialize("Taskbar", &Taskbar, false);
    QEN::WeakPtr<QEN::Abstract> icon = Icon.lock();
    serial->SerializeResource("Icon", &icon, Root::NodeOf(Root::Image::sType), String(), nullptr, false);
    QEN::StrongPtr<QEN::Abstract> read = icon.lock();
    // Reading compares addresses and calls the setter only on a change, which spares an unchanged
    // icon the clearing and loading. A resource that is not an image is taken as null and clears
    // the icon.
    if (!writing && read.Ptr() != Icon.lock().Ptr())
        Set_Icon(dynamic_cast<Root::Image*>(read.Ptr()) ? QEN::StaticCast<Root::Image>(read) : nullptr);
    // Writing asks the native window for its state, so a window maximized by its user is stored as
    // maximized.
    int32_t display = int32_t(writing ? Get_Display() : Display);
    serial->Serialize("Display", EnumNames_DisplayState, &display, 0);
    if (!writing && Enum_DisplayState(display) != Display)
        Set_Display(Enum_DisplayState(display));
    serial->SerializePointer("API", &API, Root::NodeOf(Root::APINode::sType), &NewAPINode, false);
    const QEN::StrongPtr<Root::APINode> scriptType = Root::NodeOf(Root::Script::sType);
    for (int i = 0; i < kWindowEventCount; ++i) {
        // Index 0 gives the key "Event_Created", index 5 "Event_Destroyed".
        const String name = String("Event_") + kWindowEventNames[i];
        serial->SerializePointer(name.c_str(), &WindowEventHolder(i), scriptType, &NewEventScript, false);
    }
    Control::Serialize(serial);
}

} // namespace GUI
