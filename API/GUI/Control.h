// GUI::Control: the engine object behind every control. It holds the property values, owns at most one toolkit
// widget while it is created, pushes its properties to the widget and turns the widget's input into script events.
#pragma once

#include "API/GUI/ControlEditorData.h"
#include "API/Root/resources/FontParameters.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/Rect.h"
#include "API/Root/values/Vector2.h"
#include "GUI/GUIEnums.gen.h"

#include <cstdint>
#include <memory>

namespace Toolkit {
class gui_container;
class gui_font;
class gui_widget;
} // namespace Toolkit

namespace Root {
class ObjectResource;
class Resource;
class Script;
} // namespace Root

namespace QEN {
class Engine;
} // namespace QEN

namespace GUI {

class RenderContext;

class Control : public Root::Instance, public ControlEnums {
    QEN_OBJECT(Control)

public:
    static constexpr int kEventCount = 22;
    // The events in holder order; the first 15 are stored.
    static const char* const kEventNames[kEventCount];
    static constexpr int kStoredEventCount = 15;

    ~Control() override;

    static QEN::StrongPtr<Control> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    void Constructor() { Root::Instance::Constructor(); }
    void PostInit() { Root::Instance::PostInit(); }

    // ---- Lifecycle ----
    virtual void Func_Create();
    virtual void Func_Destroy();
    void Func_Recreate();
    void Func_ChangeParent(const QEN::StrongPtr<Control>& parent, int32_t index);
    virtual Enum_ControlTheme Get_ConcreteTheme() const;
    QEN::StrongPtr<Root::Resource> Get_OwnerResource() const override;
    // The script engine of the owning window.
    virtual QEN::Engine* GetOwnerEngine() const;
    virtual bool IsFrozen() const { return Frozen; }
    Toolkit::gui_widget* Get_Handle() const { return Handle; }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;
    bool operator==(const Control& other) const;

    // ---- Tree ----
    void Func__Add_Children(const QEN::StrongPtr<Control>& child);
    void Func__InsertAt_Children(int32_t index, const QEN::StrongPtr<Control>& child);
    void Func__SetAt_Children(int32_t index, const QEN::StrongPtr<Control>& child);
    // Counted from the end, through the steps of _SetAt_Children.
    void Func__SetBackAt_Children(int32_t index, const QEN::StrongPtr<Control>& child);
    // At the place of the first element that is the existing child, through the steps of _InsertAt_Children.
    void Func__Insert_Children(const QEN::StrongPtr<Control>& existing, const QEN::StrongPtr<Control>& child);
    void Func__RemoveAt_Children(int32_t index);
    void Func__Clear_Children();
    QEN::StrongPtr<Control>& Func__GetAt_Children(int32_t index);
    int32_t Func__Size_Children() const { return int32_t(Children.size()); }
    QEN::Array<QEN::StrongPtr<Control>>& Get_Children() { return Children; }
    void Set_Children(const QEN::Array<QEN::StrongPtr<Control>>& children);
    void RemoveChild(const Control* child);
    QEN::StrongPtr<Control> Get_Next() const;
    QEN::StrongPtr<Control> Get_Previous() const;
    // The nearest window up the parent chain, as a control of the window type.
    QEN::WeakPtr<Control> Get_Window() const;
    QEN::Array<QEN::StrongPtr<Control>> Func_GetAllChildren() const;
    QEN::StrongPtr<Control> Func_Find(
        const QEN::StrongPtr<Root::APINode>& type, const String& name, int32_t index = -1);
    void Func_DestroyChildren();
    void Set_RefreshChildren(bool refresh);
    Root::Vector2 Func_GetAbsolutePosition(const QEN::StrongPtr<Control>& relativeTo = nullptr, bool flag = false);
    // Stores the handle; a parent that is this control or lies below it is refused with an Error.
    void Set_Parent(const QEN::WeakPtr<Control>& parent);
    void Set_CloneSource(const QEN::WeakPtr<Control>& source) { CloneSource = source; }
    void Set_CloneVisual(const QEN::WeakPtr<Control>& visual) { CloneVisual = visual; }

    // ---- Properties ----
    Root::Vector2& Get_Position();
    void Set_Position(const Root::Vector2& position);
    Root::Vector2& Get_Size();
    void Set_Size(const Root::Vector2& size);
    Root::Vector2 Get_TotalSize();
    int32_t Get_Border();
    void Set_Border(int32_t border);
    int32_t Get_EditorBorder();
    Enum_ControlAlignment Get_Alignment();
    void Set_Alignment(Enum_ControlAlignment alignment);
    int32_t Get_Weight();
    void Set_Weight(int32_t weight);
    bool Get_Visible();
    void Set_Visible(bool visible);
    bool Get_Enabled();
    void Set_Enabled(bool enabled);
    bool Get_Focused();
    void Set_Focused(bool focused);
    String Get_TooltipText();
    void Set_TooltipText(const String& text);
    Enum_CursorIcon Get_CursorIcon() const { return CursorIcon; }
    void Set_CursorIcon(Enum_CursorIcon icon);
    bool Get_CursorConstrain() const { return CursorConstrain; }
    void Set_CursorConstrain(bool constrain) { CursorConstrain = constrain; }
    Enum_ControlTheme Get_Theme() const { return Theme; }
    void Set_Theme(Enum_ControlTheme theme);
    Root::FontParameters& Get_Font() { return Font; }
    virtual void Set_Font(const Root::FontParameters& font);
    Root::Color& Get_BackgroundColor();
    void Set_BackgroundColor(const Root::Color& color);
    Root::Color& Get_TextColor();
    virtual void Set_TextColor(const Root::Color& color);
    Root::Vector2 Get_UnprojectCursor();
    // The drawing context as its class (null for another object); defined with the render context.
    QEN::StrongPtr<GUI::RenderContext> Get_RenderContext() const;
    void Set_RenderContext(const QEN::StrongPtr<GUI::RenderContext>& context);
    void Func_Refresh(const Root::Rect& area = Root::Rect());
    void Func_UpdateSize();
    // After a style member changed: a shown widget takes the style members as they are now and is drawn again.
    void Restyle();

    // A strong handle from the weak self pointer, or a control whose type is or derives from the node of the URI.
    bool IsOfType(const char* uri) const;

    // ---- Fields, in declaration order ----
    int32_t Index = 0;
    QEN::WeakPtr<Control> Parent;
    QEN::Array<QEN::StrongPtr<Control>> Children;
    QEN::WeakPtr<Control> CloneSource;
    QEN::WeakPtr<Control> CloneVisual;
    bool RefreshChildren = true;
    bool Visible = true;
    bool Enabled = true;
    bool Focused = false;
    String TooltipText;
    bool Cached = false;
    Root::Vector2 Position;
    Root::Vector2 CachedPosition;
    Root::Vector2 Size;
    Root::Vector2 CachedSize;
    int32_t Border = 0;
    Enum_ControlAlignment Alignment = Enum_ControlAlignment(0);
    int32_t Weight = 1;
    Enum_CursorIcon CursorIcon = Enum_CursorIcon::E_Default;
    bool m__Override_CursorIcon = false;
    bool CursorConstrain = false;
    Enum_ControlTheme Theme = Enum_ControlTheme::E_Default;
    bool m__Override_Theme = false;
    Enum_ControlTheme CurrentTheme = Enum_ControlTheme::E_System;
    Root::FontParameters Font;
    bool m__Override_Font = false;
    Root::Color BackgroundColor { 0, 0, 0, 0 };
    bool m__Override_BackgroundColor = false;
    Root::Color TextColor { 0, 0, 0, 0 };
    bool m__Override_TextColor = false;
    Toolkit::gui_widget* Handle = nullptr;
    // The drawing context of drawing controls; typed when the render context class exists.
    QEN::StrongPtr<QEN::Abstract> RenderContext;
    ControlEditorData EditorData;
    bool Frozen = false;
    // The event holders, in the order of kEventNames.
    QEN::StrongPtr<Root::Script> evt_Clicked, evt_Resized, evt_DoubleClicked, evt_GotFocus, evt_LostFocus,
        evt_MousePressed, evt_MouseEntered, evt_MouseMoved, evt_MouseLeft, evt_MouseReleased, evt_MouseScrolled,
        evt_Gestured, evt_KeyPressed, evt_CharacterTyped, evt_KeyReleased, evt_EditorMousePressed, evt_EditorMouseMoved,
        evt_EditorMouseReleased, evt_EditorKeyPressed, evt_EditorKeyReleased, evt_EditorCharacterTyped,
        evt_EditorDoubleClicked;

    // The holder of event i of kEventNames.
    QEN::StrongPtr<Root::Script>& EventHolder(int index);

protected:
    Control() = default;
    // Member by member; the copy never takes the source's widget, so destroying a raw copy cannot release it.
    Control(const Control& other);
    Control& operator=(const Control& other);

    // The clone steps after the copy construction: no parent, no widget, cloned children.
    static void CloneFixUp(Control& copy, const Control& source);
    template <class T> static QEN::StrongPtr<QEN::Abstract> CloneControl(const T& source)
    {
        QEN::StrongPtr<T> copy = QEN::NewPtr<T>(source);
        CloneFixUp(*copy, source);
        copy->PostInit();
        return copy;
    }

    // Step 12 of creation and the rest of the base part; every class's Func_Create ends with it.
    void CreateBase();
    // Hands the class's style members to the widget that exists as Func_Create hands them to a new one (a style map,
    // a layout record, icons). The base control's own colours and font reach the widget through their setters.
    virtual void ApplyStyle() { }
    // A style member's setter: stores the value and restyles.
    template <class V> void SetStyle(V& member, const V& value)
    {
        member = value;
        Restyle();
    }
    // Stores a new widget built by a class's Func_Create with its style bits.
    void AdoptWidget(Toolkit::gui_widget* widget, uint32_t styleBits);
    uint32_t StyleBits() const;
    // An owner-drawn control made without a size takes its content's, again after the content changed.
    void FitContent();
    // A class's Func_Create on a control that has a widget: true when the widget was built anew in its place.
    bool ReplaceWidget();

    // The widget that holds the children's widgets: the control's own widget when it is a container, else none.
    virtual Toolkit::gui_container* ChildContainer() const;
    // Puts the widget of a created child into this control's widget, after the others.
    virtual void PlaceChildWidget(Control& child, bool relayout);
    // Creates the widget of a child while this control creates or holds its own; false, with an Error, when the
    // child's widget would nest deeper than the toolkit holds widgets.
    bool CreateChildWidget(Control& child);
    // True, with an Error, when making the child a child of this control would make the tree contain itself: the
    // child is this control, one of its ancestors, or holds it.
    bool RefuseCycle(const Control& child) const;
    // The child names this control as its parent.
    void LinkChild(Control& child);
    // Whether setting a child's Position moves the child's widget.
    virtual bool MovesChildWidget(const Control& child) const { return true; }
    // Step 5 of the destroy step: a window raises its Destroyed event there, before its widget is released.
    virtual void RaiseDestroyed() { }

    // The connection's user data: events that arrive after the control is gone find it expired.
    QEN::WeakPtr<Control> mEventSelf;
    // The toolkit font the widget was given: the widget only points at it.
    std::shared_ptr<Toolkit::gui_font> mNativeFont;

private:
    void ApplyExpandBit(float before, float after, Enum_ControlAlignment bit, bool& changed);
    // The comparison of the fields; the children's own comparisons may wait for the outermost one.
    bool SameFields(const Control& other) const;
    // The steps of _Add_Children after the ring test.
    void AppendChild(const QEN::StrongPtr<Control>& child);
    // Clones the child of the source this control was cloned from and adds the clone.
    void AddClonedChild(const Control& child);

    // Cheap answers for the cycle tests, set once and never cleared: whether any control's Children has held this
    // control, and whether any control has named it as its Parent. Without them the tests walk up the parents and
    // down the children, which a script building a deep chain would pay for at every step.
    bool m_heldAsChild = false;
    bool m_namedAsParent = false;
    // Owner-drawn and made without a size (FitContent).
    bool mFitsContent = false;
    // The last walk over descendants that went through this control's children; a later walk that meets the control
    // again (it is held twice) does not walk them again.
    uint64_t m_walkMark = 0;
    friend struct ControlWalks;
};

// Widget alignment bits from the control's alignment flags, and back.
uint8_t ControlAlignmentToVuka(ControlEnums::Enum_ControlAlignment alignment);
ControlEnums::Enum_ControlAlignment VukaToControlAlignment(uint8_t bits);
// Device pixels from logical units, truncated; beyond the toolkit's coordinate range the nearest limit, NaN 0.
int32_t ScaleToDevice(float value);

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Control, "class GUI::Control")
