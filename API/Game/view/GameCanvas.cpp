// Game::GameCanvas: the scene operations, the one-view-per-scene rule and the virtual-reality queries.
#include "API/Game/view/GameCanvas.h"

#include "API/GUI/Canvas.h"
#include "API/GUI/Renderer.h"
#include "API/Game/GameTypes.h"
#include "API/Game/input/GameCursor.h"
#include "API/Game/objects/GameEvents.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/view/View.h"
#include "API/OpenGL/Renderer.h"
#include "Base/FailCheck.h"
#include "Base/Log.h"
#include "Base/Serial.h"

namespace Game {

namespace {

// A script can hand any view in; the canvas only moves its own.
const char* const kForeignViewCheck = "ArrayContains(m_Views, View)";

QEN::StrongPtr<OpenGL::Renderer> ActiveOpenGLRenderer()
{
    // Null when the active renderer is of another kind, so callers test the result before use.
    return CastTo<OpenGL::Renderer>(GUI::ActiveRenderer);
}

// A layered scene stays visible through the view after the focus moves away, so EnsureView must
// leave the view in that scene's FocusedViews.
bool IsLayeredOn(const View& view, const QEN::StrongPtr<Scene>& scene)
{
    return ArrayContains(view.LayeredScenesAbove, scene) || ArrayContains(view.LayeredScenesBelow, scene);
}

} // namespace

QEN::StrongPtr<GameCanvas> GameCanvas::Func__New()
{
    return NewObject<GameCanvas>();
}

QEN::StrongPtr<QEN::Abstract> GameCanvas::AbstractClone() const
{
    // The defaulted copy constructor copies handles, so the clone shares its scene, view and
    // cursor objects with this canvas.
    QEN::StrongPtr<GameCanvas> copy = QEN::NewPtr<GameCanvas>(*this);
    copy->PostInit();
    return copy;
}

void GameCanvas::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

bool GameCanvas::operator==(const GameCanvas& other) const
{
    // The control is compared by identity; two canvases whose controls are both gone lock to null
    // and match here.
    return Canvas.lock() == other.Canvas.lock() && ArrayEquals(Scenes, other.Scenes, -1)
        && ArrayEquals(Views, other.Views, -1) && ArrayEquals(Cursors, other.Cursors, -1)
        && LastCanvasSize == other.LastCanvasSize && ConfigCanvas == other.ConfigCanvas;
}

void GameCanvas::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    QEN::Abstract::Serialize(serial);
}

bool GameCanvas::CanvasPixelSize(Root::Vector2& size) const
{
    QEN::StrongPtr<GUI::Canvas> canvas = Canvas.lock();
    if (!canvas)
        return false;
    size = canvas->Get_Size().ScaleDpi();
    return true;
}

// Works in three stages: pick the view, detach it from the scene it leaves, then attach it to the
// new scene or drop it from its canvas. Scene events wait until the end.
void GameCanvas::EnsureView(const QEN::StrongPtr<Scene>& scene, bool add, const QEN::StrongPtr<View>& view)
{
    if (!scene)
        return;
    QEN::StrongPtr<View> target;
    if (view) {
        if (!ArrayContains(Views, view)) {
            QEN::FailCheck(kForeignViewCheck);
            return;
        }
        target = view;
    } else {
        // Only the focused scene counts here; a view that merely layers the scene is not picked.
        for (const QEN::StrongPtr<View>& candidate : Views) {
            if (candidate && candidate->FocusedScene.lock() == scene) {
                target = candidate;
                break;
            }
        }
    }
    // Events fire after the lists are walked; the handlers may change this canvas.
    QEN::StrongPtr<Scene> closed, opened;
    if (target) {
        QEN::StrongPtr<Scene> focused = target->FocusedScene.lock();
        // Nothing is detached when the view already focuses the scene being added, so repeating an
        // add raises no events.
        if (focused && !(add && focused == scene) && !IsLayeredOn(*target, focused)) {
            const int32_t at = FindHandle(focused->FocusedViews, target);
            if (at >= 0)
                focused->FocusedViews.RemoveAt(at);
            if (focused->FocusedViews.empty())
                closed = focused;
        }
    }
    if (add) {
        if (!target) {
            target = View::Func__New();
            target->Name = kManagedViewName;
            target->FocusedCanvas = GetThis();
            Root::Vector2 size;
            // Without a live control the new view keeps its default scale.
            if (CanvasPixelSize(size))
                target->Set_Scale(Root::Vector3(size.X, size.Y, 0.0f));
            Views.push_back(target);
        }
        // The field is written directly because Set_FocusedScene would call back into EnsureView
        // for a view on a canvas.
        if (target->FocusedScene.lock() != scene) {
            target->FocusedScene = scene;
            target->OwnerInstance = scene;
            if (!ArrayContains(scene->FocusedViews, target)) {
                scene->FocusedViews.push_back(target);
                // Opened belongs to the step from no views to one; a scene that another view
                // already shows gains this view silently.
                if (scene->FocusedViews.size() == 1)
                    opened = scene;
            }
        }
    } else if (target && !view) {
        // Only a view found by the search leaves its canvas's list; one passed in by the caller is
        // detached from its scene but stays listed.
        if (QEN::StrongPtr<GameCanvas> owner = CastTo<GameCanvas>(target->FocusedCanvas.lock())) {
            const int32_t at = FindHandle(owner->Views, target);
            if (at >= 0)
                owner->Views.RemoveAt(at);
        }
    }
    // When a view moves from scene A to B, and is the only view of each, A's Closed comes before
    // B's Opened.
    if (closed)
        RaiseSceneEvent(*closed, false);
    if (opened)
        RaiseSceneEvent(*opened, true);
}

void GameCanvas::Func__Add_Scenes(const QEN::StrongPtr<Scene>& scene)
{
    // The scene is listed first, so an Opened handler already finds it in Scenes. Adding it a
    // second time adds another entry but reuses its view.
    Scenes.push_back(scene);
    EnsureView(scene, true);
}

void GameCanvas::Func__InsertAt_Scenes(int32_t index, const QEN::StrongPtr<Scene>& scene)
{
    Scenes.InsertAt(index, scene);
    EnsureView(scene, true);
}

void GameCanvas::Func__RemoveAt_Scenes(int32_t index)
{
    QEN::StrongPtr<Scene> scene = Scenes.at(index);
    // The view goes while the scene is still listed, and the local handle keeps the scene alive
    // through its Closed handler.
    if (scene)
        EnsureView(scene, false);
    Scenes.RemoveAt(index);
}

void GameCanvas::Func__Insert_Scenes(const QEN::StrongPtr<Scene>& before, const QEN::StrongPtr<Scene>& scene)
{
    const int32_t at = FindHandle(Scenes, before);
    if (at >= 0)
        Func__InsertAt_Scenes(at, scene);
}

void GameCanvas::Func__Remove_Scenes(const QEN::StrongPtr<Scene>& scene)
{
    const int32_t at = FindHandle(Scenes, scene);
    if (at >= 0)
        Func__RemoveAt_Scenes(at);
}

void GameCanvas::Func__SetAt_Scenes(int32_t index, const QEN::StrongPtr<Scene>& scene)
{
    QEN::StrongPtr<Scene> old = Scenes.at(index);
    if (old == scene)
        return;
    // The old scene's view is handed on to the new scene, so replacing an entry keeps the view
    // object and its settings. If none is found, EnsureView looks for a view of the new scene or
    // makes one.
    QEN::StrongPtr<View> shown;
    if (old) {
        for (const QEN::StrongPtr<View>& view : Views) {
            if (view && view->FocusedScene.lock() == old) {
                shown = view;
                break;
            }
        }
    }
    if (index >= 0 && uint32_t(index) < Scenes.Size())
        Scenes[size_t(index)] = scene;
    EnsureView(scene, true, shown);
}

void GameCanvas::Func__Clear_Scenes()
{
    // A copy: the Closed handlers may change this canvas's scenes.
    const QEN::Array<QEN::StrongPtr<Scene>> scenes = Scenes;
    for (const QEN::StrongPtr<Scene>& scene : scenes)
        EnsureView(scene, false);
    Scenes.clear();
}

void GameCanvas::Set_Scenes(const QEN::Array<QEN::StrongPtr<Scene>>& scenes)
{
    // Both lists are copied because Get_Scenes hands out a reference, so the argument may be
    // Scenes itself, and because event handlers may change either list during the loops.
    const QEN::Array<QEN::StrongPtr<Scene>> old = Scenes;
    const QEN::Array<QEN::StrongPtr<Scene>> wanted = scenes;
    for (const QEN::StrongPtr<Scene>& scene : old)
        EnsureView(scene, false);
    Scenes = wanted;
    // A scene in both lists loses its old view and gets a new one. Going from {A, B} to {B, C},
    // with no other views involved, raises Closed for A and B, then Opened for B and C.
    for (const QEN::StrongPtr<Scene>& scene : wanted)
        EnsureView(scene, true);
}

Root::Vector3 GameCanvas::Func_GetVRPosition(uint32_t index) const
{
    QEN::StrongPtr<OpenGL::Renderer> renderer = ActiveOpenGLRenderer();
    // The size test also covers a renderer that has no tracked positions, which then reads as the
    // origin.
    if (renderer && index < renderer->CurrentVRPositions.Size())
        return renderer->CurrentVRPositions[index];
    return Root::Vector3(0.0f, 0.0f, 0.0f);
}

Root::Vector4 GameCanvas::Func_GetVROrientation(uint32_t index) const
{
    QEN::StrongPtr<OpenGL::Renderer> renderer = ActiveOpenGLRenderer();
    if (renderer && index < renderer->CurrentVROrientations.Size())
        return renderer->CurrentVROrientations[index];
    // The fallback is the identity quaternion with w last, meaning no rotation; four zeros would
    // not be a valid rotation.
    return Root::Vector4(0.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace Game
