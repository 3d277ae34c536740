// Body identities: an index into the system's body table plus a sequence number that changes on reuse.
#pragma once

#include "Support/jolt/Core.h"

namespace Support::Jolt {

class BodyID {
public:
    static constexpr uint32 cInvalidBodyID = 0xffffffff;
    static constexpr uint32 cMaxBodyIndex = (1u << 23) - 1;
    static constexpr uint8 cMaxSequenceNumber = 0xff;

    BodyID() = default;
    explicit BodyID(uint32 id)
        : m_ID(id)
    {
    }
    BodyID(uint32 index, uint8 sequenceNumber)
        : m_ID((uint32(sequenceNumber) << 23) | index)
    {
    }

    uint32 GetIndex() const { return m_ID & cMaxBodyIndex; }
    uint8 GetSequenceNumber() const { return uint8(m_ID >> 23); }
    uint32 GetIndexAndSequenceNumber() const { return m_ID; }
    bool IsInvalid() const { return m_ID == cInvalidBodyID; }

    bool operator==(const BodyID& other) const = default;
    bool operator<(const BodyID& other) const { return m_ID < other.m_ID; }

private:
    uint32 m_ID = cInvalidBodyID;
};

// Names one leaf of a body's shape. Here it is the child index in the body's compound shape; a body
// whose shape is not a compound has the empty ID.
class SubShapeID {
public:
    static constexpr uint32 cEmpty = 0xffffffff;

    SubShapeID() = default;
    uint32 GetValue() const { return m_Value; }
    void SetValue(uint32 value) { m_Value = value; }
    bool IsEmpty() const { return m_Value == cEmpty; }
    bool operator==(const SubShapeID& other) const = default;

private:
    uint32 m_Value = cEmpty;
};

// One touching pair of sub-shapes of two bodies: the key of a contact.
class SubShapeIDPair {
public:
    SubShapeIDPair() = default;
    SubShapeIDPair(const BodyID& body1, const SubShapeID& subShape1, const BodyID& body2, const SubShapeID& subShape2)
        : m_Body1(body1)
        , m_SubShape1(subShape1)
        , m_Body2(body2)
        , m_SubShape2(subShape2)
    {
    }

    const BodyID& GetBody1ID() const { return m_Body1; }
    const SubShapeID& GetSubShapeID1() const { return m_SubShape1; }
    const BodyID& GetBody2ID() const { return m_Body2; }
    const SubShapeID& GetSubShapeID2() const { return m_SubShape2; }
    bool operator==(const SubShapeIDPair& other) const = default;

private:
    BodyID m_Body1;
    SubShapeID m_SubShape1;
    BodyID m_Body2;
    SubShapeID m_SubShape2;
};

} // namespace Support::Jolt
