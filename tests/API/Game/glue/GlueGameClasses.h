// Hand-written classes of the GlueGame test module, shaped as the Game classes meet the generated glue: an element
// class with a parent link, a record with a constructor taking a resource, an owner with every array shape.
#pragma once

#include "API/Root/resources/Image.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/script/Callback.h"
#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/Serial.h"
#include "Base/TypeName.h"
#include "Engine/Lua/GlueTypeReference.h"

namespace GlueGame {

class Board;

class Item : public QEN::Abstract {
    QEN_OBJECT(Item)

public:
    static QEN::StrongPtr<Item> Func__New() { return QEN::NewPtr<Item>(); }
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return QEN::NewPtr<Item>(*this); }

    QEN::WeakPtr<Board> Parent;
    String Label;
};

struct Spot {
    static inline QEN::WeakPtr<Root::APINode> sType;

    Spot() = default;
    Spot(QEN::WeakPtr<Root::Image> picture, int32_t size, float scale = 1, String tag = "none")
        : Picture(std::move(picture))
        , Size(size)
        , Scale(scale)
        , Tag(std::move(tag))
    {
    }
    bool operator==(const Spot& other) const
    {
        return Picture.lock() == other.Picture.lock() && Size == other.Size && Scale == other.Scale && Tag == other.Tag;
    }
    // Size and Tag cross a parameter stream; a stream that ends early leaves the serializer's error.
    void Serialize(QEN::Serial* serial)
    {
        serial->Serialize("Size", &Size, 0);
        serial->Serialize("Tag", &Tag, String());
    }

    QEN::WeakPtr<Root::Image> Picture;
    int32_t Size = 0;
    float Scale = 0;
    String Tag;
};

class Board : public Root::Instance {
    QEN_OBJECT(Board)

public:
    static QEN::StrongPtr<Board> Func__New() { return QEN::NewPtr<Board>(); }

    QEN::Array<QEN::StrongPtr<Item>> Items;
    QEN::Array<QEN::StrongPtr<Root::Image>> Images;
    static inline QEN::Array<QEN::StrongPtr<Item>> Shared;
    QEN::Array<QEN::WeakPtr<Item>> Watched;
    QEN::Array<bool> Switches;
    QEN::Array<uint8_t> Bytes;
    int32_t Count = 0;
    bool Enabled = false;
    QEN::WeakPtr<Item> Current;
    Item Template;

    // Stored through the property: each store is counted, as a setter with work of its own would see it.
    QEN::Array<Spot> Get_Spots() const { return m_spots; }
    void Set_Spots(const QEN::Array<Spot>& spots)
    {
        m_spots = spots;
        ++SpotsStored;
    }
    int32_t SpotsStored = 0;

    QEN::WeakPtr<Root::APINode>& Get_Physics() { return m_physics.Get(); }
    void Set_Physics(QEN::WeakPtr<Root::APINode> node) { m_physics.Set(std::move(node)); }
    const String& PhysicsURI() const { return m_physics.uri; }

    void Func_Tick() { ++Ticks; }
    int32_t Ticks = 0;

    void Func_Place(QEN::StrongPtr<Item> target, const QEN::Array<Spot>& spots)
    {
        PlacedTarget = std::move(target);
        PlacedSpots = spots;
        ++Placed;
    }
    QEN::StrongPtr<Item> PlacedTarget;
    QEN::Array<Spot> PlacedSpots;
    int32_t Placed = 0;

private:
    QEN::Array<Spot> m_spots;
    QEN::Glue::TypeReference m_physics;
};

// The module's plug-in start: the boards it was given, in order.
void Func_PluginStart(QEN::StrongPtr<Board> config);
// The call of PluginStart packed for later, as the module's own start code makes it.
Root::Callback Func__Callback_PluginStart(const QEN::StrongPtr<Board>& config);
QEN::Array<QEN::StrongPtr<Board>>& StartedBoards();

} // namespace GlueGame

QEN_READABLE_TYPE_NAME(GlueGame::Item, "class GlueGame::Item")
QEN_READABLE_TYPE_NAME(GlueGame::Spot, "class GlueGame::Spot")
QEN_READABLE_TYPE_NAME(GlueGame::Board, "class GlueGame::Board")
