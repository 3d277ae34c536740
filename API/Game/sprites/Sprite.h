// Game::Sprite: the project resource that holds one sprite data object.
#pragma once

#include "API/Game/sprites/SpriteData.h"
#include "API/Root/resources/ObjectResource.h"

namespace Game {

class Sprite : public Root::ObjectResource {
    QEN_OBJECT(Sprite)

public:
    static QEN::StrongPtr<Sprite> Func__New();
    ~Sprite() override = default;
    void Constructor() { Root::ObjectResource::Constructor(); }
    void PostInit() { Root::ObjectResource::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    // The sprite's one instance: its data, asked for without a previous instance.
    InstanceHandle Func_GetNextInstance(const ObjectHandle& root, const InstanceHandle& previous) override;
    InstanceHandle Func_GetInstanceParent(const ObjectHandle&, const InstanceHandle&) override { return {}; }
    // A new sprite data object with an internal format and the project's default tile axes.
    void CreateDefaultObject();
    // The data object, loaded from the formats first when needed; empty when it is no sprite data, and for a
    // placeholder, which holds none of its own.
    QEN::StrongPtr<SpriteData> Data();
    // The live sprite a handle names. A reference read before the sprite itself (a placeholder) is looked up again
    // in its domain, and once found the handle names the sprite; empty while the sprite is missing.
    static QEN::StrongPtr<Sprite> Resolve(QEN::WeakPtr<Sprite>& handle);

    static QEN::StrongPtr<QEN::Abstract> Func_FindURI(const String& uri,
        const QEN::StrongPtr<QEN::Abstract>& domain = nullptr, const QEN::StrongPtr<Root::APINode>& type = nullptr);

    bool operator==(const Sprite& other) const { return Root::ObjectResource::operator==(other); }
    Sprite& operator=(const Sprite& other) = default;

protected:
    Sprite() = default;
    Sprite(const Sprite& other) = default;
};

} // namespace Game
