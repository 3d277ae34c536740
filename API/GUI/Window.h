// GUI::Window: the top-level window, a control over a toolkit window. It builds the native window from its box
// flags, caption and branding, places its children as content (one fills the window, several keep their own places),
// lists itself in GUI.Windows and raises the six window events.
#pragma once

#include "API/GUI/Control.h"

#include <cstdint>

namespace Root {
class APINode;
class Image;
} // namespace Root

namespace Toolkit {
class gui_sizer;
class gui_window;
} // namespace Toolkit

namespace GUI {

class WindowResource;

class Window : public Control, public WindowEnums {
    QEN_OBJECT(Window)

public:
    static constexpr int kWindowEventCount = 6;
    // The window's own events in holder order.
    static const char* const kWindowEventNames[kWindowEventCount];
    // Where the Opened wait and the icon wait are recorded.
    static constexpr const char* kCreateSource = "api/gui/gui/window/method_create";
    static constexpr int32_t kCreateLine = 152;
    static constexpr const char* kIconSource = "api/gui/gui/window/property_icon";
    static constexpr int32_t kIconLine = 15;

    ~Window() override;

    static QEN::StrongPtr<Window> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    // ---- Lifecycle ----
    void Func_Create() override;
    void Func_Destroy() override;
    Enum_ControlTheme Get_ConcreteTheme() const override { return Enum_ControlTheme::E_System; }
    void Func_Show(const QEN::StrongPtr<Window>& parent = nullptr, bool wait = false);
    void Func_Hide();

    // ---- Properties ----
    String Get_Caption();
    void Set_Caption(const String& caption);
    Enum_DisplayState Get_Display();
    void Set_Display(Enum_DisplayState display);
    const QEN::WeakPtr<Root::Image>& Get_Icon() const { return Icon; }
    void Set_Icon(const QEN::WeakPtr<Root::Image>& icon);
    const QEN::StrongPtr<Root::APINode>& Get_API() const { return API; }
    void Set_API(const QEN::StrongPtr<Root::APINode>& api) { API = api; }
    const QEN::WeakPtr<WindowResource>& Get_Resource() const { return Resource; }
    void Set_Resource(const QEN::WeakPtr<WindowResource>& resource) { Resource = resource; }

    // The toolkit's style flags word for the current box flags, caption and display state.
    uint32_t StyleFlags() const;
    // The native title: the caption with the branding suffix when titles are branded.
    String NativeTitle() const;
    Toolkit::gui_window* NativeWindow() const;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneControl(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;
    bool operator==(const Window& other) const;

    QEN::StrongPtr<Root::Script>& WindowEventHolder(int index);

    // ---- Fields, in declaration order ----
    QEN::WeakPtr<WindowResource> Resource;
    QEN::Engine* ScriptEngine = nullptr;
    String Caption;
    bool MinimizeBox = true;
    bool MaximizeBox = true;
    bool CloseBox = true;
    bool Resizable = true;
    bool Taskbar = false;
    QEN::WeakPtr<Root::Image> Icon;
    Enum_DisplayState Display = Enum_DisplayState::E_Normal;
    QEN::StrongPtr<Root::APINode> API;
    QEN::StrongPtr<Root::Script> Event_Created, Event_Opened, Event_Shown, Event_Hidden, Event_Closed, Event_Destroyed;

protected:
    Window() = default;
    Window(const Window& other);
    Window& operator=(const Window& other);

    Toolkit::gui_container* ChildContainer() const override;
    void PlaceChildWidget(Control& child, bool relayout) override;
    void RaiseDestroyed() override;
    bool MovesChildWidget(const Control& child) const override;

private:
    void ApplyIcon();
    // The user data of the window handler's connection.
    QEN::WeakPtr<Window> mWindowSelf;
    // The branding strip and its label, which no control owns; they go with the native window.
    Toolkit::gui_sizer* mBrandingStrip = nullptr;
    Toolkit::gui_widget* mBrandingLabel = nullptr;
};

// The module's list of created windows (GUI.Windows): it keeps each alive until it is destroyed.
extern QEN::Array<QEN::StrongPtr<Window>> Windows;

// Raises window event index (of Window::kWindowEventNames) on the window; answers whether a close, show or hide
// counts as handled.
bool RaiseWindowEvent(const QEN::StrongPtr<Window>& window, int index);

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Window, "class GUI::Window")
