// Raw connection frames as a peer sends them: the input is cut into reads (a length byte, then that many bytes),
// each appended to the receive buffer and followed by taking every whole frame there. The first byte chooses
// stream or datagram rules.
#include "FuzzSupport.h"

#include "API/Networking/ConnectionRaw.h"

#include <algorithm>

using Networking::ConnectionRaw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    if (size == 0)
        return 0;
    QEN::StrongPtr<ConnectionRaw> connection = ConnectionRaw::Func__New();
    connection->Protocol
        = (data[0] & 1) ? ConnectionRaw::Enum_ConnectionProtocol::E_UDP : ConnectionRaw::Enum_ConnectionProtocol::E_TCP;
    size_t at = 1;
    while (at < size) {
        const size_t length = std::min<size_t>(data[at], size - at - 1);
        ++at;
        connection->BufferReceive.Set_Seek(connection->BufferReceive.Get_Size());
        connection->BufferReceive.WriteRawData(data + at, int64_t(length));
        at += length;
        for (int frames = 0; frames < 1024 && connection->Func_ReceiveMessage(); ++frames) {
            // A script reads the message as a stream.
            connection->ReceivedMessageData.Func_ReadString();
        }
    }
    return 0;
}
