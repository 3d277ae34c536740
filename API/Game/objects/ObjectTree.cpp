// The object tree: adding, inserting and removing children, and what moving a subtree between scenes does to the
// scenes' physics objects, queues and collision bookkeeping.
#include "API/Game/objects/Object.h"

#include "API/Game/objects/ObjectTreeInternal.h"

#include "API/Game/objects/GameEvents.h"
#include "API/Game/physics/Physics.h"
#include "API/Game/scene/Scene.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Game {

namespace {

// The child's descendants, depth first, then the child itself, as they are when it is made. A leaf, as most children
// added and removed are, is its own list: no array is made for it.
class Subtree {
public:
    explicit Subtree(const QEN::StrongPtr<Object>& child)
        : m_child(child)
    {
        if (!child->Children.empty()) {
            m_list = child->Func_GetAllChildren();
            m_list.push_back(child);
        }
    }
    const QEN::StrongPtr<Object>* begin() const { return m_list.empty() ? &m_child : m_list.data(); }
    const QEN::StrongPtr<Object>* end() const { return m_list.empty() ? &m_child + 1 : m_list.data() + m_list.size(); }

private:
    QEN::StrongPtr<Object> m_child;
    QEN::Array<QEN::StrongPtr<Object>> m_list;
};

// Takes a subtree out of a scene's physics: directly, or through the scene's queues while the back-end steps.
void UnregisterSubtree(Scene& scene, const Subtree& list)
{
    QEN::StrongPtr<Physics> physics = scene.Physics;
    if (physics->Func_IsLocked()) {
        for (const QEN::StrongPtr<Object>& object : list) {
            auto& queued = scene.PhysicsQueuedRegisters;
            auto found = std::find_if(queued.begin(), queued.end(),
                [&](const QEN::WeakPtr<Object>& entry) { return entry.lock() == object; });
            if (found != queued.end())
                queued.erase(found);
            scene.PhysicsQueuedUnregisters.push_back(object->PhysicsBody);
            object->PhysicsBody = 0;
        }
        return;
    }
    for (const QEN::StrongPtr<Object>& object : list)
        physics->Func_UnregisterObject(object);
}

} // namespace

// ---- Bounds of the tree ----

bool TreeLevel::ReportTooDeep()
{
    static bool s_reported = false;
    if (!s_reported) {
        s_reported = true;
        QEN::LogError("Object tree deeper than 1024 levels: walks go no further down it.");
    }
    return true;
}

namespace {

// The objects from the start up to its topmost ancestor (at most one more than the limit), and whether the target is
// one of them.
struct ChainScan {
    int32_t levels = 0;
    bool meets = false;
};

ChainScan ScanParentChain(const Object* start, const Object* target)
{
    ChainScan scan;
    for (const Object* up = start; up; up = up->Parent.PtrIfAlive()) {
        if (up == target) {
            scan.meets = true;
            return scan;
        }
        if (++scan.levels > kMaxTreeLevels)
            break;
    }
    return scan;
}

// The levels of the subtree (1 for a leaf; beyond the limit it is not looked into), and whether the target is in it.
// Each object is visited once: an array may list an object another one lists too.
struct SubtreeScan {
    int32_t height = 0;
    bool meets = false;
};

SubtreeScan ScanSubtree(const Object& root, const Object* target)
{
    SubtreeScan scan;
    if (&root == target) {
        scan.meets = true;
        return scan;
    }
    scan.height = 1;
    if (root.Children.empty())
        return scan;
    std::vector<std::pair<const Object*, int32_t>> pending { { &root, 1 } };
    std::unordered_set<const Object*> seen { &root };
    while (!pending.empty()) {
        const auto [object, level] = pending.back();
        pending.pop_back();
        scan.height = std::max(scan.height, level);
        if (level > kMaxTreeLevels)
            continue;
        for (const QEN::StrongPtr<Object>& child : object->Children) {
            if (!child || !seen.insert(child.Ptr()).second)
                continue;
            if (child.Ptr() == target) {
                scan.meets = true;
                return scan;
            }
            pending.emplace_back(child.Ptr(), level + 1);
        }
    }
    return scan;
}

} // namespace

const char* RefusedAttachment(const Object& parent, const Object& child)
{
    const ChainScan above = ScanParentChain(&parent, &child);
    if (above.meets)
        return kOwnSubtreeText;
    const SubtreeScan below = ScanSubtree(child, &parent);
    if (below.meets)
        return kOwnSubtreeText;
    if (above.levels + below.height > kMaxTreeLevels)
        return kTreeTooDeepText;
    return nullptr;
}

bool InSubtree(const Object& root, const Object* object)
{
    return ScanSubtree(root, object).meets;
}

bool InParentChain(const Object* start, const Object* object)
{
    return ScanParentChain(start, object).meets;
}

bool Object::HasInSubtree(const Object* object) const
{
    return InSubtree(*this, object);
}

void Object::Func__Add_Children(QEN::StrongPtr<Object> child)
{
    Func__InsertAt_Children(int32_t(Children.Size()), std::move(child));
}

void Object::Func__InsertAt_Children(int32_t index, QEN::StrongPtr<Object> child)
{
    if (!child) {
        QEN::LogError("Cannot add a null object to a scene.");
        return;
    }
    // A regular list holds the child only when its Parent is this object.
    const bool mayHold = m_childrenShape.irregular || child->Parent.PtrIfAlive() == this;
    if (mayHold && std::find(Children.begin(), Children.end(), child) != Children.end()) {
        QEN::LogError("Object is already a child of this object.");
        return;
    }
    // A tree with a cycle would never end a walk, and one too deep would end it only by its bound.
    if (const char* refused = RefusedAttachment(*this, *child)) {
        QEN::LogError(refused);
        return;
    }
    if (uint32_t(index) > Children.Size()) {
        QEN::ReportBadArrayIndex(
            QEN::ArrayOperation::Insert, QEN::GetTypeName<QEN::StrongPtr<Object>>(), index, Children.Size());
        return;
    }
    Children.InsertAt(index, child);
    AttachChild(child);
}

void Object::Func__Insert_Children(QEN::StrongPtr<Object> before, QEN::StrongPtr<Object> child)
{
    auto found = std::find(Children.begin(), Children.end(), before);
    Func__InsertAt_Children(int32_t(found - Children.begin()), std::move(child));
}

void Object::AttachChild(const QEN::StrongPtr<Object>& child)
{
    QEN::StrongPtr<Scene> oldScene = child->Get_Scene().lock();
    const Subtree list(child);
    if (!child->OwnerInstance.lock())
        for (const QEN::StrongPtr<Object>& object : list)
            object->OwnerInstance = OwnerInstance;
    QEN::StrongPtr<Object> oldParent = child->Parent.lock();
    child->Parent = GetThis();
    QEN::StrongPtr<Scene> newScene = child->Get_Scene().lock();

    if (oldScene && oldScene != newScene && oldScene->Physics)
        UnregisterSubtree(*oldScene, list);
    if (!(oldScene && oldScene == newScene))
        child->ClearEffectInstances();
    if (oldParent && oldParent.Ptr() != this) {
        auto& siblings = oldParent->Children;
        auto found = std::find(siblings.begin(), siblings.end(), child);
        if (found != siblings.end())
            siblings.erase(found);
    }
    if (newScene && newScene != oldScene && newScene->Physics) {
        QEN::StrongPtr<Physics> physics = newScene->Physics;
        if (!physics->Func_IsLocked()) {
            for (const QEN::StrongPtr<Object>& object : list)
                physics->Func_RegisterObject(object);
        } else {
            for (const QEN::StrongPtr<Object>& object : list)
                newScene->PhysicsQueuedRegisters.push_back(object);
        }
    }
    const Root::Enum_SystemState state = Root::SystemInfo::State;
    const bool running = state == Root::Enum_SystemState::E_Running || state == Root::Enum_SystemState::E_Hybrid;
    // A scene its resource has started raises Created on each of its objects once the application has started, those
    // added in the meantime (by its Opened handler) among them: raising it here as well would create them twice.
    const bool createdLater = newScene && !newScene->Finished && newScene->Resource.lock();
    if (running && newScene && !newScene->Frozen && !createdLater)
        child->RaiseEvent(4);
}

void Object::Func__RemoveAt_Children(int32_t index)
{
    if (uint32_t(index) >= Children.Size()) {
        QEN::ReportBadArrayIndex(
            QEN::ArrayOperation::Remove, QEN::GetTypeName<QEN::StrongPtr<Object>>(), index, Children.Size());
        return;
    }
    QEN::StrongPtr<Object> child = Children[uint32_t(index)];
    if (child) {
        if (QEN::StrongPtr<Scene> scene = child->Get_Scene().lock()) {
            const Subtree list(child);
            for (const QEN::StrongPtr<Object>& object : list)
                object->ForgetDrawMemos();
            if (scene->Physics) {
                UnregisterSubtree(*scene, list);
                for (const QEN::StrongPtr<Object>& object : list) {
                    for (const QEN::WeakPtr<Object>& entry :
                        QEN::Array<QEN::WeakPtr<Object>>(object->CollisionObjects)) {
                        QEN::StrongPtr<Object> other = entry.lock();
                        if (!other)
                            continue;
                        auto& touching = other->CollisionObjects;
                        auto found = std::find_if(touching.begin(), touching.end(),
                            [&](const QEN::WeakPtr<Object>& back) { return back.lock() == object; });
                        if (found != touching.end())
                            touching.erase(found);
                    }
                    object->CollisionObjects.clear();
                }
            }
        }
        child->ClearEffectInstances();
        child->Parent.reset();
    }
    // The index may have moved if the detach changed the array. Scripts drop their oldest children most: the few
    // in front of one move rather than the many behind it.
    if (uint32_t(index) < Children.Size() && Children[uint32_t(index)] == child)
        Children.RemoveAtShorterSide(index);
}

void Object::Func__Remove_Children(QEN::StrongPtr<Object> child)
{
    if (!m_childrenShape.irregular) {
        // Listed once at most, and only when its Parent is this object: looked for from both ends at once, as scripts
        // drop their oldest or newest children most.
        const Object* target = child.Ptr();
        if (!target || target->Parent.PtrIfAlive() != this)
            return;
        const QEN::StrongPtr<Object>* entries = Children.data();
        for (int32_t low = 0, high = int32_t(Children.Size()) - 1; low <= high; ++low, --high) {
            if (entries[low].Ptr() == target)
                return Func__RemoveAt_Children(low);
            if (entries[high].Ptr() == target)
                return Func__RemoveAt_Children(high);
        }
        return;
    }
    // Every copy goes, from the back. The scan between two removals compares plain pointers: a script that empties
    // a large scene one child at a time would otherwise pay a checked read per child and per removal.
    const Object* target = child.Ptr();
    for (int32_t i = int32_t(Children.Size()) - 1; i >= 0; --i) {
        i = std::min(i, int32_t(Children.Size()) - 1);
        const QEN::StrongPtr<Object>* entries = Children.data();
        while (i >= 0 && entries[i].Ptr() != target)
            --i;
        if (i < 0)
            return;
        Func__RemoveAt_Children(i);
    }
}

void Object::Func__SetAt_Children(int32_t index, QEN::StrongPtr<Object> child)
{
    Func__RemoveAt_Children(index);
    Func__InsertAt_Children(index, std::move(child));
}

void Object::Func__SetBackAt_Children(int32_t index, QEN::StrongPtr<Object> child)
{
    Func__SetAt_Children(int32_t(Children.Size()) - 1 - index, std::move(child));
}

void Object::Func__Clear_Children()
{
    for (int32_t i = int32_t(Children.Size()) - 1; i >= 0; --i)
        Func__RemoveAt_Children(i);
}

// A whole assignment (a script's "Children = {...}") is checked before anything changes: a null element, or one that
// would close a cycle or make the tree too deep, refuses it, and the caller sees the refusal as an error of the
// assignment.
void Object::Set_Children(const QEN::Array<QEN::StrongPtr<Object>>& children)
{
    const QEN::Array<QEN::StrongPtr<Object>> copy = children;
    for (const QEN::StrongPtr<Object>& child : copy) {
        if (!child)
            throw std::invalid_argument("Game.Object.Children: Unexpected null pointer of type: Game.Object");
        if (const char* refused = RefusedAttachment(*this, *child))
            throw std::invalid_argument(String("Game.Object.Children: ") + refused);
    }
    Children = copy;
    // The former lists of the objects it takes still hold them.
    for (const QEN::StrongPtr<Object>& child : Children) {
        if (Object* former = child->Parent.PtrIfAlive(); former != this)
            MarkChildrenIrregular(former);
        child->Parent = GetThis();
    }
    SettleChildrenShape();
}

void Object::SettleChildrenShape()
{
    std::unordered_set<const Object*> listed;
    listed.reserve(Children.size());
    for (const QEN::StrongPtr<Object>& child : Children) {
        if (!child || child->Parent.PtrIfAlive() != this || !listed.insert(child.Ptr()).second) {
            m_childrenShape.irregular = true;
            return;
        }
    }
    m_childrenShape.irregular = false;
}

// The Parent link alone changes; the walks up a tree follow it, so it may close no cycle either.
void Object::Set_Parent(const QEN::WeakPtr<Object>& parent)
{
    QEN::StrongPtr<Object> object = parent.lock();
    if (object) {
        if (const char* refused = RefusedAttachment(*object, *this))
            throw std::invalid_argument(String("Game.Object.Parent: ") + refused);
    }
    if (Object* former = Parent.PtrIfAlive(); former != object.Ptr())
        MarkChildrenIrregular(former);
    Parent = parent;
}

namespace {

// The physics step lists a scene's objects every frame: one list for the whole tree, no list per object. Depth first,
// each object before its children, with a stack of the places reached in each array instead of a call per level.
void AppendAllChildren(
    const Object& object, const QEN::StrongPtr<Root::APINode>& type, QEN::Array<QEN::StrongPtr<Object>>& result)
{
    if (object.Children.empty())
        return;
    std::vector<std::pair<const Object*, size_t>> places { { &object, 0 } };
    // An object that two arrays list (or one lists twice) is listed at each place, its own children the first time
    // only: lists that share objects level after level would otherwise double the walk at every level.
    std::unordered_set<const Object*> entered { &object };
    while (!places.empty()) {
        auto& [parent, next] = places.back();
        if (next >= parent->Children.size()) {
            places.pop_back();
            continue;
        }
        const QEN::StrongPtr<Object>& child = parent->Children[next++];
        if (!child)
            continue;
        if (type) {
            QEN::StrongPtr<Root::APINode> childType = Root::NodeOf(child->GetType(false));
            if (!childType || !childType->Func_IsA(type))
                continue;
        }
        result.push_back(child);
        if (child->Children.empty() || !entered.insert(child.Ptr()).second)
            continue;
        if (places.size() < size_t(kMaxTreeLevels))
            places.emplace_back(child.Ptr(), 0);
        else
            TreeLevel::ReportTooDeep();
    }
}

} // namespace

QEN::Array<QEN::StrongPtr<Object>> Object::Func_GetAllChildren(QEN::StrongPtr<Root::APINode> type)
{
    QEN::Array<QEN::StrongPtr<Object>> result;
    AppendAllChildren(*this, type, result);
    return result;
}

bool Object::RaiseEvent(int index)
{
    // Without a handler and without a script class (whose overrides could handle it) nothing handles the event: the
    // tick asks this of every object on every frame.
    const QEN::StrongPtr<Root::Script>& handler = EventHolder(index);
    if (!handler && !mMeta)
        return false;
    static QEN::WeakPtr<Root::APINode> nodes[kEventCount];
    QEN::StrongPtr<Root::APINode> node = nodes[index].lock();
    if (!node && QEN::gAPI) {
        node = QEN::gAPI->Find(String("Game.Object.") + kEventNames[index]);
        nodes[index] = node;
    }
    return DispatchEvent(*this, node, handler, nullptr, nullptr, true, true);
}

} // namespace Game
