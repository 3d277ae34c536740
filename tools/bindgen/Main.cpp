// qen-bindgen: writes the binding glue of one API module from the descriptions, as the player builds the tree.
#include "API/Root/tree/APINode.h"
#include "Base/Files.h"
#include "Base/LogCore.h"
#include "Engine/ApiBuilder.h"
#include "tools/bindgen/BindgenCommand.h"

#include <cstdio>

namespace {

// The command reports on its standard error; a warning or worse makes it fail.
class ConsoleLogCore : public QEN::LogCore {
public:
    void Add(const QEN::LogRecord& record) override
    {
        std::fprintf(stderr, "%s\n", QEN::FormatLogLine(record).c_str());
        if (record.level >= Root::Enum_LogLevel::E_Warning)
            m_failed = true;
    }
    bool Failed() const { return m_failed; }

private:
    bool m_failed = false;
};

} // namespace

int main(int argc, char** argv)
{
    ConsoleLogCore core;
    QEN::SetLogCore(&core);
    const int result = Bindgen::RunCommand(argc, argv);
    QEN::SetLogCore(nullptr);
    return result != 0 || core.Failed() ? 1 : 0;
}
