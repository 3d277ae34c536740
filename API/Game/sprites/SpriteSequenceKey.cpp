/*
 * Stores a combined key member by member and compares two answers of the closest-sequence search.
 * Each member is serialized with the neutral value it also starts with in the class, so the two
 * sets of defaults must stay the same.
 */
#include "API/Game/sprites/SpriteSequenceKey.h"

#include "API/Game/GameTypes.h"
#include "API/Game/sprites/SpriteSequence.h"
#include "Base/SerialTemplates.h"

namespace Game {

QEN::StrongPtr<SpriteSequenceKey> SpriteSequenceKey::Func__New()
{
    return NewObject<SpriteSequenceKey>();
}

void SpriteSequenceKey::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const Root::Vector3 zero(0, 0, 0);
    const Root::Vector3 one(1, 1, 1);
    const Root::Vector4 identity(0, 0, 0, 1);
    const Root::ColorHDR white(1, 1, 1, 1);
    serial->SerializeMember("Position", &Position, &zero);
    serial->SerializeMember("Scale", &Scale, &one);
    serial->SerializeMember("Orientation", &Orientation, &identity);
    serial->SerializeMember("Color", &Color, &white);
    QEN::Abstract::Serialize(serial);
}

bool SpriteSequenceResult::operator==(const SpriteSequenceResult& other) const
{
    // Identity decides here, not content: two different sequences with equal tracks give unequal
    // results, while two handles without a living sequence match.
    return Sequence.lock().Ptr() == other.Sequence.lock().Ptr() && FlipX == other.FlipX && FlipY == other.FlipY
        && FlipZ == other.FlipZ;
}

} // namespace Game
