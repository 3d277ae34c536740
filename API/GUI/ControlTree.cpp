// The control tree: children joining and leaving a parent as objects and as widgets, walks and search.
#include "API/GUI/Control.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/Window.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Toolkit/Container.h"
#include "Toolkit/NativeWindow.h"
#include "Toolkit/Panel.h"
#include "Toolkit/Widget.h"

#include <deque>
#include <vector>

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

// Follows a chain of controls one link at a time and tells when it comes back to one it passed (Brent's method), so a
// walk up the parent links ends even where they were made circular behind the tree operations' back.
class ChainGuard {
public:
    // False when the control was met before on this chain.
    bool Step(const QEN::StrongPtr<Control>& at)
    {
        if (m_mark && at.Ptr() == m_mark.Ptr())
            return false;
        if (++m_length == m_power) {
            m_mark = at;
            m_power *= 2;
            m_length = 0;
        }
        return true;
    }

private:
    QEN::StrongPtr<Control> m_mark;
    size_t m_power = 1;
    size_t m_length = 0;
};

// Calls visit for the control and then each ancestor, nearest first, until visit answers false or the chain ends or
// comes back on itself; false when visit stopped it.
template <class Visit> bool WalkUp(QEN::StrongPtr<Control> start, Visit visit)
{
    ChainGuard guard;
    for (QEN::StrongPtr<Control> at = std::move(start); at && guard.Step(at); at = at->Parent.lock()) {
        if (!visit(at))
            return false;
    }
    return true;
}

} // namespace

struct ControlWalks {
    // Calls visit for every descendant of the control in depth-first pre-order, null elements passed over, until
    // visit answers false; false when visit stopped it. A control held in two places is visited at each, but its own
    // children are walked only the first time: the walk stays as long as the lists it reads, with its own stack.
    template <class Visit> static bool Descendants(const Control& top, Visit visit);

    // One number for every walk of every kind, so that no walk takes another's marks for its own.
    static uint64_t s_walks;
};

uint64_t ControlWalks::s_walks = 0;

template <class Visit> bool ControlWalks::Descendants(const Control& top, Visit visit)
{
    const uint64_t walk = ++s_walks;
    auto firstTime = [walk](const Control& control) {
        if (control.m_walkMark == walk)
            return false;
        const_cast<Control&>(control).m_walkMark = walk;
        return true;
    };
    // Each level holds its control: a visit may take it out of the tree.
    struct Level {
        QEN::StrongPtr<Control> held;
        const Control* control;
        size_t next;
    };
    std::vector<Level> stack;
    stack.push_back({ nullptr, &top, 0 });
    firstTime(top);
    while (!stack.empty()) {
        Level& level = stack.back();
        const QEN::Array<QEN::StrongPtr<Control>>& children = level.control->Children;
        if (level.next >= children.size()) {
            stack.pop_back();
            continue;
        }
        const QEN::StrongPtr<Control> child = children[level.next++];
        if (!child)
            continue;
        if (!visit(child))
            return false;
        if (!child->Children.empty() && firstTime(*child))
            stack.push_back({ child, child.Ptr(), 0 });
    }
    return true;
}

namespace {

template <class Visit> bool WalkDescendants(const Control& top, Visit visit)
{
    return ControlWalks::Descendants(top, visit);
}

String ControlName(const Control& control)
{
    return "'" + control.Name + "'";
}

} // namespace

bool IsSelfOrAncestor(const QEN::StrongPtr<Control>& control, const Control* target)
{
    return !WalkUp(control, [&](const QEN::StrongPtr<Control>& at) { return at.Ptr() != target; });
}

void RunNestedStep(const std::function<void()>& step)
{
    // Deep enough for any real window; each level is a handful of frames of the walk it serves.
    constexpr int32_t kNestedSteps = 64;
    static thread_local int32_t nesting = 0;
    static thread_local std::deque<std::function<void()>>* waiting = nullptr;
    struct Level {
        Level() { ++nesting; }
        ~Level() { --nesting; }
    };
    if (nesting >= kNestedSteps && waiting) {
        waiting->push_back(step);
        return;
    }
    if (nesting > 0) {
        Level level;
        step();
        return;
    }
    std::deque<std::function<void()>> queue;
    waiting = &queue;
    struct Done {
        ~Done() { waiting = nullptr; }
    } done;
    {
        Level level;
        step();
    }
    while (!queue.empty()) {
        std::function<void()> next = std::move(queue.front());
        queue.pop_front();
        Level level;
        next();
    }
}

bool RefuseDeepWidget(const Toolkit::gui_container& container, const Control& child, const Control& parent)
{
    if (!child.Handle || child.Handle->has_parent() || container.can_hold(child.Handle))
        return false;
    QEN::LogError("Cannot put the widget of " + ControlName(child) + " into " + ControlName(parent)
        + ": widgets nest at most " + std::to_string(Toolkit::gui_container::max_depth) + " deep.");
    return true;
}

void Control::Func__Add_Children(const QEN::StrongPtr<Control>& child)
{
    if (!child) {
        QEN::LogError(kNullChild);
        return;
    }
    if (!RefuseCycle(*child))
        AppendChild(child);
}

void Control::AppendChild(const QEN::StrongPtr<Control>& child)
{
    QEN::StrongPtr<Control> keep = child;
    if (QEN::StrongPtr<Control> old = child->Parent.lock())
        old->RemoveChild(child.Ptr());
    Children.push_back(child);
    if (!child->OwnerInstance.lock()) {
        const QEN::StrongPtr<Root::Instance> owner = OwnerInstance.lock();
        child->OwnerInstance = owner;
        WalkDescendants(*child, [&](const QEN::StrongPtr<Control>& descendant) {
            descendant->OwnerInstance = owner;
            return true;
        });
    }
    LinkChild(*child);
    if (!Enabled)
        child->Set_Enabled(false);
    if (!RefreshChildren)
        child->Set_RefreshChildren(false);
    if (!Handle || !RefreshChildren)
        return;
    if (!child->Handle && !CreateChildWidget(*child))
        return;
    if (!child->Handle)
        return;
    PlaceChildWidget(*child, true);
    if (!AsPanel(Handle))
        UpdateEnclosingPanels(Handle);
}

bool Control::RefuseCycle(const Control& child) const
{
    bool cycle = &child == this;
    // Up the parents from this control: the child must not be one of them.
    if (!cycle && child.m_namedAsParent) {
        QEN::StrongPtr<Control> self = GetThis().lock();
        cycle = !WalkUp(
            self ? self : Parent.lock(), [&](const QEN::StrongPtr<Control>& at) { return at.Ptr() != &child; });
    }
    // Down the children of the child: this control must not be one of them.
    if (!cycle && m_heldAsChild)
        cycle = !WalkDescendants(child, [&](const QEN::StrongPtr<Control>& at) { return at.Ptr() != this; });
    if (cycle)
        QEN::LogError("Cannot add " + ControlName(child) + " as a child of " + ControlName(*this)
            + ": the control would contain itself.");
    return cycle;
}

void Control::LinkChild(Control& child)
{
    child.Parent = GetThis();
    child.m_heldAsChild = true;
    m_namedAsParent = true;
}

void Control::Set_Parent(const QEN::WeakPtr<Control>& parent)
{
    QEN::StrongPtr<Control> target = parent.lock();
    // A parent at or below this control would close the chain of parents into a ring.
    bool cycle = target.Ptr() == this;
    if (!cycle && target && m_namedAsParent)
        cycle = !WalkUp(target, [&](const QEN::StrongPtr<Control>& at) { return at.Ptr() != this; });
    if (cycle) {
        QEN::LogError("Cannot make " + ControlName(*target) + " the parent of " + ControlName(*this)
            + ": the control would contain itself.");
        return;
    }
    Parent = parent;
    if (target)
        target->m_namedAsParent = true;
}

bool Control::CreateChildWidget(Control& child)
{
    // Creating a widget creates the widgets of the control's children in turn: the nesting is counted, from where
    // this control's widget sits, and stops where the toolkit would refuse to hold the widget.
    static thread_local int32_t nesting = 0;
    static thread_local int32_t base = 0;
    if (nesting == 0)
        base = Handle ? Toolkit::gui_container::depth_of(Handle) : 0;
    const int32_t depth = base + nesting + 1;
    if (depth > Toolkit::gui_container::max_depth) {
        QEN::LogError("Cannot create " + ControlName(child) + " inside " + ControlName(*this)
            + ": widgets nest at most " + std::to_string(Toolkit::gui_container::max_depth) + " deep.");
        return false;
    }
    ++nesting;
    struct Leave {
        ~Leave() { --nesting; }
    } leave;
    child.Func_Create();
    return true;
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
    Toolkit::gui_panel* panel = AsPanel(container);
    if (RefuseDeepWidget(panel ? *panel->get_holder() : *container, child, *this))
        return;
    // A panel scrolls one widget: the child's replaces the content before it.
    if (panel) {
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
    if (child && RefuseCycle(*child))
        return;
    Children.InsertAt(index, child);
    if (child)
        LinkChild(*child);
}

void Control::Func__SetAt_Children(int32_t index, const QEN::StrongPtr<Control>& child)
{
    if (child && RefuseCycle(*child))
        return;
    if (child)
        LinkChild(*child);
    if ((index >= 0 && size_t(index) < Children.size()))
        Children[size_t(index)] = child;
    else
        Children.at(index);
}

void Control::Func__SetBackAt_Children(int32_t index, const QEN::StrongPtr<Control>& child)
{
    Func__SetAt_Children(int32_t(Children.size()) - 1 - index, child);
}

void Control::Func__Insert_Children(const QEN::StrongPtr<Control>& existing, const QEN::StrongPtr<Control>& child)
{
    for (size_t i = 0; i < Children.size(); ++i) {
        if (Children[i].Ptr() == existing.Ptr()) {
            Func__InsertAt_Children(int32_t(i), child);
            return;
        }
    }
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
    QEN::StrongPtr<Root::APINode> windowType = Root::NodeOf(Window::sType);
    if (!windowType && QEN::gAPI)
        windowType = QEN::gAPI->Find("GUI.Window");
    if (!windowType)
        return {};
    QEN::WeakPtr<Control> window;
    WalkUp(control, [&](const QEN::StrongPtr<Control>& at) {
        QEN::StrongPtr<Root::APINode> type = Root::NodeOf(at->GetType());
        if (!type || !type->Func_IsA(windowType))
            return true;
        window = at;
        return false;
    });
    return window;
}

QEN::Array<QEN::StrongPtr<Control>> Control::Func_GetAllChildren() const
{
    QEN::Array<QEN::StrongPtr<Control>> result;
    WalkDescendants(*this, [&](const QEN::StrongPtr<Control>& descendant) {
        result.push_back(descendant);
        return true;
    });
    return result;
}

QEN::StrongPtr<Control> Control::Func_Find(const QEN::StrongPtr<Root::APINode>& type, const String& name, int32_t index)
{
    QEN::StrongPtr<Control> found;
    WalkDescendants(*this, [&](const QEN::StrongPtr<Control>& child) {
        QEN::StrongPtr<Root::APINode> childType = Root::NodeOf(child->GetType());
        const bool typeMatches = !type || (childType && childType->Func_IsA(type));
        if (typeMatches && (name.empty() || child->Name == name) && (index == -1 || child->Index == index)) {
            found = child;
            return false;
        }
        return true;
    });
    return found;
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
    // Each control of the subtree, this one first, in the order the children come: the widgets its children lack
    // when refreshing comes back on, then the value.
    auto apply = [refresh](Control& control) {
        if (!control.RefreshChildren && refresh && control.ChildContainer()) {
            for (const QEN::StrongPtr<Control>& child : QEN::Array<QEN::StrongPtr<Control>>(control.Children)) {
                if (!child || child->Handle)
                    continue;
                if (control.CreateChildWidget(*child) && child->Handle)
                    control.PlaceChildWidget(*child, false);
            }
            if (Toolkit::gui_container* outer = AsContainer(control.Handle->get_parent()))
                outer->layout();
        }
        control.RefreshChildren = refresh;
    };
    apply(*this);
    WalkDescendants(*this, [&](const QEN::StrongPtr<Control>& descendant) {
        apply(*descendant);
        return true;
    });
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
    QEN::StrongPtr<Control> self = GetThis().lock();
    WalkUp(self ? self : Parent.lock(), [&](const QEN::StrongPtr<Control>& ancestor) {
        if (ancestor.Ptr() == this)
            return true;
        float border = float(ancestor->Border);
        if (ancestor->Handle && ancestor->IsFrozen())
            border = float(int32_t(Unscale(ancestor->Handle->get_border())));
        if (ancestor->Handle) {
            Toolkit::gui_point position = ancestor->Handle->get_outer_position();
            ancestor->Position = Root::Vector2(Unscale(position.x), Unscale(position.y));
        }
        result.X += ancestor->Position.X + border;
        result.Y += ancestor->Position.Y + border;
        return true;
    });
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
