// The scenes a view shows through its layered lists: each such scene lists the view among its focused views, raising
// Opened when the view is its first and Closed when its last view leaves.
#include "API/Game/objects/GameEvents.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/view/View.h"
#include "Engine/ApiBuilder.h"

#include <unordered_set>

namespace Game {

namespace {

QEN::StrongPtr<Root::APINode> SceneEventNode(QEN::WeakPtr<Root::APINode>& cache, const char* uri)
{
    QEN::StrongPtr<Root::APINode> node = cache.lock();
    if (!node && QEN::gAPI) {
        node = QEN::gAPI->Find(uri);
        cache = node;
    }
    return node;
}

} // namespace

void RaiseSceneEvent(Scene& scene, bool opened)
{
    static QEN::WeakPtr<Root::APINode> openedNode, closedNode;
    QEN::StrongPtr<Root::APINode> node
        = opened ? SceneEventNode(openedNode, "Game.Scene.Opened") : SceneEventNode(closedNode, "Game.Scene.Closed");
    // The handler may drop the last reference to the scene.
    QEN::StrongPtr<Scene> keep = scene.GetThis().lock();
    DispatchEvent(scene, node, opened ? scene.Event_Opened : scene.Event_Closed, nullptr, nullptr, false, false);
}

void View::RebuildLayering(const QEN::StrongPtr<View>& view, QEN::Array<QEN::WeakPtr<Scene>> previous)
{
    if (!view)
        return;
    // Strong handles keep every scene of the run alive while handlers run; the set visits each once.
    QEN::Array<QEN::StrongPtr<Scene>> scenes;
    std::unordered_set<const Scene*> seen;
    for (const auto* list : { &previous, &view->LayeredScenesAbove, &view->LayeredScenesBelow }) {
        for (const QEN::WeakPtr<Scene>& entry : *list) {
            QEN::StrongPtr<Scene> scene = entry.lock();
            if (scene && seen.insert(scene.Ptr()).second)
                scenes.push_back(scene);
        }
    }
    for (const QEN::StrongPtr<Scene>& scene : scenes) {
        const bool shown = ArrayContains(view->LayeredScenesAbove, scene)
            || ArrayContains(view->LayeredScenesBelow, scene) || view->FocusedScene.lock() == scene;
        const int32_t at = FindHandle(scene->FocusedViews, view);
        if (shown) {
            if (at >= 0)
                continue;
            scene->FocusedViews.push_back(view);
            if (scene->FocusedViews.size() == 1)
                RaiseSceneEvent(*scene, true);
            continue;
        }
        if (at >= 0)
            scene->FocusedViews.RemoveAt(at);
        if (scene->FocusedViews.empty())
            RaiseSceneEvent(*scene, false);
    }
}

} // namespace Game
