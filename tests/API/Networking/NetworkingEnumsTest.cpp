// The Networking module's enum name tables.
#include "EnumTableCheck.h"
#include "Networking/NetworkingEnums.gen.h"

TEST(NetworkingEnums, EveryTableConvertsNamesAndValuesBothWays)
{
    const EnumTableCase cases[] = {
        { "ConnectionProtocol", Networking::ConnectionRawEnums::EnumNames_ConnectionProtocol, EnumTableKind::Enum, 3 },
        { "Message", Networking::ConnectionRPCEnums::EnumNames_Message, EnumTableKind::Enum, 7 },
    };
    for (const EnumTableCase& c : cases)
        CheckEnumTable(c);
}

TEST(NetworkingEnums, MessageIdsAreTablePositions)
{
    // An enum value is its index in the name table: 2 is TLS, and 5 is the message id that the Lua
    // tests find in a plain call's frame.
    EXPECT_EQ(Networking::ConnectionRawEnums::EnumNames_ConnectionProtocol[2], "TLS");
    const QEN::StringArray& messages = Networking::ConnectionRPCEnums::EnumNames_Message;
    EXPECT_EQ(QEN::EnumNameOf(messages, 6), "RPC_Counter");
    EXPECT_EQ(int32_t(Networking::ConnectionRPCEnums::Enum_Message::E_RPC_Plain), 5);
    // With seven names, 7 is the first index past the end. It gives an empty name.
    EXPECT_EQ(QEN::EnumNameOf(messages, 7), "");
}
