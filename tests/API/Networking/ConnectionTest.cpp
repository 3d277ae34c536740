// The connection base and the module's type machinery: the list of connections, tick entries, clones, the
// plug-in hooks, and what RegisterTypes binds to each type node.
#include "API/Networking/Connection.h"

#include "API/Networking/ConnectionRaw.h"
#include "API/Networking/SendingChunk.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/LogCapture.h"
#include "NetworkingTestSupport.h"
#include "TestPaths.h"

using Networking::Connection;
using Networking::ConnectionRaw;
using Root::Enum_LogLevel;
using namespace NetTest;

namespace {

using ConnectionApi = NetworkingApi;

// Locks every weak entry and keeps the raw pointer in list order. A stale entry comes out as null,
// so comparing the result with live pointers also fails when the list holds an entry whose object
// has gone.
std::vector<const Connection*> Listed()
{
    std::vector<const Connection*> listed;
    for (const QEN::WeakPtr<Connection>& entry : Connection::Connections)
        listed.push_back(entry.lock().Ptr());
    return listed;
}

// Counts the tick entries bound to this object by comparing addresses. The pointer is not
// dereferenced, so the address of a destroyed object may be passed, as the clone check below does.
int TickEntriesOf(const QEN::Abstract* object)
{
    int count = 0;
    for (const Root::Callback& entry : Root::SystemInfo::GetTicks()) {
        if (entry.This.lock().Ptr() == object)
            ++count;
    }
    return count;
}

} // namespace

TEST_F(ConnectionApi, ListsCreatedConnectionsButNotClones)
{
    // Creation appends to the list, so the order of these two lines is the order the comparison
    // below expects.
    auto first = ConnectionRaw::Func__New();
    auto second = ConnectionRaw::Func__New();
    EXPECT_EQ(Listed(), (std::vector<const Connection*> { first.Ptr(), second.Ptr() }));
    EXPECT_EQ(TickEntriesOf(first.Ptr()), 1);
    // A clone gets a tick entry of its own but no place in Connections: the list stays at two
    // while the clone's tick count is 1.
    auto clone = QEN::StaticCast<ConnectionRaw>(first->AbstractClone());
    EXPECT_EQ(Listed().size(), 2u);
    EXPECT_EQ(TickEntriesOf(clone.Ptr()), 1);
    // The tick entry polls every frame.
    for (const Root::Callback& entry : Root::SystemInfo::GetTicks()) {
        if (entry.This.lock() == first) {
            EXPECT_EQ(entry.TickCallInterval, 0.0f);
        }
    }
    // The address is taken before the last strong handle goes. From here on it is a key for the
    // tick search and must not be dereferenced.
    const ConnectionRaw* gone = clone.Ptr();
    clone = nullptr;
    // Destroying an object that was not listed must leave the two listed entries alone, while its
    // tick entry disappears with it.
    EXPECT_EQ(Listed().size(), 2u);
    EXPECT_EQ(TickEntriesOf(gone), 0);
    // Here the destroyed object is a listed one, so its entry goes and the second connection moves
    // up to index 0.
    first = nullptr;
    EXPECT_EQ(Listed(), (std::vector<const Connection*> { second.Ptr() }));
}

TEST_F(ConnectionApi, DestructionRemovesOnlyTheFirstOfDuplicateEntries)
{
    auto kept = ConnectionRaw::Func__New();
    auto doubled = ConnectionRaw::Func__New();
    // Creation has already listed this object, so the list now reads kept, doubled, doubled.
    Connection::Connections.push_back(QEN::WeakPtr<Connection>(doubled));
    ASSERT_EQ(Connection::Connections.size(), 3u);
    // Once the object is gone, lock() can no longer tell which object an entry named. The control
    // block still can, so it is noted while the object lives.
    const QEN::PtrBlock* block = Connection::Connections[1].Block();
    doubled = nullptr;
    // Destruction takes out one entry, not every match: 3 - 1 = 2, and a stale weak entry remains
    // at index 1.
    ASSERT_EQ(Connection::Connections.size(), 2u);
    EXPECT_EQ(Connection::Connections[0].lock(), kept);
    EXPECT_EQ(Connection::Connections[1].Block(), block);
}

TEST_F(ConnectionApi, InsertsAndReplacesEntriesByObject)
{
    auto a = ConnectionRaw::Func__New();
    auto b = ConnectionRaw::Func__New();
    auto outside = ConnectionRaw::Func__New();
    // Creating the three connections listed them all. Taking index 2 off again leaves a, b in the
    // list, with the third object alive but unlisted.
    Connection::Connections.RemoveAt(2);
    // The first argument is the entry to insert in front of, the second the new value: a, b
    // becomes a, outside, b.
    Connection::Func__Insert_Connections(QEN::WeakPtr<Connection>(b), QEN::WeakPtr<Connection>(outside));
    EXPECT_EQ(Listed(), (std::vector<const Connection*> { a.Ptr(), outside.Ptr(), b.Ptr() }));
    auto stranger = ConnectionRaw::Func__New();
    // The new connection was appended at index 3 by its creation. Removing it gives an anchor that
    // is alive but not in the list.
    Connection::Connections.pop_back();
    // When the anchor is not found, nothing is inserted, neither at the front nor at the end: the
    // size stays 3.
    Connection::Func__Insert_Connections(QEN::WeakPtr<Connection>(stranger), QEN::WeakPtr<Connection>(a));
    EXPECT_EQ(Listed().size(), 3u);
    Connection::Func__SetAt_Connections(0, QEN::WeakPtr<Connection>(stranger));
    EXPECT_EQ(Listed()[0], stranger.Ptr());
    QEN::LogCapture log;
    // An index past the end is logged with the index and the size, and the list keeps its length.
    Connection::Func__SetAt_Connections(7, QEN::WeakPtr<Connection>(a));
    EXPECT_EQ(Listed().size(), 3u);
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Invalid 'Networking.Connection' array index: 7, size: 3"))
        << log.Text();
}

TEST_F(ConnectionApi, PluginHooksEmptyTheListAndLeaveConnectionsWorking)
{
    auto connection = ConnectionRaw::Func__New();
    // Neither of these two hooks touches the list. The terminate hook is the one that empties it.
    Networking::Func_PluginInit();
    Networking::Func_PluginEnd();
    EXPECT_EQ(Connection::Connections.size(), 1u);
    Networking::Func_PluginTerminate();
    EXPECT_TRUE(Connection::Connections.empty());
    // Emptying the list drops weak entries, not objects: the connection held here keeps its tick
    // entry and can still create a UDP socket.
    EXPECT_EQ(TickEntriesOf(connection.Ptr()), 1);
    EXPECT_TRUE(connection->Func_Create(ConnectionRaw::Enum_ConnectionProtocol::E_UDP));
}

TEST_F(ConnectionApi, RegisterTypesBindsEachTypeWithItsSlots)
{
    // One row per type node, telling whether it must carry a New and a Copy function. An Equal and
    // a Serialize function are expected of all three.
    struct Case {
        const char* uri;
        QEN::StrongPtr<Root::APINode> type;
        bool creatable;
        bool copies;
    } cases[] = {
        { "Networking.Connection", Root::NodeOf(Connection::sType), false, false },
        { "Networking.SendingChunk", Root::NodeOf(Networking::SendingChunk::sType), false, true },
        { "Networking.ConnectionRaw", Root::NodeOf(ConnectionRaw::sType), true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        // The look-up by URI and the one through the static type must end at the same node. The
        // assertion comes first because the node is dereferenced below.
        QEN::StrongPtr<Root::APINode> node = QEN::gAPI->Find(c.uri);
        ASSERT_TRUE(node);
        EXPECT_EQ(c.type, node);
        EXPECT_EQ(node->Get_NewFunction() != nullptr, c.creatable);
        EXPECT_EQ(node->Get_CopyFunction() != nullptr, c.copies);
        EXPECT_NE(node->Get_EqualFunction(), nullptr);
        EXPECT_NE(node->Get_SerializeFunction(), nullptr);
    }
    // By type: a raw connection is made, listed and ticking; the abstract base is not made at all.
    QEN::StrongPtr<QEN::Abstract> made = Root::NodeOf(ConnectionRaw::sType)->Func_New();
    ASSERT_TRUE(made);
    EXPECT_EQ(Root::NodeOf(made->GetType()), Root::NodeOf(ConnectionRaw::sType));
    // Func_New answers a handle of the common base, so the pointer is cast to the list's element
    // type before the addresses are compared.
    EXPECT_EQ(Listed(), (std::vector<const Connection*> { static_cast<Connection*>(made.Ptr()) }));
    {
        QEN::LogCapture log;
        EXPECT_FALSE(Root::NodeOf(Connection::sType)->Func_New());
    }
    // The base never compares equal, not even to itself; a raw connection compares its own members.
    QEN::StrongPtr<Root::APINode> base = Root::NodeOf(Connection::sType);
    EXPECT_FALSE(base->Get_EqualFunction()(made.Ptr(), made.Ptr()));
    QEN::StrongPtr<Root::APINode> raw = Root::NodeOf(ConnectionRaw::sType);
    auto other = ConnectionRaw::Func__New();
    // The equal function takes untyped addresses, as the void pointer passed for the record below
    // shows. The pointers are therefore cast to ConnectionRaw first, so that the address is the
    // one the function reads from.
    EXPECT_TRUE(
        raw->Get_EqualFunction()(static_cast<ConnectionRaw*>(made.Ptr()), static_cast<ConnectionRaw*>(made.Ptr())));
    other->Port = 9;
    EXPECT_FALSE(raw->Get_EqualFunction()(static_cast<ConnectionRaw*>(made.Ptr()), other.Ptr()));
    // A record copy keeps every field, the tag by its bytes; serializing one writes nothing.
    Networking::SendingChunk chunk;
    chunk.Offset = 3;
    chunk.Size = 4;
    chunk.Metadata = Root::StreamMemory("tag");
    chunk.Suppress = true;
    QEN::StrongPtr<Root::APINode> record = Root::NodeOf(Networking::SendingChunk::sType);
    // The copy comes back as an untyped pointer that the caller owns. It has to be returned
    // through the node's release function, which knows the type.
    void* copy = record->Get_CopyFunction()(&chunk);
    EXPECT_TRUE(record->Get_EqualFunction()(copy, &chunk));
    // Offset, Size and Suppress still match at this point, so the changed tag alone must make the
    // two records unequal.
    static_cast<Networking::SendingChunk*>(copy)->Metadata = Root::StreamMemory("other");
    EXPECT_FALSE(record->Get_EqualFunction()(copy, &chunk));
    record->Get_ReleaseFunction()(copy);
    record->Get_SerializeFunction()(&chunk, nullptr);
}

TEST_F(ConnectionApi, ClonesTakeTheQueueButNotTheSocket)
{
    auto connection = ConnectionRaw::Func__New();
    // The original needs an open socket here, or finding none in the clone would prove nothing.
    ASSERT_TRUE(connection->Func_Create(ConnectionRaw::Enum_ConnectionProtocol::E_UDP));
    connection->Func_SendString("queued", Root::StreamMemory("m"));
    connection->AddressIP = "127.0.0.1";
    auto clone = QEN::StaticCast<ConnectionRaw>(connection->AbstractClone());
    EXPECT_EQ(clone->BufferSend.Get_Data(), "queued");
    EXPECT_EQ(clone->BufferSendChunks, connection->BufferSendChunks);
    EXPECT_EQ(clone->AddressIP, "127.0.0.1");
    EXPECT_EQ(clone->GetSocket(), Platform::kNoSocket);
    EXPECT_NE(connection->GetSocket(), Platform::kNoSocket);
    // Overwriting an existing object must leave the socket out just as cloning does, otherwise two
    // objects would hold the same handle.
    clone->Overwrite(connection);
    EXPECT_EQ(clone->GetSocket(), Platform::kNoSocket);
}

TEST(NetworkingTypes, AMissingTypeNodeIsReported)
{
    // This test has no fixture, so it builds the global tree itself, at first from the Root
    // description alone.
    QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
    QEN::gAPI->ReadPluginText(ReadFile(QENTest::SourceFolder() + "/API/Root/Root.xml"));
    QEN::gAPI->ResolveIntrinsics();
    QEN::LogCapture log;
    // Without the module's description (a project that does not load the plug-in) nothing is missing.
    Networking::RegisterTypes();
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    // With the module's description, each class node it lacks is reported.
    QEN::gAPI->ReadPluginText("<namespace Name=\"Networking\"></namespace>");
    QEN::gAPI->ResolveIntrinsics();
    ASSERT_TRUE(QEN::gAPI->Find("Networking"));
    Networking::RegisterTypes();
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Could not register type.")) << log.Text();
    EXPECT_FALSE(Root::NodeOf(ConnectionRaw::sType));
    // The tree is a global and no fixture tears it down, so the incomplete one is dropped here.
    QEN::gAPI.reset();
}
