// System information: tick entries and the running project.
#include "API/Root/SystemInfo.h"

#include "Base/Abstract.h"
#include "Base/Log.h"

#include <algorithm>
#include <new>

namespace Root {

namespace {

// Objects held by static handles unregister their ticks while statics are destroyed, so the
// tick list is built in place and never destroyed.
QEN::Array<Callback>& Ticks()
{
    alignas(QEN::Array<Callback>) static unsigned char storage[sizeof(QEN::Array<Callback>)];
    static auto* ticks = ::new (storage) QEN::Array<Callback>();
    return *ticks;
}

QEN::WeakPtr<Project> g_appProject;

} // namespace

void SystemInfo::Func_RegisterTick(const Callback& callback)
{
    Ticks().push_back(callback);
}

void SystemInfo::Func_UnregisterTick(const QEN::Abstract* object)
{
    if (!object) {
        QEN::Log(Enum_LogProcess::E_Engine, Enum_LogLevel::E_Warning, "Could not unregister ticks of a null object.");
        return;
    }
    // Matched by control block: the object may be in its destructor, where no handle locks any more.
    QEN::PtrBlock* block = object->GetThis().Block();
    std::erase_if(Ticks(), [block](const Callback& tick) { return block && tick.Target.Block() == block; });
}

const QEN::Array<Callback>& SystemInfo::GetTicks()
{
    return Ticks();
}

const QEN::WeakPtr<Project>& SystemInfo::Get_AppProject()
{
    return g_appProject;
}

void SystemInfo::Set_AppProject(const QEN::StrongPtr<Project>& project)
{
    g_appProject = project;
}

} // namespace Root
