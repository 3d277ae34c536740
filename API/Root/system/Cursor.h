// Root::Cursor: a snapshot of the system mouse cursor; the position is read on first use and writing it moves the
// system cursor.
#pragma once

#include "API/Root/values/Vector3.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/TypeName.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class APINode;

class Cursor {
public:
    static inline QEN::WeakPtr<APINode> sType;

    // Screen pixels in X and Y; Z is kept but never read from the system.
    Vector3 Position;
    // Root::Enum_CursorPollState bits: which parts have been read from the system.
    enum_int Polled = 0;

    static Cursor _New() { return {}; }

    // Reads the system position once; later reads return it until the Position bit of Polled is cleared.
    const Vector3& Get_Position();
    // Stores v and moves the system cursor to its X and Y truncated toward zero; Polled stays.
    void Set_Position(const Vector3& v);
    enum_int Get_Polled() const { return Polled; }
    void Set_Polled(enum_int value) { Polled = value; }

    // Only "Polled" is stored, by name; the position is the system's.
    void Serialize(QEN::Serial* serial);

    bool operator==(const Cursor& other) const { return Position == other.Position && Polled == other.Polled; }
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::Cursor, "class Root::Cursor")
