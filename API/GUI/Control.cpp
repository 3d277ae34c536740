// Controls: construction, creation and destruction of the widget, re-creation, re-parenting, cloning, copying,
// equality and the stored form.
#include "API/GUI/Control.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/GUIModule.h"
#include "API/GUI/Window.h"
#include "API/GUI/WindowResource.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"
#include "Engine/ApiBuilder.h"
#include "Toolkit/Container.h"
#include "Toolkit/Widget.h"

#include <set>
#include <unordered_map>
#include <unordered_set>

namespace GUI {

const char* const Control::kEventNames[kEventCount] = { "Clicked", "Resized", "DoubleClicked", "GotFocus", "LostFocus",
    "MousePressed", "MouseEntered", "MouseMoved", "MouseLeft", "MouseReleased", "MouseScrolled", "Gestured",
    "KeyPressed", "CharacterTyped", "KeyReleased", "EditorMousePressed", "EditorMouseMoved", "EditorMouseReleased",
    "EditorKeyPressed", "EditorKeyReleased", "EditorCharacterTyped", "EditorDoubleClicked" };

namespace {

bool SameObject(const QEN::WeakPtr<Control>& a, const QEN::WeakPtr<Control>& b)
{
    return a.lock().Ptr() == b.lock().Ptr();
}

// The pairs of children an outer comparison still has to compare. Comparing two controls compares their children
// with their types' equality, which compares theirs: the pairs wait here instead of nesting on the stack.
// A pair met again (a control held twice on both sides) is compared once, so controls that share their children
// compare in time as long as their lists.
struct ChildPairs {
    std::vector<std::pair<const Control*, const Control*>> pending;
    std::set<std::pair<const Control*, const Control*>> met;
};
thread_local ChildPairs* g_pendingPairs = nullptr;

// Within one destroy or clone of a tree, the controls already destroyed and the clones already made: a control held
// in two places is destroyed once and cloned once, so a tree that shares its children costs what its lists do.
thread_local std::unordered_set<const Control*>* g_destroyed = nullptr;
thread_local std::unordered_map<const Control*, QEN::StrongPtr<Control>>* g_cloned = nullptr;

// Makes the pointer refer to a set of its own for the outermost operation and clears it when that one ends.
template <class Table> class OutermostTable {
public:
    explicit OutermostTable(Table*& table)
        : m_table(table)
        , m_outermost(!table)
    {
        if (m_outermost)
            m_table = &m_own;
    }
    ~OutermostTable()
    {
        if (m_outermost)
            m_table = nullptr;
    }

private:
    Table*& m_table;
    bool m_outermost;
    Table m_own;
};

bool SameChildPair(const Control& a, const Control& b)
{
    const Root::APINode* type = Root::NodeOf(a.GetType()).Ptr();
    if (type && type->Get_EqualFunction())
        return type->Get_EqualFunction()(&a, &b);
    return a == b;
}

bool SameChildren(const QEN::Array<QEN::StrongPtr<Control>>& a, const QEN::Array<QEN::StrongPtr<Control>>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].Ptr() == b[i].Ptr())
            continue;
        if (!a[i] || !b[i] || Root::NodeOf(a[i]->GetType()).Ptr() != Root::NodeOf(b[i]->GetType()).Ptr())
            return false;
        if (g_pendingPairs) {
            if (g_pendingPairs->met.emplace(a[i].Ptr(), b[i].Ptr()).second)
                g_pendingPairs->pending.emplace_back(a[i].Ptr(), b[i].Ptr());
        } else if (!SameChildPair(*a[i], *b[i]))
            return false;
    }
    return true;
}

} // namespace

QEN::StrongPtr<QEN::Abstract> NewEventScript()
{
    return Root::Script::Func__New();
}

Root::Variant RectVariant(const Root::Rect& rect)
{
    // Classes have no generated handle: the type is found by name.
    QEN::StrongPtr<Root::APINode> type = QEN::gAPI ? QEN::gAPI->Find("Root.Rect") : nullptr;
    if (!type || !type->Get_CopyFunction())
        return Root::Variant();
    return Root::Variant(type->Get_CopyFunction()(&rect), type);
}

// ---- Construction and copies ----

QEN::StrongPtr<Control> Control::Func__New()
{
    QEN::StrongPtr<Control> control = QEN::NewPtr<Control>();
    control->Constructor();
    control->PostInit();
    return control;
}

Control::Control(const Control& other)
    : Root::Instance(other)
{
    *this = other;
}

Control& Control::operator=(const Control& other)
{
    if (this == &other)
        return *this;
    Root::Instance::operator=(other);
    Index = other.Index;
    Parent = other.Parent.lock();
    Children = other.Children;
    // The copy names the same parent and holds the same children.
    if (QEN::StrongPtr<Control> parent = Parent.lock())
        parent->m_namedAsParent = true;
    for (const QEN::StrongPtr<Control>& child : Children) {
        if (child)
            child->m_heldAsChild = true;
    }
    CloneSource = other.CloneSource.lock();
    CloneVisual = other.CloneVisual.lock();
    RefreshChildren = other.RefreshChildren;
    Visible = other.Visible;
    Enabled = other.Enabled;
    Focused = other.Focused;
    TooltipText = other.TooltipText;
    Cached = other.Cached;
    Position = other.Position;
    CachedPosition = other.CachedPosition;
    Size = other.Size;
    CachedSize = other.CachedSize;
    Border = other.Border;
    Alignment = other.Alignment;
    Weight = other.Weight;
    CursorIcon = other.CursorIcon;
    m__Override_CursorIcon = other.m__Override_CursorIcon;
    CursorConstrain = other.CursorConstrain;
    Theme = other.Theme;
    m__Override_Theme = other.m__Override_Theme;
    CurrentTheme = other.CurrentTheme;
    Font = other.Font;
    m__Override_Font = other.m__Override_Font;
    BackgroundColor = other.BackgroundColor;
    m__Override_BackgroundColor = other.m__Override_BackgroundColor;
    TextColor = other.TextColor;
    m__Override_TextColor = other.m__Override_TextColor;
    // Handle stays: a control keeps its own widget, and a copy starts without one.
    RenderContext = other.RenderContext;
    EditorData = other.EditorData;
    Frozen = other.Frozen;
    for (int i = 0; i < kEventCount; ++i)
        EventHolder(i) = const_cast<Control&>(other).EventHolder(i);
    return *this;
}

Control::~Control()
{
    if (Handle)
        Control::Func_Destroy();
    // The children this control holds the last handle of go here, one after another: each gives up its own children
    // first, so that no destructor runs inside another and a deep chain does not take the stack with it. A created
    // child destroys its widget, and with it its children's, as it goes.
    std::vector<QEN::StrongPtr<Control>> going(Children.begin(), Children.end());
    Children.clear();
    while (!going.empty()) {
        QEN::StrongPtr<Control> child = std::move(going.back());
        going.pop_back();
        if (child && child.UseCount() == 1 && !child->Handle) {
            for (QEN::StrongPtr<Control>& grandchild : child->Children)
                going.push_back(std::move(grandchild));
            child->Children.clear();
        }
    }
}

QEN::StrongPtr<Root::Script>& Control::EventHolder(int index)
{
    QEN::StrongPtr<Root::Script>* holders[kEventCount] = { &evt_Clicked, &evt_Resized, &evt_DoubleClicked,
        &evt_GotFocus, &evt_LostFocus, &evt_MousePressed, &evt_MouseEntered, &evt_MouseMoved, &evt_MouseLeft,
        &evt_MouseReleased, &evt_MouseScrolled, &evt_Gestured, &evt_KeyPressed, &evt_CharacterTyped, &evt_KeyReleased,
        &evt_EditorMousePressed, &evt_EditorMouseMoved, &evt_EditorMouseReleased, &evt_EditorKeyPressed,
        &evt_EditorKeyReleased, &evt_EditorCharacterTyped, &evt_EditorDoubleClicked };
    return *holders[index];
}

bool Control::IsOfType(const char* uri) const
{
    QEN::StrongPtr<Root::APINode> node = QEN::gAPI ? QEN::gAPI->Find(uri) : nullptr;
    QEN::StrongPtr<Root::APINode> type = Root::NodeOf(GetType());
    return node && type && type->Func_IsA(node);
}

QEN::StrongPtr<Root::Resource> Control::Get_OwnerResource() const
{
    QEN::StrongPtr<Control> window = Get_Window().lock();
    const auto* typed = dynamic_cast<const Window*>(window.Ptr());
    if (!typed)
        return nullptr;
    return typed->Resource.lock();
}

QEN::Engine* Control::GetOwnerEngine() const
{
    QEN::StrongPtr<Control> window = Get_Window().lock();
    const auto* typed = dynamic_cast<const Window*>(window.Ptr());
    return typed ? typed->ScriptEngine : nullptr;
}

Control::Enum_ControlTheme Control::Get_ConcreteTheme() const
{
    return Theme == Enum_ControlTheme::E_Default ? Enum_ControlTheme::E_System : Theme;
}

// ---- Creation ----

void Control::FitContent()
{
    if (!mFitsContent || !Handle)
        return;
    const Toolkit::gui_size best = Handle->get_best_size();
    Handle->resize(best.width, best.height, true);
}

uint32_t Control::StyleBits() const
{
    return CurrentTheme == Enum_ControlTheme::E_Custom ? 0x80000000u : 0u;
}

void Control::AdoptWidget(Toolkit::gui_widget* widget, uint32_t styleBits)
{
    Handle = widget;
    widget->set_style_flags(styleBits);
}

bool Control::ReplaceWidget()
{
    if (!Handle)
        return false;
    // A second creation would leave the first widget connected and leaked: build the new one in its place.
    if (QEN::StrongPtr<Control> parent = Parent.lock()) {
        Func_Recreate();
        if (Handle)
            return true;
    } else {
        Func_Destroy();
    }
    return false;
}

void Control::Func_Create()
{
    CreateBase();
}

void Control::CreateBase()
{
    if (!Handle)
        return;
    Toolkit::gui_widget* widget = Handle;
    QEN::StrongPtr<Root::Resource> resource = Get_OwnerResource();
    widget->set_name((resource ? resource->GetURI() : String()) + ":" + Name);
    Set_Font(Font);
    Set_Border(Border);
    Set_CursorIcon(CursorIcon);
    widget->set_alignment(ControlAlignmentToVuka(Alignment));
    widget->set_weight(Weight);
    widget->enable(IsFrozen() ? true : Enabled);
    widget->set_tooltip(TooltipText);
    if (BackgroundColor.Alpha != 0)
        widget->set_background_color(ToToolkitColor(BackgroundColor));
    if (TextColor.Alpha != 0)
        widget->set_foreground_color(ToToolkitColor(TextColor));
    if (Cached) {
        Position = CachedPosition;
        Size = CachedSize;
    } else {
        CachedPosition = Position;
        CachedSize = Size;
        Cached = true;
    }
    if (!IsOfType("GUI.Window") && (Size.X > 0 || Size.Y > 0))
        widget->set_outer_size(ScaleToDevice(Size.X), ScaleToDevice(Size.Y));
    // A native widget made without a size takes its content's from the system; an owner-drawn one is given it.
    mFitsContent = CurrentTheme == Enum_ControlTheme::E_Custom && Size.X <= 0 && Size.Y <= 0 && !widget->is_container()
        && !IsOfType("GUI.Window");
    FitContent();
    QEN::StrongPtr<Control> parent = Parent.lock();
    if (!(parent && parent->IsOfType("GUI.Window")) && !(Position.X == 0 && Position.Y == 0))
        widget->set_outer_position(ScaleToDevice(Position.X), ScaleToDevice(Position.Y));
    if (IsFrozen())
        widget->set_cursor(1);
    if (!Visible && !IsFrozen())
        widget->show(false);
    mEventSelf = GetThis();
    widget->connect(&ControlEventHandlerInstance(), &mEventSelf, false, true);
}

// ---- Destruction ----

void Control::Func_Destroy()
{
    if (Handle)
        Handle->show(false);
    QEN::Array<QEN::StrongPtr<Control>> children = Children;
    Func__Clear_Children();
    const OutermostTable destroyed(g_destroyed);
    for (const QEN::StrongPtr<Control>& child : children) {
        if (!child || !g_destroyed->insert(child.Ptr()).second)
            continue;
        // A step that waits for a deep tree finds the child back in this control's list: it goes as if just taken
        // out, and comes back.
        RunNestedStep([child] {
            const QEN::WeakPtr<Control> parent = child->Parent;
            child->Parent.reset();
            child->Func_Destroy();
            if (!child->Parent.lock())
                child->Parent = parent;
        });
    }
    Children = children;
    QEN::StrongPtr<Control> parent = Parent.lock();
    const bool window = IsOfType("GUI.Window");
    if (parent && QEN::gAPI && !window)
        parent->RemoveChild(this);
    QEN::WeakPtr<Control> self = GetThis();
    for (const QEN::StrongPtr<Control>& child : Children) {
        if (child)
            child->Parent = self;
    }
    if (self.lock())
        m_namedAsParent = true;
    if (QEN::gAPI && window)
        RaiseDestroyed();
    if (Handle) {
        Toolkit::gui_widget* widget = Handle;
        Handle = nullptr;
        widget->disconnect(nullptr, &mEventSelf);
        // A control replaced in its parent's array without the tree operations still sits in the parent's sizer;
        // the sizer must not keep a widget that the tick deletes.
        if (Toolkit::gui_container* sizer = widget->get_parent_container())
            sizer->remove_child(widget);
        // The control's font may go before the tick deletes the widget.
        if (mNativeFont)
            widget->set_font(nullptr);
        QueueWidgetDeletion(widget);
    }
}

void Control::Func_Recreate()
{
    if (!Handle)
        return;
    QEN::StrongPtr<Control> parent = Parent.lock();
    QEN::Array<QEN::StrongPtr<Control>> moved;
    if (parent) {
        bool found = false;
        for (const QEN::StrongPtr<Control>& sibling : QEN::Array<QEN::StrongPtr<Control>>(parent->Children)) {
            if (sibling.Ptr() == this)
                found = true;
            if (!found || !sibling)
                continue;
            if (sibling->Handle)
                sibling->Handle->show(false);
            moved.push_back(sibling);
            parent->RemoveChild(sibling.Ptr());
        }
    }
    QEN::StrongPtr<Control> keep = GetThis().lock();
    Func_Destroy();
    if (!parent)
        return;
    for (const QEN::StrongPtr<Control>& control : moved) {
        control->Cached = false;
        parent->Func__Add_Children(control);
        if (control->Handle && control->Visible)
            control->Handle->show(true);
    }
}

void Control::Func_ChangeParent(const QEN::StrongPtr<Control>& parent, int32_t index)
{
    if (!parent) {
        Func__Add_Children(parent);
        return;
    }
    // Refused before anything moves: the new parent's later children stay where they are.
    if (parent->RefuseCycle(*this))
        return;
    QEN::StrongPtr<Control> self = GetThis().lock();
    QEN::Array<QEN::StrongPtr<Control>> moved;
    const QEN::Array<QEN::StrongPtr<Control>> children = parent->Children;
    for (size_t i = size_t(index < 0 ? 0 : index); i < children.size(); ++i) {
        if (children[i].Ptr() == this)
            continue;
        moved.push_back(children[i]);
        parent->RemoveChild(children[i].Ptr());
    }
    if (QEN::StrongPtr<Control> old = Parent.lock()) {
        old->RemoveChild(this);
        if (old->Handle && old->Handle->is_container())
            static_cast<Toolkit::gui_container*>(old->Handle)->layout();
    }
    parent->Func__Add_Children(self);
    for (const QEN::StrongPtr<Control>& control : moved) {
        if (control)
            parent->Func__Add_Children(control);
    }
}

// ---- Clones, overwrite and events ----

void Control::AddClonedChild(const Control& child)
{
    // A child the source holds in two places is one control held in two places in the clone as well.
    if (g_cloned) {
        auto found = g_cloned->find(&child);
        if (found != g_cloned->end()) {
            Children.push_back(found->second);
            LinkChild(*found->second);
            return;
        }
    }
    QEN::StrongPtr<Control> clone = QEN::StaticCast<Control>(child.AbstractClone());
    if (g_cloned)
        g_cloned->emplace(&child, clone);
    clone->Index = 0;
    clone->Parent.reset();
    // A new object holds no control and is held by none: it cannot close a ring, and the test would walk the copy's
    // ancestors at every child of a deep tree.
    AppendChild(clone);
}

void Control::CloneFixUp(Control& copy, const Control& source)
{
    copy.Children.clear();
    copy.Index = 0;
    copy.Parent.reset();
    copy.Handle = nullptr;
    copy.Cached = false;
    copy.CloneSource = source.GetThis();
    // A copy held by a handle may have the children of a deep tree cloned after it, in order; one that is not (a
    // copy on the stack) has them cloned at once.
    const OutermostTable cloned(g_cloned);
    const QEN::StrongPtr<Control> held = copy.GetThis().lock();
    for (const QEN::StrongPtr<Control>& child : source.Children) {
        if (!child)
            continue;
        if (held)
            RunNestedStep([held, child] { held->AddClonedChild(*child); });
        else
            copy.AddClonedChild(*child);
    }
    Root::Instance::CloneFrom(&copy, source);
}

QEN::StrongPtr<QEN::Abstract> Control::AbstractClone() const
{
    return CloneControl(*this);
}

void Control::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Control*>(QEN::CheckPointer(other));
    if (source && source != this)
        *this = *source;
}

void Control::CopyEvents()
{
    Root::Instance::CopyEvents();
    for (int i = 0; i < kEventCount; ++i) {
        QEN::StrongPtr<Root::Script>& holder = EventHolder(i);
        if (holder)
            holder = QEN::StaticCast<Root::Script>(holder->AbstractClone());
    }
}

bool Control::operator==(const Control& other) const
{
    // The outermost comparison takes the pairs of children the nested ones leave, until one differs or none is left.
    if (!g_pendingPairs) {
        ChildPairs pairs;
        g_pendingPairs = &pairs;
        struct Reset {
            ~Reset() { g_pendingPairs = nullptr; }
        } reset;
        bool same = SameFields(other);
        while (same && !pairs.pending.empty()) {
            const auto [a, b] = pairs.pending.back();
            pairs.pending.pop_back();
            same = SameChildPair(*a, *b);
        }
        return same;
    }
    return SameFields(other);
}

bool Control::SameFields(const Control& other) const
{
    return Root::Instance::operator==(other) && Index == other.Index && SameChildren(Children, other.Children)
        && SameObject(CloneSource, other.CloneSource) && SameObject(CloneVisual, other.CloneVisual)
        && RefreshChildren == other.RefreshChildren && Visible == other.Visible && Enabled == other.Enabled
        && Focused == other.Focused && TooltipText == other.TooltipText && Cached == other.Cached
        && Position == other.Position && CachedPosition == other.CachedPosition && Size == other.Size
        && CachedSize == other.CachedSize && Border == other.Border && Alignment == other.Alignment
        && Weight == other.Weight && CursorIcon == other.CursorIcon
        && m__Override_CursorIcon == other.m__Override_CursorIcon && CursorConstrain == other.CursorConstrain
        && Theme == other.Theme && m__Override_Theme == other.m__Override_Theme && CurrentTheme == other.CurrentTheme
        && Font == other.Font && m__Override_Font == other.m__Override_Font && BackgroundColor == other.BackgroundColor
        && m__Override_BackgroundColor == other.m__Override_BackgroundColor && TextColor == other.TextColor
        && m__Override_TextColor == other.m__Override_TextColor && Handle == other.Handle
        && RenderContext.Ptr() == other.RenderContext.Ptr() && EditorData == other.EditorData && Frozen == other.Frozen;
}

// ---- Stored form ----

void Control::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const bool writing = serial->IsWriting();
    serial->Serialize("Index", &Index, 0);
    if (serial->IsParenting())
        Parent = serial->GetParent<Control>();
    serial->SerializeDynamicChildren("Children", &Children);
    if (!writing) {
        for (const QEN::StrongPtr<Control>& child : Children) {
            if (child)
                child->m_heldAsChild = true;
        }
        if (QEN::StrongPtr<Control> parent = Parent.lock())
            parent->m_namedAsParent = true;
    }

    bool visible = writing ? Get_Visible() : Visible;
    serial->Serialize("Visible", &visible, true);
    if (!writing && visible != Visible)
        Set_Visible(visible);
    bool enabled = writing ? Get_Enabled() : Enabled;
    serial->Serialize("Enabled", &enabled, true);
    if (!writing && enabled != Enabled)
        Set_Enabled(enabled);
    String tooltip = writing ? Get_TooltipText() : TooltipText;
    serial->Serialize("TooltipText", &tooltip, String());
    if (!writing && tooltip != TooltipText)
        Set_TooltipText(tooltip);

    const Root::Vector2 zero;
    Root::Vector2 position = writing ? Get_Position() : Position;
    serial->SerializeMember("Position", &position, &zero);
    if (!writing && position != Position)
        Set_Position(position);
    Root::Vector2 size = writing ? Get_Size() : Size;
    serial->SerializeMember("Size", &size, &zero);
    if (!writing && size != Size)
        Set_Size(size);
    int32_t border = writing ? Get_Border() : Border;
    serial->Serialize("Border", &border, 0);
    if (!writing && border != Border)
        Set_Border(border);
    int32_t alignment = int32_t(writing ? Get_Alignment() : Alignment);
    serial->SerializeFlags("Alignment", EnumNames_ControlAlignment, &alignment, 0);
    if (!writing && Enum_ControlAlignment(alignment) != Alignment)
        Set_Alignment(Enum_ControlAlignment(alignment));
    int32_t weight = writing ? Get_Weight() : Weight;
    serial->Serialize("Weight", &weight, 1);
    if (!writing && weight != Weight)
        Set_Weight(weight);

    int32_t cursor = int32_t(CursorIcon);
    serial->Serialize("CursorIcon", EnumNames_CursorIcon, &cursor, 0);
    if (!writing && Enum_CursorIcon(cursor) != CursorIcon)
        Set_CursorIcon(Enum_CursorIcon(cursor));
    serial->SerializeOverride("CursorIcon", &m__Override_CursorIcon);
    bool constrain = CursorConstrain;
    serial->Serialize("CursorConstrain", &constrain, false);
    if (!writing && constrain != CursorConstrain)
        Set_CursorConstrain(constrain);
    int32_t theme = int32_t(Theme);
    serial->Serialize("Theme", EnumNames_ControlTheme, &theme, 0);
    if (!writing && Enum_ControlTheme(theme) != Theme)
        Set_Theme(Enum_ControlTheme(theme));
    serial->SerializeOverride("Theme", &m__Override_Theme);

    const Root::FontParameters defaultFont;
    Root::FontParameters font = Font;
    serial->SerializeMember("Font", &font, &defaultFont);
    if (!writing && font != Font)
        Set_Font(font);
    serial->SerializeOverride("Font", &m__Override_Font);
    const Root::Color noColor(0, 0, 0, 0);
    Root::Color background = writing ? Get_BackgroundColor() : BackgroundColor;
    serial->SerializeMember("BackgroundColor", &background, &noColor);
    if (!writing && background != BackgroundColor)
        Set_BackgroundColor(background);
    serial->SerializeOverride("BackgroundColor", &m__Override_BackgroundColor);
    Root::Color text = writing ? Get_TextColor() : TextColor;
    serial->SerializeMember("TextColor", &text, &noColor);
    if (!writing && text != TextColor)
        Set_TextColor(text);
    serial->SerializeOverride("TextColor", &m__Override_TextColor);

    const QEN::StrongPtr<Root::APINode> scriptType = Root::NodeOf(Root::Script::sType);
    for (int i = 0; i < kStoredEventCount; ++i) {
        const String name = String("Event_") + kEventNames[i];
        serial->SerializePointer(name.c_str(), &EventHolder(i), scriptType, &NewEventScript, false);
    }
    Root::Instance::Serialize(serial);
}

} // namespace GUI
