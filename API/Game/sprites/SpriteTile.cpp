/*
 * Manages a tile's poses: deep cloning, choosing the primary pose, comparison, serialization and a
 * bounding box worked out on demand. The box comes from a walk over poses, sequences and tracks
 * that places each model or image as it stands at the start of its pose and merges the results
 * into BoundingBox, which then serves as the cache. Models, animations and the atlas belong to the
 * parent sprite data, so a detached tile cannot be measured.
 */
#include "API/Game/sprites/SpriteTile.h"

#include "API/GUI/RFImageAtlas.h"
#include "API/Game/GameTypes.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/objects/Object.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/sprites/SpriteData.h"
#include "API/Game/sprites/SpriteSupport.h"
#include "API/OpenGL/RFModel.h"
#include "Base/CheckPointer.h"
#include "Base/SerialTemplates.h"

namespace Game {

namespace {

// The track's placement at the start of its pose, in one key kept for the whole run.
const SpriteSequenceKey& PlacementAtStart(
    const SpriteData& data, const SpritePose& pose, const SpriteSequenceTrack& track)
{
    // The returned reference always names this one key, so a placement must be used up before the
    // next track is asked for.
    static const QEN::StrongPtr<SpriteSequenceKey> key = SpriteSequenceKey::Func__New();
    EvaluateTrackRepeated(data, pose, track, *key, 0.0f);
    return *key;
}

// Tells callers that a needed atlas or model format was not available. It is returned but not
// stored, so it never becomes the cached box.
const Root::Box kInvalidBox(0, 0, 0, -1, -1, -1);

} // namespace

QEN::StrongPtr<SpriteTile> SpriteTile::Func__New()
{
    return NewObject<SpriteTile>();
}

QEN::StrongPtr<QEN::Abstract> SpriteTile::AbstractClone() const
{
    QEN::StrongPtr<SpriteTile> copy = QEN::NewPtr<SpriteTile>(*this);
    CloneObject(copy.Ptr(), *this);
    // The copy gets its own pose objects, so changing a pose of one tile leaves the other alone.
    copy->Poses = CloneElements(Poses);
    // Walks up from a track, as in Func_GetKeyframe, pass through the pose's Parent, so the clones
    // have to name the copy and not the source.
    for (const QEN::StrongPtr<SpritePose>& pose : copy->Poses)
        if (pose)
            pose->Parent = copy;
    copy->PostInit();
    return copy;
}

QEN::StrongPtr<SpritePose> SpriteTile::Get_PrimaryPose() const
{
    QEN::StrongPtr<Config> config = ProjectConfig();
    // Only the first configured name counts. If no pose bears it, the first pose is taken, which
    // may itself be a null element.
    if (config && !config->SpritePoses.empty()) {
        const String& wanted = config->SpritePoses.front();
        for (const QEN::StrongPtr<SpritePose>& pose : Poses)
            if (pose && pose->Name == wanted)
                return pose;
    }
    return Poses.empty() ? nullptr : Poses.front();
}

bool SpriteTile::Get_Empty() const
{
    // Null poses count as empty, and so does a tile without poses.
    for (const QEN::StrongPtr<SpritePose>& pose : Poses)
        if (pose && !pose->Get_Empty())
            return false;
    return true;
}

int32_t SpriteTile::Get_Index() const
{
    QEN::StrongPtr<SpriteData> data = Parent.lock();
    return FindHandle(QEN::CheckPointer(data)->Tiles, GetThis());
}

Root::Box SpriteTile::Get_BoundingBox()
{
    // A size other than zero on some axis means the box is already known. Later changes to tracks
    // are not noticed here, while a tile with nothing to measure is walked again on each call.
    const Root::Vector3 cached = BoundingBox.Get_Size();
    if (cached.X != 0 || cached.Y != 0 || cached.Z != 0)
        return BoundingBox;
    QEN::StrongPtr<SpriteData> data = Parent.lock();
    if (!data)
        return BoundingBox;
    QEN::StrongPtr<GUI::RFImageAtlas> atlas = data->ImageAtlas();
    // Images lie in the plane the hologram mesh is turned into when drawn.
    static const Root::Vector4 turn = Root::Vector4::CreateAnglesXYZ(Root::Vector3(0, -1.5707964f, 0));
    // Shared by the whole walk, so it marks the first box of the tile and not of each pose.
    bool first = true;
    auto merge = [&](const Root::Box& box) {
        BoundingBox.ExpandBox(box, first);
        first = false;
    };
    for (const QEN::StrongPtr<SpritePose>& pose : Poses) {
        if (!pose)
            continue;
        for (const QEN::StrongPtr<SpriteSequence>& sequence : pose->Sequences) {
            if (!sequence)
                continue;
            for (const QEN::StrongPtr<SpriteSequenceTrack>& track : sequence->Tracks) {
                if (!track)
                    continue;
                // Only the start of the pose is measured; movement by later keys does not widen
                // the box.
                const SpriteSequenceKey& at = PlacementAtStart(*data, *pose, *track);
                // Follows the drawing's order of choice, image or animation before model. Physics
                // shapes add nothing to the box.
                if (track->ImageIndex < 0 && track->AnimationIndex < 0) {
                    if (track->ModelIndex < 0 || size_t(track->ModelIndex) >= data->Models.size())
                        continue;
                    QEN::StrongPtr<Root::Model> model = data->Models[size_t(track->ModelIndex)];
                    if (!model)
                        continue;
                    QEN::StrongPtr<OpenGL::RFModel> format = ModelFormatOf(model);
                    if (!format) {
                        // Drops what was merged so far; otherwise the next call would take the
                        // partial box for a finished one.
                        BoundingBox = Root::Box();
                        return kInvalidBox;
                    }
                    merge(TransformBox(ModelFormatBox(*format), at.Position, at.Scale, at.Orientation));
                    continue;
                }
                // All frames of an animation are gathered, not just the first, so the box covers
                // whichever frame is shown.
                QEN::Array<int32_t> images;
                if (track->ImageIndex >= 0) {
                    images.push_back(track->ImageIndex);
                } else if (size_t(track->AnimationIndex) < data->Animations.size()) {
                    if (const QEN::StrongPtr<SpriteAnimation>& animation
                        = data->Animations[size_t(track->AnimationIndex)])
                        for (const QEN::StrongPtr<SpriteAnimationFrame>& frame : animation->Frames)
                            if (frame)
                                images.push_back(frame->ImageIndex);
                }
                // Tested only once a track needs images, so a tile made of models alone is
                // measured without an atlas.
                if (!atlas) {
                    BoundingBox = Root::Box();
                    return kInvalidBox;
                }
                for (int32_t image : images) {
                    // A negative position names no item.
                    if (image < 0 || size_t(image) >= atlas->Items.size())
                        continue;
                    const Root::Vector2 item = atlas->Items[size_t(image)].Size;
                    QEN::StrongPtr<Root::Model> mesh = track->Hologram.Func_GetHologram();
                    if (!mesh)
                        continue;
                    QEN::StrongPtr<OpenGL::RFModel> format = ModelFormatOf(mesh);
                    if (!format) {
                        BoundingBox = Root::Box();
                        return kInvalidBox;
                    }
                    const Root::Vector3 scaled(at.Scale.X * item.X, at.Scale.Y * item.Y, at.Scale.Z * item.Y);
                    // Reorders the image's width, height and depth to the axes of the unturned
                    // mesh: (64, 96, 48) becomes (48, 64, 96).
                    const Root::Vector3 reordered(scaled.Z, scaled.X, scaled.Y);
                    // Combines the track's rotation with the mesh's quarter turn; quaternion
                    // products do not commute, so the operands cannot be swapped.
                    const Root::Vector4 rotation = Root::Vector4::MultiplyQuaternion(at.Orientation, turn);
                    merge(TransformBox(ModelFormatBox(*format), at.Position, reordered, rotation));
                }
            }
        }
    }
    return BoundingBox;
}

bool SpriteTile::operator==(const SpriteTile& other) const
{
    // Poses are compared by content, so a tile and its clone can be equal without sharing pose
    // objects.
    return Name == other.Name && ObjectArraysEqual(Poses, other.Poses) && DirectionCamera == other.DirectionCamera
        && DirectionNotches == other.DirectionNotches && DirectionAxes == other.DirectionAxes
        && DirectionFlip == other.DirectionFlip && DirectionRotateGraphic == other.DirectionRotateGraphic
        && RenderGroup == other.RenderGroup && BoundingBox == other.BoundingBox && MatchEntries(other);
}

void SpriteTile::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("Name", &Name, String());
    serial->SerializeChildren("Poses", &Poses, Root::NodeOf(SpritePose::sType), &Game::NewAbstract<SpritePose>);
    // The link to the data is set only while parenting, as a track does with its sequence.
    // BoundingBox is not among the members handled here.
    if (serial->IsParenting())
        Parent = serial->GetParent<SpriteData>();
    serial->Serialize("DirectionCamera", &DirectionCamera, false);
    serial->Serialize("DirectionNotches", &DirectionNotches, 8);
    serial->SerializeFlags("DirectionAxes", Root::EnumNames_Axes, &DirectionAxes, 4);
    serial->SerializeFlags("DirectionFlip", Root::EnumNames_Axes, &DirectionFlip, 1);
    serial->SerializeFlags("DirectionRotateGraphic", Root::EnumNames_Axes, &DirectionRotateGraphic, 0);
    serial->Serialize("RenderGroup", &RenderGroup, String());
    QEN::Abstract::Serialize(serial);
}

} // namespace Game
