// Connections, delivery order, handled records and dropping of dead connections.
#include "Toolkit/Object.h"

#include "Toolkit/App.h"
#include "Toolkit/TestWidgets.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Toolkit;
using namespace Toolkit::Testing;

namespace {

// Raises events on bare objects and compares the log of the handlers called, so the order of the
// log is the order of delivery. Disconnecting marks a connection dead but leaves it in the
// object's list; a later raise or connect takes it out, and several tests look at the list between
// those steps. Others change the list, or destroy the object itself, from inside a handler. The
// last tests cover the application object, its error reports and the wheel setting.
int g_userA = 1;
// These two serve as user data by address; their values are not read.
int g_userB = 2;

// Answers what raise_event answers: true if a handler marked the record as handled, false
// otherwise.
bool Click(gui_object& object)
{
    gui_mouse_event record;
    record.sender = &object;
    return gui_object::raise_event(record, gui_slot::on_click);
}

// Counts its own deletions in a variable of the test, which has to outlive the handler.
class Counted : public gui_event_handler {
public:
    explicit Counted(int& deleted)
        : m_deleted(deleted)
    {
    }
    ~Counted() override { ++m_deleted; }

private:
    int& m_deleted;
};

} // namespace

TEST(gui_object, RaiseWithoutConnectionsAnswersFalse)
{
    gui_object object;
    EXPECT_FALSE(Click(object));
    // An object without connections has no list at all, not an empty one.
    EXPECT_EQ(gui_object::find_connections(&object), nullptr);
}

TEST(gui_object, LatestConnectionIsCalledFirstUnlessAppended)
{
    struct Case {
        bool append;
        std::vector<std::string> expected;
    } cases[] = {
        { false, { "second click", "first click" } },
        { true, { "first click", "second click" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.append);
        std::vector<std::string> log;
        RecordingHandler first(log, "first");
        RecordingHandler second(log, "second");
        gui_object object;
        object.connect(&first, nullptr);
        // The third argument hands over ownership of the handler, the fourth puts the connection
        // at the end instead of the front.
        object.connect(&second, nullptr, false, c.append);
        EXPECT_FALSE(Click(object));
        EXPECT_EQ(log, c.expected);
    }
}

TEST(gui_object, HandledRecordStopsDelivery)
{
    std::vector<std::string> log;
    RecordingHandler later(log, "later");
    RecordingHandler stopper(log, "stopper", true);
    gui_object object;
    object.connect(&later, nullptr);
    // Connected last and so called first; once it has marked the record handled, "later" is not
    // reached.
    object.connect(&stopper, nullptr);
    EXPECT_TRUE(Click(object));
    EXPECT_EQ(log, std::vector<std::string> { "stopper click" });
}

TEST(gui_object, HandlerReceivesItsUserData)
{
    struct Probe : gui_event_handler {
        void* seen = nullptr;
        gui_object* sender = nullptr;
        void on_change(gui_event& e, void* u) override { seen = u, sender = e.sender; }
    } probe;
    gui_object object;
    object.connect(&probe, &g_userA);
    gui_event record(&object);
    gui_object::raise_event(record, gui_slot::on_change);
    EXPECT_EQ(probe.seen, &g_userA);
    EXPECT_EQ(probe.sender, &object);
}

TEST(gui_object, DisconnectMatchesUserDataAndHandler)
{
    struct Case {
        const char* name;
        bool nullHandler;
        void* userData;
        // Without a disconnect the order would be b, a, a2, the reverse of connecting. A null
        // handler matches any handler, but the user data still has to match, so b survives the
        // first case. In the second, a is paired with the user data of b and nothing matches.
        std::vector<std::string> expected;
    } cases[] = {
        { "null handler kills every connection with that user data", true, &g_userA, { "b click" } },
        { "other user data kills nothing", false, &g_userB, { "b click", "a click", "a2 click" } },
        { "handler and user data kill that one", false, &g_userA, { "b click", "a click" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        RecordingHandler a2(log, "a2"), a(log, "a"), b(log, "b");
        gui_object object;
        object.connect(&a2, &g_userA);
        object.connect(&a, &g_userA);
        object.connect(&b, &g_userB);
        if (c.nullHandler)
            object.disconnect(nullptr, c.userData);
        else if (c.userData == &g_userB)
            object.disconnect(&a, c.userData);
        else
            object.disconnect(&a2, c.userData);
        Click(object);
        EXPECT_EQ(log, c.expected);
    }
}

TEST(gui_object, DeadOnlyConnectionIsDroppedByTheNextRaise)
{
    std::vector<std::string> log;
    RecordingHandler handler(log, "h");
    gui_object object;
    object.connect(&handler, nullptr);
    object.disconnect(&handler, nullptr);
    // The dead connection is still in the list; the raise below skips it and then drops it.
    ASSERT_NE(gui_object::find_connections(&object), nullptr);
    EXPECT_FALSE(Click(object));
    EXPECT_EQ(gui_object::find_connections(&object), nullptr);
    EXPECT_TRUE(log.empty());
}

TEST(gui_object, ConnectAfterDisconnectReplacesTheDeadConnection)
{
    std::vector<std::string> log;
    RecordingHandler old(log, "old"), fresh(log, "fresh");
    gui_object object;
    object.connect(&old, nullptr);
    object.disconnect(&old, nullptr);
    object.connect(&fresh, nullptr, false, true);
    gui_connection* head = gui_object::find_connections(&object);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->handler, &fresh);
    // Appending to a list that still held the dead connection would put the new one second. Being
    // alone at the head shows that connect dropped the dead one first.
    EXPECT_EQ(head->next, nullptr);
    Click(object);
    EXPECT_EQ(log, std::vector<std::string> { "fresh click" });
}

TEST(gui_object, OwnedHandlerIsDeletedWithItsConnection)
{
    int deleted = 0;
    Counted kept(deleted);
    {
        gui_object object;
        object.connect(new Counted(deleted), nullptr, true);
        object.connect(&kept, nullptr, false);
        // Both connections were made with null user data, so this marks both dead. The raise that
        // follows drops them and deletes the owned handler, while "kept" is left to the test.
        object.disconnect(nullptr, nullptr);
        Click(object);
        EXPECT_EQ(deleted, 1);
        object.connect(new Counted(deleted), nullptr, true);
        object.disconnect_all();
        // disconnect_all deletes the owned handler at once, with no raise in between.
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(gui_object::find_connections(&object), nullptr);
    }
    // The object had no connections left, so its end deletes nothing more.
    EXPECT_EQ(deleted, 2);
}

TEST(gui_object, DroppingAnUnknownConnectionReportsAndAnswersNull)
{
    gui_object object;
    gui_connection stray;
    testing::internal::CaptureStderr();
    // The connection was never put in the object's list, so it is reported and left alone.
    EXPECT_EQ(gui_object::drop_connection(&object, &stray), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not destroy event\n");
}

TEST(gui_object, HandlerMayDestroyItsObjectDuringDelivery)
{
    struct Destroyer : gui_event_handler {
        std::unique_ptr<gui_object>* owner = nullptr;
        int calls = 0;
        // Destroys the object while raise_event is still working through its connections, so
        // delivery must not touch the object or its list afterwards.
        void on_click(gui_mouse_event&, void*) override { ++calls, owner->reset(); }
    };
    std::vector<std::string> log;
    RecordingHandler later(log, "later");
    Destroyer destroyer;
    auto object = std::make_unique<gui_object>();
    destroyer.owner = &object;
    object->connect(&later, nullptr);
    object->connect(&destroyer, nullptr);
    gui_mouse_event record;
    record.sender = object.get();
    // False because no handler marked the record; "later" is not called, as its connection went
    // with the object.
    EXPECT_FALSE(gui_object::raise_event(record, gui_slot::on_click));
    EXPECT_EQ(destroyer.calls, 1);
    EXPECT_TRUE(log.empty());
}

TEST(gui_object, HandlerMayDisconnectAndReconnectDuringDelivery)
{
    struct Swapper : gui_event_handler {
        gui_object* object = nullptr;
        gui_event_handler* replacement = nullptr;
        void on_click(gui_mouse_event&, void*) override
        {
            object->disconnect(this, nullptr);
            // The new connection goes to the front, behind the point delivery has reached, so it
            // first gets the next click. Two clicks therefore log one line.
            object->connect(replacement, nullptr);
        }
    };
    std::vector<std::string> log;
    RecordingHandler replacement(log, "replacement");
    Swapper swapper;
    gui_object object;
    swapper.object = &object;
    swapper.replacement = &replacement;
    object.connect(&swapper, nullptr);
    Click(object);
    Click(object);
    EXPECT_EQ(log, std::vector<std::string> { "replacement click" });
}

TEST(gui_app, IdleIsRaisedOnTheApplicationObject)
{
    std::vector<std::string> log;
    RecordingHandler handler(log, "h");
    gui_app& app = gui_app::instance();
    EXPECT_EQ(&app, &gui_app::instance());
    app.connect(&handler, nullptr);
    gui_app::on_idle();
    // The application object outlives this test, while the handler and the log are locals, so the
    // connection must not stay behind.
    app.disconnect_all();
    EXPECT_EQ(log, std::vector<std::string> { "h idle" });
}

TEST(gui_app, FormattedReportsAreCutAt1023Bytes)
{
    testing::internal::CaptureStderr();
    gui_app::report_errorf("value %d of %s", 7, "x");
    gui_app::report_errorf("%s", std::string(2000, 'a').c_str());
    std::string text = testing::internal::GetCapturedStderr();
    // The limit covers the text alone: 2000 bytes are cut to 1023 and the line end is added after
    // that.
    EXPECT_EQ(text, "value 7 of x\n" + std::string(1023, 'a') + "\n");
}

TEST(gui_app, WheelLinesAreAtLeastOne)
{
    FakeBackend backend;
    backend.wheel_lines = 0;
    // A back-end value of 0 is raised to 1, so a wheel step still moves something. The value is
    // asked for again on the next call, which is why the change to 4 shows at once.
    EXPECT_EQ(gui_app::get_wheel_lines(), 1);
    backend.wheel_lines = 4;
    EXPECT_EQ(gui_app::get_wheel_lines(), 4);
}
