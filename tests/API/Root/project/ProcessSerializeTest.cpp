// The process object's stored form: it is the serializer's current object while its members are written.
#include "API/Root/project/Process.h"
#include "Base/SerialXMLWrite.h"

#include <gtest/gtest.h>

namespace {

// Notes which object is current when each member is written.
class RecordingWriter : public QEN::SerialXMLWrite {
public:
    using QEN::SerialXMLWrite::Serialize;
    void Serialize(const char* name, String* value, const String& defaultValue) override
    {
        current.push_back({ name, GetThis().Ptr() });
        QEN::SerialXMLWrite::Serialize(name, value, defaultValue);
    }
    std::vector<std::pair<String, const QEN::Abstract*>> current;
};

} // namespace

TEST(ProcessSerialize, TheProcessIsTheCurrentObjectOfItsMembers)
{
    QEN::StrongPtr<Root::Process> process = Root::CreateProcessObject("tool", "--flag");
    RecordingWriter writer;
    process->Serialize(&writer);
    ASSERT_EQ(writer.current.size(), 2u);
    for (const auto& [name, object] : writer.current) {
        SCOPED_TRACE(name);
        EXPECT_EQ(object, process.Ptr());
    }
}
