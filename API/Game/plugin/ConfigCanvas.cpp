// Game::ConfigCanvas: equality and the stored form of one configured canvas.
#include "API/Game/plugin/ConfigCanvas.h"

#include "API/Game/input/Keybinds.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/scene/SceneResource.h"
#include "API/Root/tree/APINode.h"
#include "Base/Serial.h"
#include "Engine/ApiBuilder.h"

namespace Game::detail {

// One element of a reference array: the serializer's connection walk gives it the array's name and index, and the
// walk also applies the property changer's removals and moves.
// The type of the references being read: elements the reader appends are made without one.
thread_local QEN::StrongPtr<Root::APINode> g_readType;

struct ResourceReference {
    SceneResourceHandle handle;
    QEN::StrongPtr<Root::APINode> type;
    void Serialize(QEN::Serial* serial)
    {
        if (!type)
            type = g_readType;
        QEN::WeakPtr<QEN::Abstract> stored = handle.lock();
        serial->SerializeResource(serial->GetCurrentName(), &stored, type, String(), nullptr, true);
        if (serial->IsWriting())
            return;
        QEN::StrongPtr<QEN::Abstract> read = stored.lock();
        handle = dynamic_cast<Root::Resource*>(read.Ptr()) ? QEN::StaticCast<Root::Resource>(read) : nullptr;
    }
};

} // namespace Game::detail

QEN_READABLE_TYPE_NAME(Game::detail::ResourceReference, "struct Game::ResourceReference")

namespace Game {

void SerializeResourceReferences(
    QEN::Serial* serial, const char* name, QEN::Array<SceneResourceHandle>* scenes, const char* typeURI)
{
    QEN::StrongPtr<Root::APINode> type = QEN::gAPI ? QEN::gAPI->Find(typeURI) : nullptr;
    // A project is read before its tree can be searched by name; the scene resource class knows its node by then.
    if (!type && String(typeURI) == "Game.SceneResource")
        type = Root::NodeOf(SceneResource::sType);
    if (!type && String(typeURI) == "Game.Keybinds")
        type = Root::NodeOf(Keybinds::sType);
    QEN::Array<detail::ResourceReference> references;
    references.reserve(scenes->size());
    for (const SceneResourceHandle& scene : *scenes)
        references.push_back({ scene, type });
    detail::g_readType = type;
    serial->SerializeConnection(name, &references);
    detail::g_readType = nullptr;
    if (serial->IsWriting())
        return;
    scenes->clear();
    for (const detail::ResourceReference& reference : references)
        scenes->push_back(reference.handle);
}

void ConfigCanvas::Serialize(QEN::Serial* serial)
{
    serial->Serialize("ControlName", &ControlName, String());
    SerializeResourceReferences<SceneResource>(serial, "Scenes", &Scenes, "Game.SceneResource");
}

bool ConfigCanvas::operator==(const ConfigCanvas& other) const
{
    return ControlName == other.ControlName && ArrayEquals(Scenes, other.Scenes, -1);
}

} // namespace Game
