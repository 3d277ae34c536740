// The position of a stream serializer is its stream's.
#include "Base/SerialStream.h"

#include "Base/Stream.h"

#include <algorithm>

namespace QEN {

int32_t SerialStream::GetSeek()
{
    return static_cast<int32_t>(m_stream->Get_Seek());
}

int64_t SerialStream::BytesLeft()
{
    return m_stream ? std::max<int64_t>(m_stream->Get_Size() - GetSeek(), 0) : 0;
}

void SerialStream::SetSeek(int32_t position)
{
    m_stream->Set_Seek(static_cast<int64_t>(static_cast<uint32_t>(position)));
}

} // namespace QEN
