/*
 * Implements an animation and its frames as a tree, with strong pointers down through Frames and
 * weak pointers up through Parent. The links up are set during a serial's parenting pass and again
 * after a clone. Get_Index depends on them, because it searches the parent's array for the object
 * instead of keeping a number.
 */
#include "API/Game/sprites/SpriteAnimation.h"

#include "API/Game/GameTypes.h"
#include "API/Game/objects/HandleArrays.h"
#include "API/Game/sprites/SpriteData.h"
#include "API/Game/sprites/SpriteSupport.h"
#include "Base/CheckPointer.h"
#include "Base/SerialTemplates.h"

namespace Game {

QEN::StrongPtr<SpriteAnimationFrame> SpriteAnimationFrame::Func__New()
{
    return NewObject<SpriteAnimationFrame>();
}

int32_t SpriteAnimationFrame::Get_Index() const
{
    // Without its animation a frame has no place: the null guard says which parent is missing.
    QEN::StrongPtr<SpriteAnimation> animation = Parent.lock();
    return FindHandle(QEN::CheckPointer(animation)->Frames, GetThis());
}

void SpriteAnimationFrame::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("ImageIndex", &ImageIndex, 0);
    serial->Serialize("Time", &Time, 0.1f);
    if (serial->IsParenting())
        Parent = serial->GetParent<SpriteAnimation>();
    QEN::Abstract::Serialize(serial);
}

QEN::StrongPtr<SpriteAnimation> SpriteAnimation::Func__New()
{
    return NewObject<SpriteAnimation>();
}

QEN::StrongPtr<QEN::Abstract> SpriteAnimation::AbstractClone() const
{
    QEN::StrongPtr<SpriteAnimation> copy = QEN::NewPtr<SpriteAnimation>(*this);
    CloneObject(copy.Ptr(), *this);
    // Until this line the copy holds the same frame objects as the original; setting Parent before
    // it would redirect the original's frames.
    copy->Frames = CloneElements(Frames);
    // Each cloned frame has to name its new animation, or Get_Index would not search the copy's
    // Frames. Elements may be null.
    for (const QEN::StrongPtr<SpriteAnimationFrame>& frame : copy->Frames)
        if (frame)
            frame->Parent = copy;
    copy->PostInit();
    return copy;
}

int32_t SpriteAnimation::Get_Index() const
{
    QEN::StrongPtr<SpriteData> data = Parent.lock();
    return FindHandle(QEN::CheckPointer(data)->Animations, GetThis());
}

bool SpriteAnimation::operator==(const SpriteAnimation& other) const
{
    // Parent takes no part, so animations with equal frames can be equal under different sprite
    // data.
    return ObjectArraysEqual(Frames, other.Frames) && MatchEntries(other);
}

void SpriteAnimation::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->SerializeChildren(
        "Frames", &Frames, Root::NodeOf(SpriteAnimationFrame::sType), &Game::NewAbstract<SpriteAnimationFrame>);
    if (serial->IsParenting())
        Parent = serial->GetParent<SpriteData>();
    QEN::Abstract::Serialize(serial);
}

} // namespace Game
