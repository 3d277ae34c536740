// Game::Config: the Game plug-in's project configuration: game canvases and their scenes, key bindings, sprite poses,
// render groups, the physics back-end, the loading font, hit-test rate, VR placement and what new scenes start with.
#pragma once

#include "API/Game/objects/Camera.h"
#include "API/Game/plugin/ConfigCanvas.h"
#include "API/Game/scene/RenderGroup.h"
#include "API/Root/project/Config.h"
#include "API/Root/resources/FontParameters.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/variant/MapStringInt.h"

namespace Root {
class Project;
} // namespace Root

namespace Game {

class Keybinds;

class Config : public Root::Config {
    QEN_OBJECT(Config)

public:
    static QEN::StrongPtr<Config> Func__New();
    void Constructor() { Root::Config::Constructor(); }
    void PostInit() { Root::Config::PostInit(); }
    ~Config() override = default;
    // The camera is assigned with its own assignment, never shared.
    Config& operator=(const Config& other);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const Config& other) const;

    // Copies the groups, numbers their order slots and rebuilds the name map; returns the number of slots used.
    int32_t Set_RenderGroups(const QEN::Array<RenderGroup>& groups);
    QEN::Array<RenderGroup>& Get_RenderGroups() { return RenderGroups; }
    // The physics type node; a handle that is gone is found again by its URI.
    QEN::WeakPtr<Root::APINode> Get_Physics();
    void Set_Physics(const QEN::WeakPtr<Root::APINode>& physics);
    void Set_Keybinds(const QEN::Array<QEN::WeakPtr<Game::Keybinds>>& keybinds) { Keybinds = keybinds; }
    // The configuration's own camera: scripts change it in place.
    QEN::StrongPtr<Camera> Get_DefaultCamera() const { return DefaultCamera; }
    // Copies the given camera into the configuration's own; the given one is not kept.
    void Set_DefaultCamera(const Camera& camera) { *DefaultCamera = camera; }
    // A camera read from a parameter stream would be a temporary object outside the object model.
    void Set_DefaultCamera(Camera&& camera) = delete;

    // The group of a render-group name, or null when the configuration has none of that name.
    const RenderGroup* FindRenderGroup(const String& name) const;
    // Moves the canvases and scenes of the three older fields into Canvases.
    void ConvertOldFields();

    String CanvasObjectName;
    QEN::Array<String> CanvasObjectNames;
    QEN::Array<SceneResourceHandle> ScreenScenes;
    QEN::Array<ConfigCanvas> Canvases;
    // The key-binding resources whose running sets the game state evaluates.
    QEN::Array<QEN::WeakPtr<Game::Keybinds>> Keybinds;
    QEN::Array<String> SpritePoses;
    QEN::Array<RenderGroup> RenderGroups;
    QEN::WeakPtr<Root::APINode> Physics;
    String PhysicsURI;
    Root::FontParameters LoadingFont;
    float CursorHitTestFramerate = 30.0f;
    float VRScale = 100.0f;
    Root::Vector3 VROffset;
    Root::Vector3 DefaultAxisX { 32, 0, 0 };
    Root::Vector3 DefaultAxisY { 0, 32, 0 };
    Root::Vector3 DefaultAxisZ { 0, 0, 32 };
    // Never null: a configuration holds its camera as a value.
    QEN::StrongPtr<Camera> DefaultCamera;
    Root::MapStringInt RenderGroupIndex;

protected:
    Config();
    Config(const Config& other);

private:
    void SerializeDefaultCamera(QEN::Serial* serial);
    void SerializeKeybinds(QEN::Serial* serial);
};

// The running project's Game configuration; null when the project has none and creation was not asked for.
enum class ConfigCreation { Find, Create };
QEN::StrongPtr<Config> ProjectConfig(ConfigCreation creation = ConfigCreation::Find);

// While one lives, ScopedConfigForEntries finds the configuration once for every entry of the render list being
// collected, and again only when the running project changes. Scopes nest.
class RenderListConfigScope {
public:
    RenderListConfigScope();
    ~RenderListConfigScope();
    RenderListConfigScope(const RenderListConfigScope&) = delete;
    RenderListConfigScope& operator=(const RenderListConfigScope&) = delete;

private:
    friend const QEN::StrongPtr<Config>* ScopedConfigForEntries();
    RenderListConfigScope* m_outer;
    // Held weakly so that its block, which identifies it, cannot be reused by another project meanwhile.
    QEN::WeakPtr<Root::Project> m_project;
    bool m_found = false;
    QEN::StrongPtr<Config> m_config;
};

// The innermost scope's configuration, held by the scope; null outside every scope.
const QEN::StrongPtr<Config>* ScopedConfigForEntries();

} // namespace Game
