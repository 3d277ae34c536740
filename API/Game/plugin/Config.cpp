// Game::Config: defaults, copies, equality, render-group numbering and the stored form with the older canvas fields.
#include "API/Game/plugin/Config.h"

#include "API/Game/input/Keybinds.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/objects/Object.h"
#include "API/Game/scene/SceneResource.h"
#include "API/Root/project/Project.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"

namespace Game {

// The camera exists from construction on; copying, assignment, comparison and serialization all
// dereference it.
Config::Config()
    : DefaultCamera(Camera::Func__New())
{
}

// A field added to the class has to be listed here, in the assignment, in the comparison and in
// Serialize. The camera is cloned because Get_DefaultCamera hands it out for changes in place: a
// shared handle would let one configuration edit another's.
Config::Config(const Config& other)
    : Root::Config(other)
    , CanvasObjectName(other.CanvasObjectName)
    , CanvasObjectNames(other.CanvasObjectNames)
    , ScreenScenes(other.ScreenScenes)
    , Canvases(other.Canvases)
    , Keybinds(other.Keybinds)
    , SpritePoses(other.SpritePoses)
    , RenderGroups(other.RenderGroups)
    , Physics(other.Physics)
    , PhysicsURI(other.PhysicsURI)
    , LoadingFont(other.LoadingFont)
    , CursorHitTestFramerate(other.CursorHitTestFramerate)
    , VRScale(other.VRScale)
    , VROffset(other.VROffset)
    , DefaultAxisX(other.DefaultAxisX)
    , DefaultAxisY(other.DefaultAxisY)
    , DefaultAxisZ(other.DefaultAxisZ)
    , DefaultCamera(QEN::StaticCast<Camera>(QEN::CheckPointer(other.DefaultCamera)->AbstractClone()))
    , RenderGroupIndex(other.RenderGroupIndex)
{
}

// The camera's value goes into the object already held, so handles given out by Get_DefaultCamera
// go on naming this configuration's camera.
Config& Config::operator=(const Config& other)
{
    if (this == &other)
        return *this;
    Root::Config::operator=(other);
    CanvasObjectName = other.CanvasObjectName;
    CanvasObjectNames = other.CanvasObjectNames;
    ScreenScenes = other.ScreenScenes;
    Canvases = other.Canvases;
    Keybinds = other.Keybinds;
    SpritePoses = other.SpritePoses;
    RenderGroups = other.RenderGroups;
    Physics = other.Physics;
    PhysicsURI = other.PhysicsURI;
    LoadingFont = other.LoadingFont;
    CursorHitTestFramerate = other.CursorHitTestFramerate;
    VRScale = other.VRScale;
    VROffset = other.VROffset;
    DefaultAxisX = other.DefaultAxisX;
    DefaultAxisY = other.DefaultAxisY;
    DefaultAxisZ = other.DefaultAxisZ;
    *QEN::CheckPointer(DefaultCamera) = *QEN::CheckPointer(other.DefaultCamera);
    RenderGroupIndex = other.RenderGroupIndex;
    return *this;
}

QEN::StrongPtr<Config> Config::Func__New()
{
    QEN::StrongPtr<Config> config = QEN::NewPtr<Config>();
    config->Constructor();
    config->PostInit();
    return config;
}

int32_t Config::Set_RenderGroups(const QEN::Array<RenderGroup>& groups)
{
    RenderGroups = groups;
    RenderGroupIndex.Clear();
    // The slot advances only after a group that is not sorted with its neighbours. For groups A,
    // B, C, D where only B is, the order indices are 0, 1, 1, 2 and the result is 3.
    int32_t slot = 0;
    for (size_t i = 0; i < RenderGroups.size(); ++i) {
        RenderGroup& group = RenderGroups[i];
        group.OrderIndex = slot;
        // The map stores the position in the array, not the slot: slots can be shared, and
        // FindRenderGroup uses the number to index RenderGroups.
        RenderGroupIndex.Set(group.Name, int32_t(i));
        // Groups sorted with their neighbours share the slot of the next group that is not.
        if (group.Sorting != Enum_RenderGroupSorting::E_NeighborGroup
            && group.Sorting != Enum_RenderGroupSorting::E_Neighbor)
            ++slot;
    }
    return slot;
}

// The result points into RenderGroups and lasts only until that array is changed. Get_RenderGroups
// lets callers resize it without renewing the map, so the position is checked against the current
// size.
const RenderGroup* Config::FindRenderGroup(const String& name) const
{
    if (RenderGroups.empty())
        return nullptr;
    const int32_t index = RenderGroupIndex.Get(name);
    if (index < 0 || size_t(index) >= RenderGroups.size())
        return nullptr;
    return &RenderGroups[size_t(index)];
}

QEN::WeakPtr<Root::APINode> Config::Get_Physics()
{
    // The node found is kept for later calls; while the URI finds nothing, each call searches
    // again.
    if (!Physics.lock() && !PhysicsURI.empty())
        Physics = Root::APINode::Func_FindURI(PhysicsURI);
    return Physics;
}

void Config::Set_Physics(const QEN::WeakPtr<Root::APINode>& physics)
{
    Physics = physics;
    QEN::StrongPtr<Root::APINode> node = physics.lock();
    // An empty or expired handle clears the URI as well, so Get_Physics cannot bring the former
    // node back.
    PhysicsURI = node ? node->GetURI() : String();
}

// The steps feed each other, so their order matters: the single name joins the list, the list
// names the canvases, and the scenes go to the first canvas. With the single name "A" and the list
// "B", the canvases become "B" and "A", and "B" gets the scenes. Each old field is cleared once
// moved, so a second call changes nothing.
void Config::ConvertOldFields()
{
    if (!CanvasObjectName.empty()) {
        CanvasObjectNames.push_back(CanvasObjectName);
        CanvasObjectName.clear();
    }
    if (!CanvasObjectNames.empty()) {
        Canvases.resize(CanvasObjectNames.size());
        for (size_t i = 0; i < CanvasObjectNames.size(); ++i)
            Canvases[i].ControlName = CanvasObjectNames[i];
        CanvasObjectNames.clear();
    }
    if (!ScreenScenes.empty()) {
        if (Canvases.empty())
            Canvases.resize(1);
        Canvases[0].Scenes.clear();
        for (const SceneResourceHandle& scene : ScreenScenes)
            Canvases[0].Scenes.push_back(CastTo<SceneResource>(scene.lock()));
        ScreenScenes.clear();
    }
}

void Config::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("CanvasObjectName", &CanvasObjectName, String());
    serial->Serialize("CanvasObjectNames", &CanvasObjectNames);
    SerializeResourceReferences(serial, "ScreenScenes", &ScreenScenes, "Game.SceneResource");
    serial->SerializeConnection("Canvases", &Canvases);
    SerializeKeybinds(serial);
    serial->Serialize("SpritePoses", &SpritePoses);
    if (serial->IsWriting()) {
        serial->SerializeConnection("RenderGroups", &RenderGroups);
    } else {
        // Reading the groups already present leaves the numbering and the name map alone.
        QEN::Array<RenderGroup> groups = RenderGroups;
        serial->SerializeConnection("RenderGroups", &groups);
        if (!ValueArrayEquals(groups, RenderGroups, -1))
            Set_RenderGroups(groups);
    }
    // A copy of the handle is read so that a real change goes through Set_Physics, which renews
    // the URI. If both handles lock to nothing, the URI stays and Get_Physics can still resolve it
    // later.
    QEN::WeakPtr<Root::APINode> physics = Physics;
    serial->SerializeAPINode("Physics", &physics, String(), false);
    if (!serial->IsWriting() && physics.lock().Ptr() != Physics.lock().Ptr())
        Set_Physics(physics);
    const Root::FontParameters defaultFont;
    serial->SerializeMember("LoadingFont", &LoadingFont, &defaultFont);
    // The defaults passed here and below repeat the member initialisers of the class and have to
    // change together with them.
    serial->Serialize("CursorHitTestFramerate", &CursorHitTestFramerate, 30.0f);
    serial->Serialize("VRScale", &VRScale, 100.0f);
    const Root::Vector3 zero;
    const Root::Vector3 axisX(32, 0, 0), axisY(0, 32, 0), axisZ(0, 0, 32);
    serial->SerializeMember("VROffset", &VROffset, &zero);
    serial->SerializeMember("DefaultAxisX", &DefaultAxisX, &axisX);
    serial->SerializeMember("DefaultAxisY", &DefaultAxisY, &axisY);
    serial->SerializeMember("DefaultAxisZ", &DefaultAxisZ, &axisZ);
    SerializeDefaultCamera(serial);
    // The conversion waits until Canvases has been read, because it renames those canvases and
    // replaces the first one's scenes.
    if (!serial->IsWriting() && !serial->IsProcessor())
        ConvertOldFields();
    Root::Config::Serialize(serial);
}

void Config::SerializeKeybinds(QEN::Serial* serial)
{
    // Inside this class the plain name Keybinds means the member, so the resource class needs its
    // namespace.
    SerializeResourceReferences<Game::Keybinds>(serial, "Keybinds", &Keybinds, "Game.Keybinds");
}

void Config::SerializeDefaultCamera(QEN::Serial* serial)
{
    Camera& camera = *QEN::CheckPointer(DefaultCamera);
    // A camera equal to a new one is left out when defaults are skipped. Returning before Begin
    // keeps Begin and End paired.
    if (serial->IsSkippingDefaults() && camera == *Camera::Func__New())
        return;
    int32_t count = 1;
    serial->Begin("DefaultCamera", &count, false, false);
    if (count != 0) {
        serial->SerializeObject("DefaultCamera", &camera);
        serial->Next("DefaultCamera", 0, false);
    } else if (!serial->IsWriting()) {
        // A stored count of 0 stands for the default camera; it is assigned in place, so the
        // object held stays the same.
        camera = *Camera::Func__New();
    }
    serial->End("DefaultCamera", false);
}

bool Config::operator==(const Config& other) const
{
    // Two empty handles say nothing: the URIs decide unless both name one live node.
    QEN::StrongPtr<Root::APINode> physics = Physics.lock();
    // Two expired handles with different URIs therefore differ, while two live nodes with the same
    // URI are equal.
    const bool physicsEqual
        = (physics && physics.Ptr() == other.Physics.lock().Ptr()) || PhysicsURI == other.PhysicsURI;
    return Root::Config::operator==(other) && CanvasObjectName == other.CanvasObjectName
        && CanvasObjectNames == other.CanvasObjectNames && ArrayEquals(ScreenScenes, other.ScreenScenes, -1)
        && ValueArrayEquals(Canvases, other.Canvases, -1) && ArrayEquals(Keybinds, other.Keybinds, -1)
        && SpritePoses == other.SpritePoses && ValueArrayEquals(RenderGroups, other.RenderGroups, -1) && physicsEqual
        && LoadingFont == other.LoadingFont && CursorHitTestFramerate == other.CursorHitTestFramerate
        && VRScale == other.VRScale && VROffset == other.VROffset && DefaultAxisX == other.DefaultAxisX
        && DefaultAxisY == other.DefaultAxisY && DefaultAxisZ == other.DefaultAxisZ
        && *QEN::CheckPointer(DefaultCamera) == *QEN::CheckPointer(other.DefaultCamera)
        && RenderGroupIndex == other.RenderGroupIndex;
}

// Gives null as well when no project is running or the configuration's type node is not there.
QEN::StrongPtr<Config> ProjectConfig(ConfigCreation creation)
{
    QEN::StrongPtr<Root::Project> project = Root::SystemInfo::Get_AppProject().lock();
    if (!project || !Root::NodeOf(Config::sType))
        return nullptr;
    // Drawing only finds it: a project without the Game plug-in has no groups, and a new configuration per call would
    // cost a camera per drawn object.
    QEN::StrongPtr<Root::Config> config
        = project->Func_GetPluginConfig(Root::NodeOf(Config::sType), creation == ConfigCreation::Create);
    return CastTo<Config>(config);
}

namespace {

// Drawing runs on the user-interface thread alone.
RenderListConfigScope* g_renderListScope = nullptr;

} // namespace

// The scopes form a stack linked through m_outer, so they must end in the reverse order of their
// creation. A nested scope does its own search instead of taking the outer one's result.
RenderListConfigScope::RenderListConfigScope()
    : m_outer(g_renderListScope)
{
    g_renderListScope = this;
}

RenderListConfigScope::~RenderListConfigScope()
{
    g_renderListScope = m_outer;
}

const QEN::StrongPtr<Config>* ScopedConfigForEntries()
{
    RenderListConfigScope* scope = g_renderListScope;
    if (!scope)
        return nullptr;
    const QEN::WeakPtr<Root::Project>& project = Root::SystemInfo::Get_AppProject();
    // A separate flag records that the search was done, so a null result is kept too and a project
    // without a configuration is not searched again for each entry. A configuration created
    // meanwhile is not seen until the project changes or another scope begins.
    if (!scope->m_found || scope->m_project.Block() != project.Block()) {
        scope->m_config = ProjectConfig();
        scope->m_project = project;
        scope->m_found = true;
    }
    // The pointer leads into the scope itself and must not be kept beyond its end.
    return &scope->m_config;
}

} // namespace Game
