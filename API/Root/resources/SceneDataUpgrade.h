// Brings scene data stored by older versions up to date when an object resource's internal form is read.
// The game module instantiates it with its scene and object classes and installs it in the internal format.
#pragma once

#include "API/Root/tree/APINode.h"
#include "Base/Array.h"

#include <cstdint>

namespace Root {

// Versions of the stored scene data at which each step stopped being needed.
inline constexpr int32_t kSceneVersionCameraClearing = 100000;
inline constexpr int32_t kSceneVersionObjectPhysics = 100001;
inline constexpr int32_t kSceneVersionCurrent = 1001003;

namespace detail {

// Physics off for the object and the objects below it; kept for the kinds in keep. Objects of a type that is
// gone or was never found are skipped with everything below them.
template <class Object>
void DisableStoredPhysics(Object& object, const QEN::Array<QEN::StrongPtr<APINode>>& keep, int32_t depth)
{
    QEN::StrongPtr<APINode> type = NodeOf(object.GetType(false));
    if (!type || type->Is(Enum_APINodeType::E_unresolved) || depth > 4096)
        return;
    if (!type->Func_IsEither(keep))
        object.Set_PhysicsType({});
    for (const auto& child : object.Get_Children()) {
        if (child)
            DisableStoredPhysics(*child, keep, depth + 1);
    }
}

} // namespace detail

// keep: the object kinds whose physics stays as stored (tile patches, actors, holograms).
template <class Scene> void UpgradeSceneData(Scene& scene, const QEN::Array<QEN::StrongPtr<APINode>>& keep)
{
    const int32_t version = scene.InternalVersion;
    if (version < kSceneVersionCameraClearing && scene.DefaultCamera
        && scene.DefaultCamera->BackgroundColor.Alpha != 0.0f)
        scene.DefaultCamera->Clearing = {};
    if (version < kSceneVersionObjectPhysics)
        detail::DisableStoredPhysics(scene, keep, 0);
    // The camera's own member, without its setter: it has no physics body to tell.
    if (version < kSceneVersionCurrent && scene.DefaultCamera)
        scene.DefaultCamera->PhysicsType = {};
    scene.InternalVersion = kSceneVersionCurrent;
}

} // namespace Root
