// Child processes: the command line is split into an argument vector and started without a shell.
#include "API/Root/project/Process.h"

#include "API/Root/project/Filesystem.h"
#include "API/Root/text/NativeTextInternal.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Platform/Process.h"

namespace Root {

// Turns a path and an argument text into a running child and keeps hold of that child's process
// id. StartProcess builds the object through CreateProcessObject, which stores the command, and
// then calls Launch, which resolves the path, splits the arguments and spawns. The id belongs to
// one object: the destructor or a later successful launch releases it, and cloning, overwriting
// and serializing leave it out.
Process::Process(const Process& other)
    : QEN::Abstract(other)
    , Path(other.Path)
    , Arguments(other.Arguments)
    , ExitCode(other.ExitCode)
{
}

Process::~Process()
{
    Platform::ReleaseProcess(m_processId);
}

void Process::SetCommand(const String& path, const String& arguments)
{
    Path = path;
    Arguments = arguments;
}

bool Process::Launch()
{
    std::optional<String> program = Filesystem::ResolvePath(Path);
    // A path that does not resolve ends the launch before anything changes, so a child from an
    // earlier launch stays attached.
    if (!program)
        return false;
    // The program is one argument as it stands; the argument text is split as the child's runtime would.
    std::vector<String> argv { *program };
    for (String& argument : Platform::SplitCommandLine(detail::NativeLineEnds(Arguments)))
        argv.push_back(std::move(argument));
    int processId = Platform::SpawnProcess(*program, argv);
    if (processId < 0)
        return false;
    // The earlier child is released only once the new one runs: with id 40 held, a failed second
    // launch returns false and leaves 40 in place.
    Platform::ReleaseProcess(m_processId);
    m_processId = processId;
    return true;
}

void Process::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("Path", &Path, String());
    serial->Serialize("Arguments", &Arguments, String());
    serial->Serialize("ExitCode", &ExitCode, 0);
    QEN::Abstract::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> Process::AbstractClone() const
{
    return CloneAs<Process>(*this);
}

void Process::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    // The cast is unchecked, so the caller must pass a Process. The target's own process id is not
    // touched below.
    const Process& source = *static_cast<const Process*>(QEN::CheckPointer(other));
    QEN::Abstract::operator=(source);
    Path = source.Path;
    Arguments = source.Arguments;
    ExitCode = source.ExitCode;
}

QEN::StrongPtr<Process> CreateProcessObject(const String& path, const String& arguments)
{
    QEN::StrongPtr<Process> process = QEN::NewPtr<Process>();
    process->SetCommand(path, arguments);
    process->PostInit();
    return process;
}

QEN::StrongPtr<Process> StartProcess(const String& path, const String& arguments)
{
    QEN::StrongPtr<Process> process = CreateProcessObject(path, arguments);
    if (!process->Launch())
        return {};
    return process;
}

} // namespace Root
