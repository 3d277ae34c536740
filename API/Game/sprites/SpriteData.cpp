/*
 * Keeps a sprite's tile counts within limits, resolves its image list on demand, maps objects to
 * asset entries, and clones, compares and serializes the whole set. Images may be a placeholder,
 * so ImageAtlas and FindOrCreateAsset resolve it before they ask for a format. Assets and tracks
 * refer to other elements by position, which makes the order of those arrays part of the data.
 * Reading passes the tile counts through their checked setters and relies on SerializeCustom
 * running after tiles and shapes are in.
 */
#include "API/Game/sprites/SpriteData.h"

#include "API/GUI/RFImageAtlas.h"
#include "API/GUI/RFImageList.h"
#include "API/Game/GameTypes.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/objects/Object.h"
#include "API/Game/physics/Shape.h"
#include "API/Game/sprites/Sprite.h"
#include "API/Game/sprites/SpriteSupport.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/SerialTemplates.h"

#include <typeinfo>
#include <utility>

namespace Game {

namespace {

// Formats the product before its factors: 2048, 16, 16, 8 gives "2048 {16,16,8}".
String CountsText(int32_t product, int32_t x, int32_t y, int32_t z)
{
    return std::to_string(product) + " {" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + "}";
}

// Refusals are errors, and large grids warnings, only where a player runs the project; elsewhere they are notes.
void LogTileCounts(bool refusal, const String& text)
{
    const auto mode = Root::SystemInfo::LaunchMode;
    const bool player = mode == Root::Enum_SystemLaunchMode::E_Client || mode == Root::Enum_SystemLaunchMode::E_Process;
    const Root::Enum_LogLevel level = !player ? Root::Enum_LogLevel::E_Verbose
        : refusal                             ? Root::Enum_LogLevel::E_Error
                                              : Root::Enum_LogLevel::E_Warning;
    QEN::LogAt(level, text);
}

// The image list, resolved by its URI first when it is still a placeholder; the handle then names the list found.
void ResolveImages(QEN::StrongPtr<Root::ImageList>& images)
{
    // A live UnresolvedDomain is what marks a placeholder, so an empty or already resolved handle
    // returns untouched.
    QEN::StrongPtr<QEN::Abstract> domain = images ? images->UnresolvedDomain.lock() : nullptr;
    if (!domain)
        return;
    QEN::StrongPtr<Root::ImageList> found = CastTo<Root::ImageList>(
        Root::Resource::Func_FindURI(images->GetURI(), domain, Root::NodeOf(Root::ImageList::sType)));
    // A result that is itself still a placeholder is refused. Callers can therefore test
    // UnresolvedDomain again to learn whether the lookup worked.
    if (found && !found->UnresolvedDomain.lock())
        images = found;
}

// Compares addresses and not values, so an equal but separate object is not found.
template <class T> int32_t PositionOf(const QEN::Array<QEN::StrongPtr<T>>& array, const void* object)
{
    for (size_t i = 0; i < array.size(); ++i)
        if (static_cast<const void*>(array[i].Ptr()) == object)
            return int32_t(i);
    return -1;
}

// Tests one slot instead of searching. An index of -1 or one past the end simply counts as no
// match, so callers can pass stored indices unchecked.
template <class T> bool Shows(int32_t index, const QEN::Array<QEN::StrongPtr<T>>& array, const void* object)
{
    return index >= 0 && size_t(index) < array.size() && static_cast<const void*>(array[size_t(index)].Ptr()) == object;
}

} // namespace

QEN::StrongPtr<SpriteData> SpriteData::Func__New()
{
    return NewObject<SpriteData>();
}

QEN::StrongPtr<Root::Resource> SpriteData::Get_OwnerResource() const
{
    return Resource.lock();
}

// Takes all three counts although a setter changes only one, because the product limit depends on
// the whole set.
bool SpriteData::ValidateTileCounts(int32_t x, int32_t y, int32_t z)
{
    if (x < 1 || x > kMaxTileCount || y < 1 || y > kMaxTileCount || z < 1 || z > kMaxTileCount) {
        LogTileCounts(true, "Tile counts must be between 1 and 64.");
        return false;
    }
    // While a resource is being primed only the range above applies: a larger product is accepted
    // without a refusal or a warning.
    if (Root::ObjectResource::PrimingResource.lock())
        return true;
    // Cannot overflow, because the range check comes first: with the 64 named in its message, the
    // largest product is 64 * 64 * 64 = 262144.
    const int32_t product = x * y * z;
    if (product < kLargeTileProduct)
        return true;
    // The limit itself is still allowed. With the 4096 named in the message below, {16,16,16}
    // passes and {17,16,16}, which is 4352, is refused.
    if (product <= kMaxTileProduct) {
        LogTileCounts(false, "Large tile count X/Y/Z can cause performance issues: " + CountsText(product, x, y, z));
        return true;
    }
    LogTileCounts(true, "Maximum tile count (X*Y*Z) can not exceed 4096: " + CountsText(product, x, y, z));
    return false;
}

// Checks the new count with the two current ones before storing it, so a refusal changes nothing.
// The order of calls matters: to get from {64,64,1} to {16,16,16}, lower X and Y first, since
// raising Z first would ask for 64 * 64 * 16 = 65536.
bool SpriteData::Set_TileCountX(int32_t count)
{
    if (!ValidateTileCounts(count, TileCountY, TileCountZ))
        return false;
    TileCountX = count;
    return true;
}

bool SpriteData::Set_TileCountY(int32_t count)
{
    if (!ValidateTileCounts(TileCountX, count, TileCountZ))
        return false;
    TileCountY = count;
    return true;
}

bool SpriteData::Set_TileCountZ(int32_t count)
{
    if (!ValidateTileCounts(TileCountX, TileCountY, count))
        return false;
    TileCountZ = count;
    return true;
}

QEN::StrongPtr<GUI::RFImageAtlas> SpriteData::ImageAtlas()
{
    if (!Images)
        return nullptr;
    // Asked without a handle: every actor's draw asks for its atlas.
    if (Images->UnresolvedDomain.PtrIfAlive()) {
        // Replaces the member itself, so once the list is found later calls skip this branch.
        ResolveImages(Images);
        if (Images->UnresolvedDomain.lock())
            return nullptr;
        return CastTo<GUI::RFImageAtlas>(Images->Func_ConvertFormat(Root::NodeOf(GUI::RFImageAtlas::sType)));
    }
    // Mostly a format of exactly that class: its type's record is compared by address before the full cast.
    QEN::StrongPtr<Root::ResourceFormat> format = Images->Get_RFImageAtlas().lock();
    const Root::ResourceFormat* object = format.Ptr();
    // A mismatch costs only time: an atlas of a derived class goes on to the full cast below.
    if (object && &typeid(*object) == &typeid(GUI::RFImageAtlas))
        return QEN::StaticCast<GUI::RFImageAtlas>(std::move(format));
    return CastTo<GUI::RFImageAtlas>(format);
}

// Converts nothing and takes no strong pointer. Null means that ImageAtlas has to be asked, not
// that there is no atlas. The result is borrowed and lasts only as long as the format does, so it
// must not be kept.
const GUI::RFImageAtlas* SpriteData::ReadyImageAtlas() const
{
    // What ImageAtlas answers when the remembered atlas holds: the list resolved, the format alive and converted.
    const Root::ImageList* images = Images.Ptr();
    if (!images || images->UnresolvedDomain.PtrIfAlive())
        return nullptr;
    const Root::ResourceFormat* format = images->RFImageAtlas.PtrIfAlive();
    // Unlike in ImageAtlas, this type test decides the answer, because the static_cast below
    // relies on it. An atlas of a derived class gives null here.
    if (!format || !format->Is(Root::Enum_ResourceFormatStatus::E_Success)
        || &typeid(*format) != &typeid(GUI::RFImageAtlas))
        return nullptr;
    return static_cast<const GUI::RFImageAtlas*>(format);
}

// Returns the first asset that refers to the object as image, animation, model or physics shape.
// Failing that, it builds a new asset that is not added to Assets, so a repeated call builds
// another one.
QEN::StrongPtr<SpriteAsset> SpriteData::FindOrCreateAsset(const void* object) const
{
    QEN::StrongPtr<GUI::RFImageList> source;
    if (Images) {
        // Resolution works on a local handle because the method is const; the member stays a
        // placeholder, and the next call looks the list up again.
        QEN::StrongPtr<Root::ImageList> images = Images;
        if (images->UnresolvedDomain.lock()) {
            ResolveImages(images);
            if (!images->UnresolvedDomain.lock())
                source = CastTo<GUI::RFImageList>(images->Func_ConvertFormat(Root::NodeOf(GUI::RFImageList::sType)));
        } else {
            source = CastTo<GUI::RFImageList>(images->Get_RFImageList().lock());
        }
    }
    // Limits the report to one for each call, however many null entries there are.
    bool reported = false;
    for (const QEN::StrongPtr<SpriteAsset>& asset : Assets) {
        if (!asset) {
            if (!reported)
                ReportNullElement("the assets of a sprite");
            reported = true;
            continue;
        }
        if ((source && Shows(asset->ImageIndex, source->Images, object))
            || Shows(asset->AnimationIndex, Animations, object) || Shows(asset->ModelIndex, Models, object)
            || Shows(asset->PhysicsShapeIndex, PhysicsShapes, object))
            return asset;
    }
    QEN::StrongPtr<SpriteAsset> created = SpriteAsset::Func__New();
    // Lists without the object give -1: one found only at position 2 of Models gets ModelIndex 2
    // and -1 for the other three.
    created->ImageIndex = source ? PositionOf(source->Images, object) : -1;
    created->AnimationIndex = PositionOf(Animations, object);
    created->ModelIndex = PositionOf(Models, object);
    created->PhysicsShapeIndex = PositionOf(PhysicsShapes, object);
    return created;
}

QEN::StrongPtr<QEN::Abstract> SpriteData::AbstractClone() const
{
    QEN::StrongPtr<SpriteData> copy = QEN::NewPtr<SpriteData>(*this);
    if (Images)
        copy->Images = QEN::StaticCast<Root::ImageList>(Images->AbstractClone());
    copy->Animations = CloneElements(Animations);
    copy->Models = CloneElements(Models);
    copy->Assets = CloneElements(Assets);
    copy->Tiles = CloneElements(Tiles);
    // These loops must follow the cloning above, or they would redirect the original's children to
    // the copy. Assets need no such loop, since SpriteAsset has no link to its parent.
    for (const QEN::StrongPtr<SpriteAnimation>& animation : copy->Animations)
        if (animation)
            animation->Parent = copy;
    for (const QEN::StrongPtr<Root::Model>& model : copy->Models)
        if (model)
            model->ParentInstance = copy;
    for (const QEN::StrongPtr<SpriteTile>& tile : copy->Tiles)
        if (tile)
            tile->Parent = copy;
    Root::Instance::CloneFrom(copy.Ptr(), *this);
    copy->PostInit();
    return copy;
}

bool SpriteData::operator==(const SpriteData& other) const
{
    // The same pointer settles it without a deep comparison and also covers two empty handles; one
    // empty and one set handle are unequal.
    const bool images = Images.Ptr() == other.Images.Ptr()
        || (Images && other.Images && ObjectsEqual<Root::ImageList>(Images, other.Images));
    // Resource is not compared here. The plain members come before the arrays, so a difference in
    // them ends the comparison early.
    return Root::Instance::operator==(other) && TileColumns == other.TileColumns && TileAxisX == other.TileAxisX
        && TileAxisY == other.TileAxisY && TileAxisZ == other.TileAxisZ && TileCountX == other.TileCountX
        && TileCountY == other.TileCountY && TileCountZ == other.TileCountZ
        && DefaultSpriteOrientation == other.DefaultSpriteOrientation
        && DefaultTrackOrientation == other.DefaultTrackOrientation && images
        && ObjectArraysEqual(Animations, other.Animations) && ObjectArraysEqual(Models, other.Models)
        && ObjectArraysEqual(PhysicsShapes, other.PhysicsShapes) && ObjectArraysEqual(Assets, other.Assets)
        && ObjectArraysEqual(Tiles, other.Tiles);
}

// Reads into a local so that a stored count has to pass the setter. A stored 100 is out of range
// and is refused, which leaves count at its former value.
void SpriteData::SerializeTileCount(
    QEN::Serial* serial, const char* name, int32_t& count, int32_t fallback, bool (SpriteData::*setter)(int32_t))
{
    int32_t stored = count;
    serial->Serialize(name, &stored, fallback);
    // An unchanged count skips the setter, and with it a needless warning about a large grid.
    if (!serial->IsWriting() && stored != count)
        (this->*setter)(stored);
}

void SpriteData::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    if (serial->IsParenting())
        Resource = serial->GetParent<Sprite>();
    serial->Serialize("TileColumns", &TileColumns, 4);
    const Root::Vector3 zero;
    serial->SerializeMember("TileAxisX", &TileAxisX, &zero);
    serial->SerializeMember("TileAxisY", &TileAxisY, &zero);
    serial->SerializeMember("TileAxisZ", &TileAxisZ, &zero);
    // The counts are read one by one, so each is checked against whatever the other two hold at
    // that moment.
    SerializeTileCount(serial, "TileCountX", TileCountX, 8, &SpriteData::Set_TileCountX);
    SerializeTileCount(serial, "TileCountY", TileCountY, 8, &SpriteData::Set_TileCountY);
    SerializeTileCount(serial, "TileCountZ", TileCountZ, 1, &SpriteData::Set_TileCountZ);
    // As a quaternion in x, y, z, w order this is a turn of 90 degrees about z, since sine and
    // cosine of 45 degrees are both about 0.7071.
    const Root::Vector4 quarterTurn(0, 0, 0.70710683f, 0.70710683f);
    serial->SerializeMember("DefaultSpriteOrientation", &DefaultSpriteOrientation, &quarterTurn);
    serial->SerializeMember("DefaultTrackOrientation", &DefaultTrackOrientation, &quarterTurn);
    serial->SerializePointer(
        "Images", &Images, Root::NodeOf(Root::ImageList::sType), &Root::ImageList::NewAbstract, false);
    serial->SerializeChildren(
        "Animations", &Animations, Root::NodeOf(SpriteAnimation::sType), &Game::NewAbstract<SpriteAnimation>);
    serial->SerializeChildren("Models", &Models, Root::NodeOf(Root::Model::sType), &Root::Model::NewAbstract);
    serial->SerializeDynamicChildren("PhysicsShapes", &PhysicsShapes);
    // Has to happen before SerializeCustom, which records positions in PhysicsShapes: removing
    // elements afterwards would shift them.
    if (!serial->IsWriting())
        DropNullElements(PhysicsShapes, "the physics shapes of a sprite");
    serial->SerializeChildren("Assets", &Assets, Root::NodeOf(SpriteAsset::sType), &Game::NewAbstract<SpriteAsset>);
    serial->SerializeChildren("Tiles", &Tiles, Root::NodeOf(SpriteTile::sType), &Game::NewAbstract<SpriteTile>);
    // Needs Tiles and PhysicsShapes already read, because it moves shapes from the first into the
    // second.
    SerializeCustom(serial);
    Root::Instance::Serialize(serial);
}

// Moves the physics shapes held by each tile's primary pose into the sprite data's own array and,
// where the pose has sequences, builds a track that names the shape by its new position.
void SpriteData::SerializeCustom(QEN::Serial* serial)
{
    if (serial->IsWriting() || serial->IsProcessor())
        return;
    bool reported = false;
    for (const QEN::StrongPtr<SpriteTile>& tile : Tiles) {
        if (!tile) {
            if (!reported)
                ReportNullElement("the tiles of a sprite");
            reported = true;
            continue;
        }
        QEN::StrongPtr<SpritePose> pose = tile->Get_PrimaryPose();
        // Stored even when empty, so the cache matches what was just read.
        tile->CachedPrimaryPose = pose;
        if (!pose)
            continue;
        for (const QEN::StrongPtr<Shape>& shape : pose->PhysicsShapes) {
            PhysicsShapes.push_back(shape);
            if (shape)
                shape->Parent = GetThis();
            // Without sequences there is nothing to carry a track, but the shape has already been
            // moved.
            if (pose->Sequences.empty())
                continue;
            QEN::StrongPtr<SpriteSequenceTrack> track = SpriteSequenceTrack::Func__New();
            // The shape was appended just above, so it is the last element: with three shapes
            // there before, the size is now 4 and the index 3.
            track->PhysicsShapeIndex = int32_t(PhysicsShapes.size()) - 1;
            track->Shared = Enum_SpriteSequenceShared::E_AllOrientations;
            for (const QEN::StrongPtr<SpriteSequence>& sequence : pose->Sequences) {
                // The track goes to the first sequence that already has tracks, and the break
                // keeps it there, since a track has a single Parent.
                if (sequence && !sequence->Tracks.empty()) {
                    sequence->Tracks.push_back(track);
                    track->Parent = sequence;
                    break;
                }
            }
        }
        // Clearing waits until the loop over pose->PhysicsShapes has ended. With the lists empty,
        // another run over the same tiles adds no shape twice.
        for (const QEN::StrongPtr<SpritePose>& each : tile->Poses)
            if (each)
                each->PhysicsShapes.clear();
    }
}

} // namespace Game
