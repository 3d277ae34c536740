// Root::ObjectResource lifecycle: priming, muting, refreshing, starting, resetting and binding live objects.
#include "API/Root/project/Project.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/UnloadedResource.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/stylesheet/Stylesheet.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/Variant.h"
#include "Base/Assert.h"
#include "Base/CheckPointer.h"
#include "Base/InstanceMeta.h"
#include "Base/Log.h"
#include "Engine/Engine.h"

namespace Root {

namespace {

// The source location the start wait is recorded with.
constexpr const char* kStartWaitFile = "api/root/root/objectresource/method_start";
constexpr int32_t kStartWaitLine = 6;

// Every object resource is one variable of this scope: its project's application node's, or "App".
String ScopeName(const ObjectResource& resource)
{
    // The project is only held weakly. A resource whose project is gone, or whose project has no
    // application node, falls through to the shared "App" scope.
    if (QEN::StrongPtr<Project> project = resource.Project.lock()) {
        if (project->AppNode)
            return project->AppNode->Name;
    }
    return "App";
}

// Null without an engine, so each caller tests the result before use. The pointer leads into the
// scope itself: assigning through it changes what the resource's name means there.
Variant* ResourceVariable(const ObjectResource& resource)
{
    if (!QEN::gEngine)
        return nullptr;
    return &InstanceValue(QEN::gEngine->GetScope(ScopeName(resource)), resource.Get_AppNodeIdentifier());
}

// True only for a pointer value whose type is the base or derives from it. An unresolved node on
// either side gives false rather than an error.
bool PointerTypeIsA(const Variant& value, const QEN::StrongPtr<APINode>& base)
{
    QEN::StrongPtr<APINode> type = value.Get_Type();
    return value.IsPointer() && type && base && type->Func_IsA(base);
}

// Runs the action now when the condition holds, else hands both to the frame tick's wait list (the engine's, unless
// a service stands in for it).
void AddWaitCallback(std::function<bool()> condition, std::function<void()> action)
{
    // A condition that already holds runs the action before this call returns, so Func_Start and
    // Func_ResetObject may have made the live object by the time they come back.
    if (condition()) {
        action();
        return;
    }
    if (auto& add = ObjectResource::GetServices().AddWaitCallback) {
        add(kStartWaitFile, kStartWaitLine, std::move(condition), std::move(action));
        return;
    }
    // With neither a service nor an engine there is nothing to poll the condition. The action is
    // dropped after the warning, not kept for later.
    if (!QEN::gEngine) {
        QEN::LogWarning("Cannot wait for an object resource to finish loading.");
        return;
    }
    QEN::gEngine->AddWaitCallback(kStartWaitFile, kStartWaitLine, std::move(condition), std::move(action));
}

// Puts off InstantiateObject until the resource has finished loading. A resource that dies
// meanwhile also satisfies the condition, which ends the wait; the action then finds nothing to
// lock and does nothing.
void RegisterStartWait(ObjectResource& resource)
{
    // Both callbacks capture a weak pointer, so a pending wait does not keep the resource alive.
    QEN::WeakPtr<ObjectResource> weak = resource.GetThis();
    AddWaitCallback(
        [weak]() {
            QEN::StrongPtr<ObjectResource> alive = weak.lock();
            return !alive || alive->Get_Finished();
        },
        [weak]() {
            if (QEN::StrongPtr<ObjectResource> alive = weak.lock())
                alive->InstantiateObject();
        });
}

} // namespace

// One set of hooks, created on the first call and shared by all object resources. The hooks are
// optional, so code here tests one before calling it.
ObjectResource::Services& ObjectResource::GetServices()
{
    static Services services;
    return services;
}

// The handle is both input and output: a placeholder is swapped for the loaded resource of the
// same URI before converting, and the caller goes on with that one. If the lookup finds nothing,
// another class or one more placeholder, the result is empty and the handle stays as it was.
QEN::StrongPtr<ResourceFormat> ConvertObjectResourceFormat(
    const QEN::StrongPtr<APINode>& formatType, QEN::StrongPtr<ObjectResource>& resource, bool report)
{
    ObjectResource* current = QEN::CheckPointer(resource);
    if (QEN::StrongPtr<QEN::Abstract> domain = current->UnresolvedDomain.lock()) {
        QEN::StrongPtr<Resource> found
            = Resource::Func_FindURI(current->GetURI(), domain, Root::NodeOf(ObjectResource::sType));
        auto* typed = dynamic_cast<ObjectResource*>(found.Ptr());
        if (!typed || typed->UnresolvedDomain.lock())
            return {};
        resource = QEN::StaticCast<ObjectResource>(found);
    }
    return resource->Func_ConvertFormat(formatType, report);
}

// Makes sure Object is loaded by converting the resource to its internal format. Once that format
// exists a further call converts nothing, which is why Func_Start and InstantiateObject can both
// call this. The flag matters only in that case; a first prime refreshes the properties whatever
// it says.
void ObjectResource::Func_PrimeObject(bool refresh)
{
    QEN::StrongPtr<APINode> internalType = APINode::FindExisting("Root.RFInternal");
    if (internalType && Func_FindFormat(internalType)) {
        if (!Object)
            QEN::LogError("Missing object resource's object.");
        if (refresh)
            Func_RefreshProperties(Object, true);
        return;
    }
    QEN::StrongPtr<ObjectResource> self = GetThis().lock();
    // Remembered before the conversion, which may fill Object. The API update below is meant only
    // for the call that brought the object in.
    const bool hadObject = Object != nullptr;
    // A prime started while another resource imports leaves that resource's slot as it found it.
    const QEN::WeakPtr<ObjectResource> outerPriming = PrimingResource;
    PrimingResource = self;
    QEN::StrongPtr<ObjectResource> converted = self;
    if (converted)
        ConvertObjectResourceFormat(internalType, converted, true);
    // The conversion swaps the handle only for a placeholder. A different pointer here means the
    // prime ran on a placeholder, or on a resource that no longer has a shared owner.
    if (converted.Ptr() != this)
        QEN::FailAssertion("This == GetThis()");
    PrimingResource = outerPriming;
    // The class node was made while the object was still in its entry: its members, the object's named instances
    // and their events, are known only now.
    if (!hadObject && Object && API) {
        Func_UpdateAPI("App", String());
        RefreshRunningClassNode();
    }
    // A failed conversion leaves Object null, and the refresh then returns at once.
    Func_RefreshProperties(Object, true);
}

// Parks the object in MutedObject and brings it back later. Calls must alternate: muting twice
// would overwrite the parked object, and unmuting over a present Object would lose that one, hence
// the two assertions.
void ObjectResource::Func_MuteObject(bool mute)
{
    if (mute) {
        if (MutedObject)
            QEN::FailAssertion("!m_MutedObject");
        MutedObject = std::move(Object);
        Object.reset();
    } else {
        if (Object)
            QEN::FailAssertion("!m_Object");
        Object = std::move(MutedObject);
        MutedObject.reset();
    }
}

namespace {

// The default stylesheet for refreshing the resource's instances: the editor's outside a running project.
QEN::StrongPtr<Resource> DefaultStylesheetFor(ObjectResource& resource)
{
    const auto& provide = ObjectResource::GetServices().DefaultStylesheet;
    if (!provide)
        return {};
    const bool running = SystemInfo::Get_AppProject().lock() != nullptr;
    // The class node is asked for only while a project runs, since the test stops at !running.
    // During a run a resource of the "Editor" plugin still passes true, and one of another plugin
    // passes false.
    return provide(!running || resource.Get_ClassNode()->Get_PluginIdentifier() == "Editor");
}

// A placeholder is looked up again and takes its place; a loaded stylesheet is converted to its parsed form.
bool StylesheetFinished(QEN::StrongPtr<Resource>& stylesheet)
{
    // No stylesheet counts as finished, so a resource without one is not held up.
    if (!stylesheet)
        return true;
    // Looked up first: a placeholder made while the project file was read has no formats of its own.
    if (QEN::StrongPtr<QEN::Abstract> domain = stylesheet->UnresolvedDomain.lock()) {
        QEN::StrongPtr<Resource> found
            = Resource::Func_FindURI(stylesheet->GetURI(), domain, Root::NodeOf(Root::Stylesheet::sType));
        if (found)
            stylesheet = found;
    }
    // Without formats there is nothing to convert or wait for. A placeholder whose lookup failed
    // can end here too.
    if (stylesheet->Formats.empty())
        return true;
    if (!stylesheet->Is_Placeholder()) {
        if (QEN::StrongPtr<APINode> parsed = APINode::FindExisting("Root.RFStylesheet"))
            stylesheet->Func_ConvertFormat(parsed, true);
    }
    return stylesheet->Get_Finished();
}

} // namespace

// Meant to be polled: each call pushes the loading on and reports whether both stylesheets are
// ready. The own stylesheet is looked up and converted only once the default one has finished,
// because && stops at the first false.
bool ObjectResource::StylesheetsFinished()
{
    QEN::StrongPtr<Resource> fallback = DefaultStylesheetFor(*this);
    QEN::StrongPtr<Resource> own = Stylesheet.lock();
    const bool finished = StylesheetFinished(fallback) && StylesheetFinished(own);
    // Stores the resource that took a placeholder's place, even if it is still loading. An empty
    // handle or another class leaves the member alone.
    if (dynamic_cast<Root::Stylesheet*>(own.Ptr()))
        Stylesheet = QEN::StaticCast<Root::Stylesheet>(own);
    return finished;
}

// Walks all instances of the object and applies the default stylesheet, then the own one, then the
// meta entries to each before moving on. A null object is accepted and does nothing.
void ObjectResource::Func_RefreshProperties(const ObjectHandle& object, bool applyStylesheets)
{
    if (!object)
        return;
    const bool running = SystemInfo::Get_AppProject().lock() != nullptr;
    const Services& services = GetServices();
    QEN::StrongPtr<Resource> defaultStylesheet = DefaultStylesheetFor(*this);
    // An ApplyStylesheet service replaces the built-in way completely. Without it, a resource that
    // is not a Root::Stylesheet is skipped silently.
    auto apply = [&](const QEN::StrongPtr<Resource>& stylesheet, const InstanceHandle& x) {
        if (services.ApplyStylesheet)
            services.ApplyStylesheet(stylesheet, x);
        else if (auto* typed = dynamic_cast<Root::Stylesheet*>(stylesheet.Ptr()))
            typed->Func_Apply(x);
    };
    for (InstanceHandle x = Func_GetNextInstance(object, nullptr); x; x = Func_GetNextInstance(object, x)) {
        if (applyStylesheets) {
            if (defaultStylesheet)
                apply(defaultStylesheet, x);
            // The resource's own stylesheet comes last, so its declarations win.
            if (QEN::StrongPtr<Root::Stylesheet> own = Stylesheet.lock())
                apply(own, x);
        }
        // Evaluated after the stylesheets, so the entries meet properties that are already styled.
        // Outside a running project they are left unevaluated.
        if (x->mMeta && running && services.EvaluateMetaEntries)
            services.EvaluateMetaEntries(x);
    }
}

// Primes first, so that loading is under way when the wait first tests its condition.
void ObjectResource::Func_Start()
{
    Func_PrimeObject(false);
    RegisterStartWait(*this);
}

void ObjectResource::Func_ResetObject()
{
    if (Variant* variable = ResourceVariable(*this)) {
        QEN::StrongPtr<APINode> type = Root::NodeOf(GetType(false));
        QEN::StrongPtr<APINode> sprite = APINode::FindExisting("Game.Sprite");
        // If either node is unknown the test fails and the placeholder branch is taken.
        if (type && sprite && type->Func_IsEither({ sprite })) {
            if (type->Func_IsA(Root::NodeOf(UnloadedResource::sType)))
                QEN::FailAssertion("!GetType()->Func_IsA(Root::UnloadedResource::sType)");
            *variable = Variant::VariantFromStrongPtr(GetThis().lock());
        } else {
            // The placeholder refers back to this resource. InstantiateObject and BindObject
            // recognise its type as a value they may replace.
            QEN::StrongPtr<UnloadedResource> placeholder = UnloadedResource::Func__New();
            placeholder->Resource = GetThis();
            *variable = Variant::VariantFromPointer(placeholder, Root::NodeOf(UnloadedResource::sType));
        }
    }
    Func_PrimeObject(false);
    RegisterStartWait(*this);
}

// Turns the primed object into a live one: clone it, set the owners, bind it to the scope, finish.
// Object itself stays behind as the template for later clones.
void ObjectResource::InstantiateObject()
{
    // The wait may hold the last reference to this resource only through the caller's weak pointer.
    QEN::StrongPtr<ObjectResource> self = GetThis().lock();
    Func_PrimeObject(false);
    // Loading failed or the object is muted. Func_Finish is not reached in that case.
    if (!Object)
        return;
    if (Variant* variable = ResourceVariable(*this); variable && !variable->IsEmpty()) {
        // A pointer of the resource's own class means a live object is already in place, so a
        // second wait does not create another.
        if (variable->IsPointer() && variable->Get_Type() == Get_ClassNode())
            return;
        // Only a placeholder may be replaced. Another value under this name belongs to something
        // else and is kept, at the cost of this resource having no live object.
        if (!PointerTypeIsA(*variable, Root::NodeOf(UnloadedResource::sType))) {
            QEN::LogWarning("Object resource variable name conflict: " + GetURI());
            return;
        }
    }
    ObjectHandle clone = Object->AbstractClone();
    if (clone) {
        QEN::WeakPtr<Instance> owner;
        // If the clone's root is not an Instance, owner stays empty and the loop clears
        // OwnerInstance on the instances it visits.
        if (dynamic_cast<Instance*>(clone.Ptr()))
            owner = QEN::StaticCast<Instance>(clone);
        for (InstanceHandle x = Func_GetNextInstance(clone, nullptr); x; x = Func_GetNextInstance(clone, x))
            x->OwnerInstance = owner;
        BindObject(clone);
    }
    // Also reached with a null handle when cloning failed; only the binding is skipped then.
    Func_Finish(clone);
}

// Ties an object to this resource and publishes its named instances. The object must not be null.
// Binding the same object again is allowed and only refreshes the named instances.
void ObjectResource::BindObject(const ObjectHandle& object)
{
    QEN::Abstract* target = QEN::CheckPointer(object);
    QEN::StrongPtr<APINode> classNode = Get_ClassNode();
    const bool newBinding = !target->mMeta || !target->mMeta->mObjectResource;
    if (newBinding) {
        // Replaces meta data that has no resource yet. Setting mObjectResource below is what makes
        // a later call treat the object as bound.
        target->mMeta = std::make_unique<QEN::InstanceMeta>();
        target->mMeta->InitializeMembers(object, classNode);
        target->mMeta->SetOverrideType(classNode);
        target->mMeta->mObjectResource = GetThis().lock();
    } else {
        if (target->mMeta->GetOverrideType().lock() != classNode)
            QEN::FailAssertion("Object->mMeta->GetOverrideType() == classNode");
        if (target->mMeta->mObjectResource.Ptr() != this)
            QEN::FailAssertion("Object->mMeta->mObjectResource == GetThis()");
    }
    for (InstanceHandle x = Func_GetNextInstance(object, nullptr); x; x = Func_GetNextInstance(object, x)) {
        // The entries are weak, so the object's meta data does not keep the object's own instances
        // alive. Unnamed instances get no entry.
        if (!x->Name.empty())
            InstanceValue(*target->mMeta, x->Name).Set_Weak(x);
    }
    if (!newBinding)
        return;
    Variant* variable = ResourceVariable(*this);
    if (!variable)
        return;
    if (PointerTypeIsA(*variable, Root::NodeOf(UnloadedResource::sType)))
        *variable = Variant::VariantFromStrongPtr(object);
    // The engine pointer needs no test here, because ResourceVariable returns a variable only when
    // there is an engine.
    if (!Project.lock())
        QEN::gEngine->DefineVariable(Get_AppNodeIdentifier(), true, *variable, true);
}

} // namespace Root
