// The control tree: children joining and leaving a parent as objects and as widgets, walks and search.
#include "API/GUI/Control.h"

#include "API/GUI/ControlInternal.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Toolkit/Container.h"
#include "Toolkit/NativeWindow.h"
#include "Toolkit/Panel.h"
#include "Toolkit/Widget.h"

namespace GUI {

namespace {

constexpr const char* kNullChild = "Cannot add a null control as a child.";

// Set while a position relative to another control is summed: then no control answers its screen position.
bool g_relativePosition = false;

Toolkit::gui_container* AsContainer(Toolkit::gui_widget* widget)
{
    return widget && widget->is_container() ? static_cast<Toolkit::gui_container*>(widget) : nullptr;
}

Toolkit::gui_panel* AsPanel(Toolkit::gui_widget* widget)
{
    return widget && widget->get_kind() == Toolkit::gui_kind_panel ? static_cast<Toolkit::gui_panel*>(widget) : nullptr;
}

// A child that joined a widget inside scrolling panels changes what they scroll: their bars follow, up to the first
// sizer that places its children by hand.
void UpdateEnclosingPanels(Toolkit::gui_widget* widget)
{
    for (Toolkit::gui_widget* at = widget; at; at = at->get_parent()) {
        if (Toolkit::gui_panel* panel = AsPanel(at))
            panel->update_scrollbars(true);
        else if (at->is_container() && (at->get_style_flags() & Toolkit::gui_sizer_manual))
            break;
    }
}

// Takes the child's widget out of this control's widget: the content of a panel, a child of any other sizer.
void DetachChildWidget(Toolkit::gui_container* sizer, Toolkit::gui_widget* child)
{
    if (Toolkit::gui_panel* panel = AsPanel(sizer)) {
        if (panel->get_content() == child)
            panel->set_content(nullptr, 2);
        return;
    }
    sizer->remove_child(child);
}

void CollectDescendants(const Control& control, QEN::Array<QEN::StrongPtr<Control>>& result)
{
    for (const QEN::StrongPtr<Control>& child : control.Children) {
        if (!child)
            continue;
        result.push_back(child);
        CollectDescendants(*child, result);
    }
}

} // namespace

void Control::Func__Add_Children(const QEN::StrongPtr<Control>& child)
{
    if (!child) {
        QEN::LogError(kNullChild);
        return;
    }
    QEN::StrongPtr<Control> keep = child;
    if (QEN::StrongPtr<Control> old = child->Parent.lock())
        old->RemoveChild(child.Ptr());
    Children.push_back(child);
    if (!child->OwnerInstance.lock()) {
        child->OwnerInstance = OwnerInstance.lock();
        for (const QEN::StrongPtr<Control>& descendant : child->Func_GetAllChildren())
            descendant->OwnerInstance = OwnerInstance.lock();
    }
    child->Parent = GetThis();
    if (!Enabled)
        child->Set_Enabled(false);
    if (!RefreshChildren)
        child->Set_RefreshChildren(false);
    if (!Handle || !RefreshChildren)
        return;
    if (!child->Handle)
        child->Func_Create();
    if (!child->Handle)
        return;
    PlaceChildWidget(*child, true);
    if (!AsPanel(Handle))
        UpdateEnclosingPanels(Handle);
}

Toolkit::gui_container* Control::ChildContainer() const
{
    return AsContainer(Handle);
}

void Control::PlaceChildWidget(Control& child, bool relayout)
{
    Toolkit::gui_container* container = ChildContainer();
    if (!container || !child.Handle)
        return;
    // A panel scrolls one widget: the child's replaces the content before it.
    if (Toolkit::gui_panel* panel = AsPanel(container)) {
        panel->set_content(child.Handle, ControlAlignmentToVuka(child.Alignment));
        if (child.Visible || child.IsFrozen())
            child.Handle->show(true);
        panel->update_scrollbars(true);
        return;
    }
    child.Weight = child.Handle->get_weight();
    container->add_child(child.Handle, ControlAlignmentToVuka(child.Alignment), child.Weight, relayout);
}

void Control::Func__InsertAt_Children(int32_t index, const QEN::StrongPtr<Control>& child)
{
    Children.InsertAt(index, child);
    if (child)
        child->Parent = GetThis();
}

void Control::Func__SetAt_Children(int32_t index, const QEN::StrongPtr<Control>& child)
{
    if (child)
        child->Parent = GetThis();
    if ((index >= 0 && size_t(index) < Children.size()))
        Children[size_t(index)] = child;
    else
        Children.at(index);
}

void Control::Func__RemoveAt_Children(int32_t index)
{
    if (!(index >= 0 && size_t(index) < Children.size())) {
        Children.RemoveAt(index);
        return;
    }
    QEN::StrongPtr<Control> child = Children[size_t(index)];
    if (child) {
        child->Parent.reset();
        Toolkit::gui_container* sizer = ChildContainer();
        if (sizer && child->Handle) {
            DetachChildWidget(sizer, child->Handle);
            if (RefreshChildren)
                sizer->layout();
        }
    }
    Children.RemoveAt(index);
}

void Control::Func__Clear_Children()
{
    Toolkit::gui_container* sizer = ChildContainer();
    for (const QEN::StrongPtr<Control>& child : Children) {
        if (!child)
            continue;
        child->Parent.reset();
        if (sizer && child->Handle)
            DetachChildWidget(sizer, child->Handle);
    }
    Children.clear();
}

QEN::StrongPtr<Control>& Control::Func__GetAt_Children(int32_t index)
{
    return Children.at(index);
}

void Control::Set_Children(const QEN::Array<QEN::StrongPtr<Control>>& children)
{
    // The new list may share elements with the old one: keep them alive through the clearing.
    const QEN::Array<QEN::StrongPtr<Control>> list = children;
    Func__Clear_Children();
    for (const QEN::StrongPtr<Control>& child : list)
        Func__Add_Children(child);
}

void Control::RemoveChild(const Control* child)
{
    for (size_t i = 0; i < Children.size(); ++i) {
        if (Children[i].Ptr() == child) {
            Func__RemoveAt_Children(int32_t(i));
            return;
        }
    }
}

QEN::StrongPtr<Control> Control::Get_Next() const
{
    QEN::StrongPtr<Control> parent = Parent.lock();
    if (!parent)
        return nullptr;
    const auto& siblings = parent->Children;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].Ptr() == this)
            return i + 1 < siblings.size() ? siblings[i + 1] : nullptr;
    }
    return nullptr;
}

QEN::StrongPtr<Control> Control::Get_Previous() const
{
    QEN::StrongPtr<Control> parent = Parent.lock();
    if (!parent)
        return nullptr;
    const auto& siblings = parent->Children;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].Ptr() == this)
            return i > 0 ? siblings[i - 1] : nullptr;
    }
    return nullptr;
}

QEN::WeakPtr<Control> Control::Get_Window() const
{
    QEN::StrongPtr<Control> control = GetThis().lock();
    if (!control) {
        // Not owned by a handle: the window that owns the tree, when it is a control.
        QEN::StrongPtr<Root::Instance> owner = OwnerInstance.lock();
        auto* window = dynamic_cast<Control*>(owner.Ptr());
        if (window && window->IsOfType("GUI.Window"))
            return QEN::StaticCast<Control>(owner);
        return {};
    }
    // Every paint asks for its window several times: the registered class node saves the look-up by name.
    QEN::StrongPtr<Root::APINode> windowType = Window::sType.lock();
    if (!windowType && QEN::gAPI)
        windowType = QEN::gAPI->Find("GUI.Window");
    if (!windowType)
        return {};
    for (; control; control = control->Parent.lock()) {
        QEN::StrongPtr<Root::APINode> type = control->GetType().lock();
        if (type && type->Func_IsA(windowType))
            return control;
    }
    return {};
}

QEN::Array<QEN::StrongPtr<Control>> Control::Func_GetAllChildren() const
{
    QEN::Array<QEN::StrongPtr<Control>> result;
    CollectDescendants(*this, result);
    return result;
}

QEN::StrongPtr<Control> Control::Func_Find(const QEN::StrongPtr<Root::APINode>& type, const String& name, int32_t index)
{
    for (const QEN::StrongPtr<Control>& child : Children) {
        if (!child)
            continue;
        QEN::StrongPtr<Root::APINode> childType = child->GetType().lock();
        const bool typeMatches = !type || (childType && childType->Func_IsA(type));
        if (typeMatches && (name.empty() || child->Name == name) && (index == -1 || child->Index == index))
            return child;
        if (QEN::StrongPtr<Control> found = child->Func_Find(type, name, index))
            return found;
    }
    return nullptr;
}

void Control::Func_DestroyChildren()
{
    const QEN::Array<QEN::StrongPtr<Control>> children = Children;
    Func__Clear_Children();
    for (const QEN::StrongPtr<Control>& child : children) {
        if (child)
            child->Func_Destroy();
    }
    Children = children;
}

void Control::Set_RefreshChildren(bool refresh)
{
    if (!RefreshChildren && refresh && ChildContainer()) {
        for (const QEN::StrongPtr<Control>& child : QEN::Array<QEN::StrongPtr<Control>>(Children)) {
            if (!child || child->Handle)
                continue;
            child->Func_Create();
            if (child->Handle)
                PlaceChildWidget(*child, false);
        }
        if (Toolkit::gui_container* outer = AsContainer(Handle->get_parent()))
            outer->layout();
    }
    RefreshChildren = refresh;
    for (const QEN::StrongPtr<Control>& child : QEN::Array<QEN::StrongPtr<Control>>(Children)) {
        if (child)
            child->Set_RefreshChildren(refresh);
    }
}

Root::Vector2 Control::Func_GetAbsolutePosition(const QEN::StrongPtr<Control>& relativeTo, bool flag)
{
    if (!relativeTo && !g_relativePosition) {
        Toolkit::gui_native_window* native = Handle ? Handle->get_native_widget() : nullptr;
        Toolkit::gui_point origin;
        if (native && native->get_screen_position(origin))
            return Root::Vector2(Unscale(origin.x), Unscale(origin.y));
        // Without a widget there is no screen position: the stored position stands for it.
        return Position;
    }
    Root::Vector2 result = Get_Position();
    if (!flag) {
        const float border = float(Get_EditorBorder());
        result.X += border;
        result.Y += border;
    }
    for (QEN::StrongPtr<Control> ancestor = Parent.lock(); ancestor; ancestor = ancestor->Parent.lock()) {
        float border = float(ancestor->Border);
        if (ancestor->Handle && ancestor->IsFrozen())
            border = float(int32_t(Unscale(ancestor->Handle->get_border())));
        if (ancestor->Handle) {
            Toolkit::gui_point position = ancestor->Handle->get_outer_position();
            ancestor->Position = Root::Vector2(Unscale(position.x), Unscale(position.y));
        }
        result.X += ancestor->Position.X + border;
        result.Y += ancestor->Position.Y + border;
    }
    if (relativeTo) {
        g_relativePosition = true;
        Root::Vector2 base = relativeTo->Func_GetAbsolutePosition(nullptr, false);
        g_relativePosition = false;
        result.X -= base.X;
        result.Y -= base.Y;
    }
    return result;
}

} // namespace GUI
