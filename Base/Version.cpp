// The player's name and version; the number comes from the build.
#include "Base/Version.h"

#ifndef QEN_VERSION_TEXT
#define QEN_VERSION_TEXT "0.0.0"
#endif

namespace QEN {

const char* ProductName()
{
    return "QEN Player";
}

const char* VersionText()
{
    return QEN_VERSION_TEXT;
}

} // namespace QEN
