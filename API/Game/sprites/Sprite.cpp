/*
 * Holds one SpriteData as the resource's Object and hands it out in two ways: Data primes the
 * object first, while Func_GetNextInstance returns whatever Object holds at that moment. A
 * placeholder owns no data, so Data and Resolve both go through FindResolved to reach the sprite
 * that does.
 */
#include "API/Game/sprites/Sprite.h"

#include "API/Game/GameTypes.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/scene/ResourceResolution.h"
#include "API/Root/project/Project.h"
#include "API/Root/resources/RFInternal.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/Serial.h"

namespace Game {

QEN::StrongPtr<Sprite> Sprite::Func__New()
{
    return NewObject<Sprite>();
}

void Sprite::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    Root::ObjectResource::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> Sprite::AbstractClone() const
{
    QEN::StrongPtr<Sprite> copy = QEN::NewPtr<Sprite>(*this);
    // Whatever the copy constructor brought over is dropped, so the clone starts without a muted
    // object.
    copy->MutedObject.reset();
    // The data is cloned as well; with a shared object, an edit of the clone would change this
    // sprite too.
    copy->Object = Object ? Object->AbstractClone() : nullptr;
    copy->CloneFrom(*this);
    copy->PostInit();
    return copy;
}

Root::ObjectResource::InstanceHandle Sprite::Func_GetNextInstance(
    const ObjectHandle& root, const InstanceHandle& previous)
{
    if (!root) {
        QEN::LogError("No sprite specified.");
        return {};
    }
    // Passing the object back as previous ends the walk, so a caller that loops until it gets an
    // empty handle sees the data once.
    if (previous)
        return {};
    return CastTo<Root::Instance>(Object);
}

void Sprite::CreateDefaultObject()
{
    QEN::StrongPtr<SpriteData> data = SpriteData::Func__New();
    AddFormat(Root::RFInternal::Func__New());
    Set_Type(Root::NodeOf(SpriteData::sType));
    Set_Object(data);
    QEN::StrongPtr<Root::Project> project = Root::SystemInfo::Get_AppProject().lock();
    QEN::StrongPtr<Config> config
        = CastTo<Config>(QEN::CheckPointer(project)->Func_GetPluginConfig(Root::NodeOf(Config::sType), true));
    // Without a plugin config the new data stays in place and keeps the axes it was created with.
    if (!config)
        return;
    data->TileAxisX = config->DefaultAxisX;
    data->TileAxisY = config->DefaultAxisY;
    data->TileAxisZ = config->DefaultAxisZ;
}

QEN::StrongPtr<SpriteData> Sprite::Data()
{
    // A placeholder (a sprite named by a file read before the sprite itself) stands for the sprite its domain holds
    // now: priming the placeholder itself would stop.
    if (Is_Placeholder()) {
        QEN::StrongPtr<Sprite> found = FindResolved(CastTo<Sprite>(GetThis().lock()));
        return found ? found->Data() : nullptr;
    }
    Func_PrimeObject(false);
    return CastTo<SpriteData>(Object);
}

QEN::StrongPtr<Sprite> Sprite::Resolve(QEN::WeakPtr<Sprite>& handle)
{
    QEN::StrongPtr<Sprite> sprite = handle.lock();
    if (!sprite || !sprite->Is_Placeholder())
        return sprite;
    QEN::StrongPtr<Sprite> found = FindResolved(sprite);
    // The handle is rewritten only on success; after a failed lookup it still names the
    // placeholder, so the next call can try again.
    if (found)
        handle = found;
    return found;
}

QEN::StrongPtr<QEN::Abstract> Sprite::Func_FindURI(
    const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain, const QEN::StrongPtr<Root::APINode>& type)
{
    return Root::Resource::Func_FindURI(uri, domain, type);
}

} // namespace Game
