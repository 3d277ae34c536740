// Window resources: the control tree as instances, finishing a started copy, the default window of a new resource,
// placement of added controls and the second start step for the content's visual clone.
#include "API/GUI/WindowResource.h"

#include "API/GUI/Config.h"
#include "API/GUI/Container.h"
#include "API/GUI/Window.h"
#include "API/Root/project/Project.h"
#include "API/Root/resources/RFInternal.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Engine/Engine.h"

namespace GUI {

namespace {

// Presents a window and its nested controls as the instances of a resource, and prepares started
// copies of that window. The tree methods go through AsControl or a dynamic cast, so an object
// that is no control yields null or an empty list. Func_Finish ties a started copy to its resource
// and engine, hides it, and shows it later only if the project's configuration names this resource
// as the starting window. AddInstance and StartInstance call the base class first and then do the
// part that concerns controls. StartInstance also swaps the member Object for a while, so the base
// method can run on a second object.
QEN::StrongPtr<Control> AsControl(const QEN::StrongPtr<QEN::Abstract>& object)
{
    if (!dynamic_cast<Control*>(object.Ptr()))
        return nullptr;
    return QEN::StaticCast<Control>(object);
}

// True while a live window resource of the project has not finished loading.
bool AnyWindowResourceLoading()
{
    QEN::StrongPtr<Root::APINode> windowResourceType = Root::NodeOf(WindowResource::sType);
    // The loop runs over a temporary array, so a change to the resource list during the look-ups
    // does not disturb it.
    for (const QEN::WeakPtr<Root::Resource>& handle :
        QEN::Array<QEN::WeakPtr<Root::Resource>>(Root::SystemInfo::Resources)) {
        QEN::StrongPtr<Root::Resource> resource = handle.lock();
        QEN::StrongPtr<Root::APINode> type = Root::NodeOf(QEN::CheckPointer(resource)->GetType(false));
        // Both conditions count: an unfinished resource of another type does not hold back the
        // starting window.
        if (QEN::CheckPointer(type)->Func_IsA(windowResourceType) && !resource->Get_Finished())
            return true;
    }
    return false;
}

} // namespace

QEN::StrongPtr<WindowResource> WindowResource::Func__New()
{
    QEN::StrongPtr<WindowResource> resource = QEN::NewPtr<WindowResource>();
    resource->Constructor();
    resource->PostInit();
    return resource;
}

QEN::StrongPtr<QEN::Abstract> WindowResource::Func_FindURI(
    const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain, const QEN::StrongPtr<Root::APINode>& type)
{
    return Root::Resource::Func_FindURI(uri, domain, type);
}

// ---- The instance tree ----

WindowResource::InstanceHandle WindowResource::Func_GetNextInstance(
    const ObjectHandle& root, const InstanceHandle& current)
{
    if (!root) {
        QEN::LogError("No window specified.");
        return nullptr;
    }
    // A null current starts the walk, and the root itself is the first instance returned.
    if (!current)
        return AsControl(root);
    // Controls nest as deep as a script makes them: only the lists' own length bounds the walk.
    return m_walk.Next(AsControl(root), dynamic_cast<Control*>(current.Ptr()), size_t(-1));
}

WindowResource::InstanceHandle WindowResource::Func_GetInstanceParent(
    const ObjectHandle&, const InstanceHandle& instance)
{
    // The resource's own window is the top of the tree, so its Parent is not consulted even if it
    // has one.
    if (Object && instance.Ptr() == Object.Ptr())
        return nullptr;
    auto* control = dynamic_cast<Control*>(QEN::CheckPointer(instance));
    return control ? control->Parent.lock() : nullptr;
}

WindowResource::InstanceArray WindowResource::Func_GetInstanceChildren(
    const ObjectHandle&, const InstanceHandle& instance)
{
    InstanceArray children;
    if (auto* control = dynamic_cast<Control*>(QEN::CheckPointer(instance))) {
        for (const QEN::StrongPtr<Control>& child : control->Children)
            children.push_back(child);
    }
    return children;
}

// ---- Finishing a started copy ----

void WindowResource::Func_Finish(const ObjectHandle& object)
{
    Root::ObjectResource::Func_Finish(object);
    // The static cast is made only once the dynamic cast has succeeded; any other object becomes a
    // null handle, which CheckPointer then receives.
    QEN::StrongPtr<Window> window
        = dynamic_cast<Window*>(object.Ptr()) ? QEN::StaticCast<Window>(object) : QEN::StrongPtr<Window>();
    QEN::CheckPointer(window);
    // These links and the hiding come before the starting window check, because the action below
    // may show the window within this same call.
    window->Resource = QEN::StaticCast<WindowResource>(GetThis().lock());
    window->ScriptEngine = QEN::gEngine;
    window->Set_Visible(false);
    QEN::StrongPtr<Root::Project> project = Root::SystemInfo::Get_AppProject().lock();
    QEN::StrongPtr<Root::Config> config
        = QEN::CheckPointer(project)->Func_GetPluginConfig(Root::NodeOf(Config::sType), true);
    const auto* gui = dynamic_cast<const Config*>(QEN::CheckPointer(config));
    // Every other window resource stops here and leaves its window hidden.
    if (!gui || gui->StartingWindow.lock().Ptr() != this)
        return;
    // The callbacks hold the window weakly, so waiting does not keep it alive. If it goes away,
    // the condition turns true, which ends the wait, and the action finds nothing to show.
    QEN::WeakPtr<Window> weak = window;
    auto condition = [weak] { return !weak.lock() || !AnyWindowResourceLoading(); };
    auto action = [weak] {
        if (QEN::StrongPtr<Window> shown = weak.lock())
            shown->Func_Show(nullptr, false);
    };
    // With nothing left to load the window is shown at once. Otherwise the engine gets both
    // callbacks; without an engine the window stays hidden.
    if (condition())
        action();
    else if (QEN::gEngine)
        QEN::gEngine->AddWaitCallback(kFinishSource, kFinishLine, condition, action);
}

// ---- A new resource, added controls and starting ----

void WindowResource::CreateDefaultObject()
{
    QEN::StrongPtr<Window> window = Window::Func__New();
    if (window->Name != Name)
        window->Name = Name;
    window->Set_Size(Root::Vector2(350, 216));
    QEN::StrongPtr<Container> container = Container::Func__New();
    // The same alignment value that AddInstance gives to a newly named control.
    container->Set_Alignment(Control::Enum_ControlAlignment(3));
    window->Func__Add_Children(container);
    AddFormat(Root::RFInternal::Func__New());
    Set_Type(Root::NodeOf(Window::sType));
    Set_Object(window);
    AutoLoad = true;
}

bool WindowResource::AddInstance(const ObjectHandle& parent, const InstanceHandle& instance, bool rename)
{
    if (!Root::ObjectResource::AddInstance(parent, instance, rename))
        return false;
    QEN::StrongPtr<Control> child = AsControl(instance);
    QEN::StrongPtr<Control> target = AsControl(parent);
    // The base class has already accepted the instance, so the result stays true although there is
    // nothing to attach.
    if (!child || !target)
        return true;
    if (rename) {
        // The size first: a control given a size loses its expand bits, and the new control is to keep both.
        auto* container = dynamic_cast<Container*>(target.Ptr());
        if (container && container->ContainerStyle == Container::Enum_Style::E_Fixed)
            child->Set_Size(Root::Vector2(32, 32));
        child->Set_Alignment(Control::Enum_ControlAlignment(3));
    } else {
        // A control added without renaming keeps its size and alignment and is shifted by 16 on
        // both axes: one at (10, 20) ends at (26, 36).
        const Root::Vector2 position = child->Get_Position();
        child->Set_Position(Root::Vector2(position.X + 16, position.Y + 16));
    }
    target->Func__Add_Children(child);
    return true;
}

void WindowResource::StartInstance(const QEN::StrongPtr<Root::Resource>& resource, bool clear)
{
    Root::ObjectResource::StartInstance(resource, clear);
    QEN::StrongPtr<Control> window = AsControl(Object);
    // A template without content, or whose content has no visual clone, has no second start step.
    if (!window || window->Children.empty() || !window->Children.front())
        return;
    // Only the first child is looked at; further children get no second start step.
    QEN::StrongPtr<Control> visual = window->Children.front()->CloneVisual.lock();
    if (!visual)
        return;
    Func_RemoveOverrides(visual);
    Func_RefreshProperties(visual, true);
    // The base method takes no object argument, so the visual clone is put in Object for the
    // second call. The saved handle keeps the window alive meanwhile, and putting it back is what
    // leaves the resource owning its window and not the clone.
    ObjectHandle saved = Object;
    Object = visual;
    Root::ObjectResource::StartInstance(resource, clear);
    Object = saved;
}

void WindowResource::Func_UpdateAPI(const String& plugin, const String& description)
{
    auto* window = dynamic_cast<Window*>(Object.Ptr());
    // Taken over before the base call, so that the base method already finds the window's node. A
    // window without one leaves the resource's API as it was.
    if (window && window->API)
        API = window->API;
    Root::ObjectResource::Func_UpdateAPI(plugin, description);
}

// ---- Copies and the stored form ----

void WindowResource::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    Root::ObjectResource::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> WindowResource::AbstractClone() const
{
    QEN::StrongPtr<WindowResource> copy = QEN::NewPtr<WindowResource>(*this);
    copy->MutedObject.reset();
    // The copy constructor has copied the Object handle along with the other members; this
    // replaces it with a clone, so the two resources do not share one window. An empty resource
    // gives an empty copy.
    copy->Object = Object ? Object->AbstractClone() : nullptr;
    copy->CloneFrom(*this);
    copy->PostInit();
    return copy;
}

} // namespace GUI
