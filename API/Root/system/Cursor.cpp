// The cursor record: polling and moving the system cursor, and its stored form.
#include "API/Root/system/Cursor.h"

#include "API/Root/values/ValueMathInternal.h"
#include "Base/Serial.h"
#include "Platform/Cursor.h"
#include "Root/RootEnums.gen.h"

namespace Root {

namespace {

constexpr enum_int PositionBit = static_cast<enum_int>(Enum_CursorPollState::E_Position);

} // namespace

const Vector3& Cursor::Get_Position()
{
    if (!(Polled & PositionBit)) {
        const Platform::CursorPoint point = Platform::GetCursorPosition();
        Position.X = static_cast<float>(point.x);
        Position.Y = static_cast<float>(point.y);
        Polled |= PositionBit;
    }
    return Position;
}

void Cursor::Set_Position(const Vector3& v)
{
    Position = v;
    Platform::SetCursorPosition(detail::TruncateToInt32(v.X), detail::TruncateToInt32(v.Y));
}

void Cursor::Serialize(QEN::Serial* serial)
{
    serial->SerializeFlags("Polled", EnumNames_CursorPollState, &Polled, 0);
}

} // namespace Root
