// The default Serialize of engine objects: property scripts, and the walk of script-declared members.
#include "Base/Abstract.h"

#include "Base/InstanceMeta.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "SerialTestObjects.h"

#include <gtest/gtest.h>

using namespace QENTest;

namespace {

// A native class that keeps the default Serialize.
class Plain : public Abstract {
    // Plain adds no members and no Serialize of its own, so what the tests see comes from
    // Abstract's default.
    QEN_OBJECT(Plain)

protected:
    Plain() = default;
};

} // namespace

TEST(Abstract, NativeObjectWritesOnlyItsPropertyScripts)
{
    TestTree tree;
    StrongPtr<Plain> plain = QEN::NewPtr<Plain>();
    String data;
    QEN::SerialBinaryWrite writer(&data);
    plain->Serialize(&writer);
    // The length is given because a plain literal would end at its first NUL.
    EXPECT_EQ(data, String(4, '\0'));
    EXPECT_FALSE(plain->mMeta);

    QEN::SerialXMLWrite xml;
    plain->Serialize(&xml);
    String text;
    xml.Print(text);
    // Print leaves a NUL at the end of the text, which has to be appended by hand for the
    // comparison to hold.
    EXPECT_EQ(text, String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root/>\n") + '\0');
}

TEST(Abstract, ReadingPropertyScriptsGivesTheObjectItsMetadata)
{
    TestTree tree;
    StrongPtr<Plain> stored = QEN::NewPtr<Plain>();
    stored->mMeta = std::make_unique<QEN::InstanceMeta>();
    QEN::PropertyPath path { { "Visible" }, { -1 } };
    // A script under one path is enough to make the written text differ from the empty root.
    stored->mMeta->mPropertyScripts[path] = QEN::NewPtr<QENTest::TestScript>();
    QEN::SerialXMLWrite writer;
    stored->Serialize(&writer);
    String text;
    writer.Print(text);

    StrongPtr<Plain> read = QEN::NewPtr<Plain>();
    QEN::SerialXMLRead reader;
    // The text goes to the reader with the trailing NUL that Print left in it.
    reader.Parse(text);
    read->Serialize(&reader);
    ASSERT_TRUE(read->mMeta);
    EXPECT_EQ(read->mMeta->mPropertyScripts.size(), 1u);
    EXPECT_TRUE(read->mMeta->mPropertyScripts.at(path));

    StrongPtr<Plain> empty = QEN::NewPtr<Plain>();
    QEN::SerialXMLRead emptyReader;
    emptyReader.Parse("<Root/>");
    empty->Serialize(&emptyReader);
    // Reading a root with no scripts must not create metadata.
    EXPECT_FALSE(empty->mMeta);
}

TEST(Abstract, WalksScriptDeclaredMembersBeforeThePropertyScripts)
{
    TestTree tree;
    static std::vector<Abstract*> s_walked;
    // The hook's lambda captures nothing, so it reaches the list through static storage, which
    // would keep entries from an earlier run.
    s_walked.clear();
    // Starting from the current hooks leaves the other callbacks in place.
    QEN::SerialHooks hooks = QEN::GetSerialHooks();
    hooks.SerializeInstanceMembers = [](Abstract& object, QEN::Serial* serial) {
        s_walked.push_back(&object);
        int32_t value = 7;
        serial->Serialize("Declared", &value, 0);
    };
    QEN::SerialHooks previous = QEN::SetSerialHooks(hooks);
    StrongPtr<Plain> plain = QEN::NewPtr<Plain>();
    String data;
    QEN::SerialBinaryWrite writer(&data);
    plain->Serialize(&writer);
    QEN::SetSerialHooks(previous);
    EXPECT_EQ(s_walked, std::vector<Abstract*> { plain.Ptr() });
    // The int32 value 7 comes first as 07 00 00 00, and the four zero bytes of the empty property
    // scripts follow it.
    EXPECT_EQ(data, String("\x07\0\0\0\0\0\0\0", 8));
}
