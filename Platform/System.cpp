// Facts about the machine and the running process, from POSIX calls.
#include "Platform/System.h"

#include <sys/utsname.h>

namespace Platform {

std::string KernelRelease()
{
    utsname name {};
    if (uname(&name) != 0)
        return "unknown";
    return name.release;
}

} // namespace Platform
