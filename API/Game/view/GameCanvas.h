// Game::GameCanvas: the game's side of one bound GUI canvas: the scenes it shows, the views that draw them and the
// cursors that point into it. Every change of Scenes goes through EnsureView, which keeps one view per scene.
#pragma once

#include "API/Game/plugin/ConfigCanvas.h"
#include "API/Root/values/Vector2.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "Base/Abstract.h"
#include "Base/Array.h"

namespace GUI {
class Canvas;
} // namespace GUI

namespace Game {

class GameCursor;
class Scene;
class View;

class GameCanvas : public QEN::Abstract {
    QEN_OBJECT(GameCanvas)

public:
    static constexpr const char* kManagedViewName = "_ManagedView";

    static QEN::StrongPtr<GameCanvas> Func__New();
    void Constructor() { }
    ~GameCanvas() override = default;
    GameCanvas& operator=(const GameCanvas& other) = default;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    bool operator==(const GameCanvas& other) const;

    // Gives the scene a view on this canvas (add) or takes it away; a given view is moved instead of a managed one.
    void EnsureView(const QEN::StrongPtr<Scene>& scene, bool add, const QEN::StrongPtr<View>& view = nullptr);
    // The script-facing name of EnsureView.
    void Func_EnsureView(const QEN::StrongPtr<Scene>& scene, bool add, const QEN::StrongPtr<View>& view = nullptr)
    {
        EnsureView(scene, add, view);
    }
    Root::Vector3 Func_GetVRPosition(uint32_t index) const;
    Root::Vector4 Func_GetVROrientation(uint32_t index) const;

    // The scene operations keep the views in step through EnsureView.
    void Func__Add_Scenes(const QEN::StrongPtr<Scene>& scene);
    void Func__InsertAt_Scenes(int32_t index, const QEN::StrongPtr<Scene>& scene);
    void Func__RemoveAt_Scenes(int32_t index);
    void Func__SetAt_Scenes(int32_t index, const QEN::StrongPtr<Scene>& scene);
    void Func__Clear_Scenes();
    // Insert before and remove the first entry that is the given scene; nothing happens when there is none.
    void Func__Insert_Scenes(const QEN::StrongPtr<Scene>& before, const QEN::StrongPtr<Scene>& scene);
    void Func__Remove_Scenes(const QEN::StrongPtr<Scene>& scene);
    void Func__SetBackAt_Scenes(int32_t index, const QEN::StrongPtr<Scene>& scene)
    {
        Func__SetAt_Scenes(int32_t(Func__Size_Scenes()) - 1 - index, scene);
    }
    QEN::StrongPtr<Scene>& Func__GetAt_Scenes(int32_t index) { return Scenes.at(index); }
    QEN::StrongPtr<Scene>& Func__GetBackAt_Scenes(int32_t index)
    {
        return Func__GetAt_Scenes(int32_t(Func__Size_Scenes()) - 1 - index);
    }
    uint32_t Func__Size_Scenes() const { return Scenes.Size(); }
    QEN::Array<QEN::StrongPtr<Scene>>& Get_Scenes() { return Scenes; }
    void Set_Scenes(const QEN::Array<QEN::StrongPtr<Scene>>& scenes);

    // The size that managed views take: the GUI canvas's size in device pixels, or none when the control is gone.
    bool CanvasPixelSize(Root::Vector2& size) const;

    QEN::WeakPtr<GUI::Canvas> Canvas;
    QEN::Array<QEN::StrongPtr<Scene>> Scenes;
    QEN::Array<QEN::StrongPtr<View>> Views;
    QEN::Array<QEN::StrongPtr<GameCursor>> Cursors;
    Root::Vector2 LastCanvasSize;
    Game::ConfigCanvas ConfigCanvas;

protected:
    GameCanvas() = default;
    GameCanvas(const GameCanvas& other) = default;
};

} // namespace Game
