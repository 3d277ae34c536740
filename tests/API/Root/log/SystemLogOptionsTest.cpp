// The logging switches: defaults, the serialized form, equality and switching them on by name.
#include "API/Root/log/SystemLogOptions.h"

#include "Base/SerialXMLWrite.h"

#include <gtest/gtest.h>

using Root::SystemLogOptions;

namespace {

// Returns the XML text of one record. The changed interval in the comparison record only makes the
// "Options" element appear; it does not decide which fields are written. A default record still
// omits its interval of 30, although the comparison record holds -1.
String Written(SystemLogOptions options)
{
    QEN::SerialXMLWrite writer;
    SystemLogOptions fresh;
    fresh.LogMemoryInterval = -1.0f; // differs, so the member element itself is written
    writer.SerializeMember("Options", &options, &fresh);
    String text;
    writer.Print(text);
    return text;
}

} // namespace

TEST(SystemLogOptions, NewRecordLogsEventsAndNothingElse)
{
    const SystemLogOptions options = SystemLogOptions::_New();
    EXPECT_TRUE(options.LogEvents);
    EXPECT_EQ(options.LogMemoryInterval, 30.0f);
    // Pointers to members let one loop cover the 16 switches that start as off. LogEvents is
    // missing here because it starts as on and is checked above.
    bool SystemLogOptions::*const off[] = { &SystemLogOptions::LogForceFlush, &SystemLogOptions::LogScriptExecution,
        &SystemLogOptions::LogResourceConversions, &SystemLogOptions::DisableSleep,
        &SystemLogOptions::LogNetworkingVerbose, &SystemLogOptions::LogPhysicsVerbose,
        &SystemLogOptions::LogOpenGLVerbose, &SystemLogOptions::DebugOpenGL, &SystemLogOptions::DebugPixelClicks,
        &SystemLogOptions::DebugBoundingBoxes, &SystemLogOptions::DebugVR, &SystemLogOptions::DisplayFPS,
        &SystemLogOptions::DisableLighting, &SystemLogOptions::DisableFramerateLimits,
        &SystemLogOptions::DisableCursorConstrain, &SystemLogOptions::LogForceMessageBox };
    for (bool SystemLogOptions::*field : off) {
        EXPECT_FALSE(options.*field);
        // Each switch is changed alone in a fresh record, so a field left out of the comparison
        // operator would be noticed here.
        SystemLogOptions changed;
        changed.*field = true;
        EXPECT_NE(changed, options);
    }
    // The process-wide record starts out the same.
    EXPECT_EQ(Root::gSystemLogOptions, options);
}

TEST(SystemLogOptions, DefaultRecordWritesNoField)
{
    const String text = Written(SystemLogOptions());
    // "Log" is the start of several field names, the interval among them, and does not occur in
    // the element name "Options". A plain search is therefore enough.
    EXPECT_EQ(text.find("Log"), String::npos) << text;
    EXPECT_EQ(text.find("Disable"), String::npos) << text;
}

TEST(SystemLogOptions, ChangedFieldsAreWrittenByNameAndBreakEquality)
{
    // The attribute text includes the value, so a field written under the right name with a wrong
    // value fails too. The lambdas capture nothing, which lets them convert to the plain function
    // pointer.
    struct Case {
        const char* attribute;
        void (*change)(SystemLogOptions& options);
    };
    // LogEvents is tested with false, because true is its default and would not be written. The
    // interval shows that a whole float is written without decimals: 5.0f gives "5".
    const Case cases[] = {
        { "LogEvents=\"false\"", [](SystemLogOptions& o) { o.LogEvents = false; } },
        { "LogForceFlush=\"true\"", [](SystemLogOptions& o) { o.LogForceFlush = true; } },
        { "LogMemoryInterval=\"5\"", [](SystemLogOptions& o) { o.LogMemoryInterval = 5.0f; } },
        { "DisableSleep=\"true\"", [](SystemLogOptions& o) { o.DisableSleep = true; } },
        { "DebugVR=\"true\"", [](SystemLogOptions& o) { o.DebugVR = true; } },
        { "LogForceMessageBox=\"true\"", [](SystemLogOptions& o) { o.LogForceMessageBox = true; } },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.attribute);
        // A new record for each case keeps the change made by one case out of the next.
        SystemLogOptions options;
        item.change(options);
        EXPECT_NE(options, SystemLogOptions());
        const String text = Written(options);
        EXPECT_NE(text.find(item.attribute), String::npos) << text;
    }
}

TEST(SystemLogOptions, SwitchOnSetsEachNamedSwitchAndReturnsTheUnknownNames)
{
    // Every bool switch by its name; the one written name sets exactly that field.
    bool SystemLogOptions::*const fields[] = { &SystemLogOptions::LogEvents, &SystemLogOptions::LogForceFlush,
        &SystemLogOptions::LogScriptExecution, &SystemLogOptions::LogResourceConversions,
        &SystemLogOptions::DisableSleep, &SystemLogOptions::LogNetworkingVerbose, &SystemLogOptions::LogPhysicsVerbose,
        &SystemLogOptions::LogOpenGLVerbose, &SystemLogOptions::DebugOpenGL, &SystemLogOptions::DebugPixelClicks,
        &SystemLogOptions::DebugBoundingBoxes, &SystemLogOptions::DebugVR, &SystemLogOptions::DisplayFPS,
        &SystemLogOptions::DisableLighting, &SystemLogOptions::DisableFramerateLimits,
        &SystemLogOptions::DisableCursorConstrain, &SystemLogOptions::LogForceMessageBox };
    // Must stay in the same order as the fields above, since index i pairs a name with its member.
    // A new switch has to be added to both lists.
    const char* const names[] = { "LogEvents", "LogForceFlush", "LogScriptExecution", "LogResourceConversions",
        "DisableSleep", "LogNetworkingVerbose", "LogPhysicsVerbose", "LogOpenGLVerbose", "DebugOpenGL",
        "DebugPixelClicks", "DebugBoundingBoxes", "DebugVR", "DisplayFPS", "DisableLighting", "DisableFramerateLimits",
        "DisableCursorConstrain", "LogForceMessageBox" };
    // Catches a list that was extended alone. A wrong order is found only by the loop below.
    static_assert(std::size(fields) == std::size(names));
    for (size_t i = 0; i < std::size(fields); ++i) {
        SystemLogOptions options;
        // LogEvents is on by default; it is turned off here so that switching it on by name has a
        // visible effect.
        options.LogEvents = false;
        EXPECT_TRUE(options.SwitchOn(names[i]).empty()) << names[i];
        SystemLogOptions expected;
        expected.LogEvents = false;
        expected.*fields[i] = true;
        // Comparing whole records proves that the named switch was set and that no other was
        // touched.
        EXPECT_EQ(options, expected) << names[i];
    }

    SystemLogOptions options;
    // Spaces, tabs and commas separate the names, and empty pieces such as the one in ",," are
    // skipped. Case matters, so "logphysicsverbose" is unknown; LogMemoryInterval is a number and
    // not a switch, so it is returned as well. The unknown names come back in their order, and the
    // known ones still take effect.
    const std::vector<std::string> unknown
        = options.SwitchOn(" LogPhysicsVerbose,,DebugBoundingBoxes\tlogphysicsverbose LogMemoryInterval,");
    EXPECT_EQ(unknown, (std::vector<std::string> { "logphysicsverbose", "LogMemoryInterval" }));
    SystemLogOptions expected;
    expected.LogPhysicsVerbose = true;
    expected.DebugBoundingBoxes = true;
    EXPECT_EQ(options, expected);
    // A list without names changes nothing and reports nothing, whether it is empty or holds only
    // separators.
    EXPECT_TRUE(options.SwitchOn("").empty());
    EXPECT_TRUE(options.SwitchOn(" ,\n").empty());
}
