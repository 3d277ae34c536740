// The keyframe records of a sprite track, Game::SpriteSequenceKey (one value of each animated member) and
// Game::SpriteSequenceResult (a pose's answer to which sequence faces closest).
#pragma once

#include "API/Game/GameTypeNames.h"
#include "API/Root/values/ColorHDR.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"
#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/Serial.h"

namespace Game {

// The forward declaration is enough because the result below holds only a weak handle, and it
// avoids an include cycle with the sequence and track headers.
class SpriteSequence;

// One key: a time on the pose's timeline and a value; V's default is the value that changes nothing.
template <class V, class Tag> class SpriteKeyRecord {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }

    SpriteKeyRecord() = default;
    SpriteKeyRecord(float time, const V& value)
        : Time(time)
        , Value(value)
    {
    }

    // The neutral value comes from the tag, not from V, since position and scale share the type
    // Vector3 but need zeros and ones.
    static V DefaultValue() { return Tag::Default(); }

    // Time and value are compared exactly, without a tolerance.
    bool operator==(const SpriteKeyRecord& other) const { return Time == other.Time && Value == other.Value; }

    void Serialize(QEN::Serial* serial)
    {
        serial->Serialize("Time", &Time, 0.0f);
        // A named local is needed because SerializeMember takes the address of the fallback.
        const V fallback = DefaultValue();
        serial->SerializeMember("Value", &Value, &fallback);
    }

    float Time = 0.0f;
    V Value = Tag::Default();
};

// Besides supplying the default, each tag makes its record a distinct base class. Without it,
// position and scale keys would share one instantiation and its static type handle.
struct PositionKeyTag {
    static Root::Vector3 Default() { return Root::Vector3(0, 0, 0); }
};
struct ScaleKeyTag {
    static Root::Vector3 Default() { return Root::Vector3(1, 1, 1); }
};
struct OrientationKeyTag {
    static Root::Vector4 Default() { return Root::Vector4(0, 0, 0, 1); }
};
struct ColorKeyTag {
    static Root::ColorHDR Default() { return Root::ColorHDR(1, 1, 1, 1); }
};

// The concrete key classes add no data. Each declares its own sType and GetType, which hide those
// of the base; GetType is static, so an inherited one would return the base's handle instead of
// the class's own.
class SpriteSequenceKeyPosition : public SpriteKeyRecord<Root::Vector3, PositionKeyTag> {
public:
    using SpriteKeyRecord::SpriteKeyRecord;
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }
};
class SpriteSequenceKeyScale : public SpriteKeyRecord<Root::Vector3, ScaleKeyTag> {
public:
    using SpriteKeyRecord::SpriteKeyRecord;
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }
};
class SpriteSequenceKeyOrientation : public SpriteKeyRecord<Root::Vector4, OrientationKeyTag> {
public:
    using SpriteKeyRecord::SpriteKeyRecord;
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }
};
class SpriteSequenceKeyColor : public SpriteKeyRecord<Root::ColorHDR, ColorKeyTag> {
public:
    using SpriteKeyRecord::SpriteKeyRecord;
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }
};

// Arrays whose keys all equal the default key count as empty; otherwise length and order matter.
template <class K> bool KeyArraysEqual(const QEN::Array<K>& a, const QEN::Array<K>& b)
{
    // A default key has time 0 as well as the neutral value. A position key of (0, 0, 0) at time 0
    // is therefore neutral, while the same value at time 2 is meaningful.
    const K neutral;
    auto meaningful = [&](const QEN::Array<K>& keys) {
        for (const K& key : keys)
            if (key != neutral)
                return true;
        return false;
    };
    const bool hasA = meaningful(a);
    const bool hasB = meaningful(b);
    // If either side is neutral, the arrays are equal only if both are, whatever their lengths:
    // two default keys equal one default key or an empty array.
    if (!hasA || !hasB)
        return hasA == hasB;
    if (a.size() != b.size())
        return false;
    // Keys are compared position by position, so the same keys in another order are unequal.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Holds one value of each kind together and has no time of its own, unlike the records above,
// which each pair a time with a single value.
class SpriteSequenceKey : public QEN::Abstract {
    QEN_OBJECT(SpriteSequenceKey)

public:
    static QEN::StrongPtr<SpriteSequenceKey> Func__New();
    ~SpriteSequenceKey() override = default;
    void Constructor() { }
    void PostInit() { QEN::Abstract::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const SpriteSequenceKey& other) const
    {
        return Position == other.Position && Scale == other.Scale && Orientation == other.Orientation
            && Color == other.Color && MatchEntries(other);
    }
    SpriteSequenceKey& operator=(const SpriteSequenceKey& other) = default;

    // These starting values are the neutral ones of the key tags, and Serialize passes them as
    // fallbacks; a change here must be repeated there.
    Root::Vector3 Position { 0, 0, 0 };
    Root::Vector3 Scale { 1, 1, 1 };
    Root::Vector4 Orientation { 0, 0, 0, 1 };
    Root::ColorHDR Color { 1, 1, 1, 1 };

protected:
    // The constructors are protected, so outside code obtains a key from Func__New or by cloning.
    SpriteSequenceKey() = default;
    SpriteSequenceKey(const SpriteSequenceKey& other) = default;
};

// A plain value with its own static type handle, not a QEN::Abstract, so it is returned and copied
// directly.
class SpriteSequenceResult {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }

    bool operator==(const SpriteSequenceResult& other) const;
    // A result is an answer, never stored.
    void Serialize(QEN::Serial*) { }

    // The weak handle does not keep the sequence alive, so it has to be locked before use. It is
    // empty if the pose had no sequence with tracks.
    QEN::WeakPtr<SpriteSequence> Sequence;
    // The flags name the axes on which the sequence must be mirrored to give the matched facing.
    // All three stay false for a sequence taken as drawn, and the pose's search sets FlipZ only
    // together with FlipX or FlipY.
    bool FlipX = false;
    bool FlipY = false;
    bool FlipZ = false;
};

} // namespace Game
