// The package of the running application and the look-up of its plain entries.
#pragma once

#include "Base/Ptr.h"
#include "Base/String.h"

namespace Root {
class Package;
} // namespace Root

namespace QEN {

// The one package; set only in the Client launch mode, kept until the process ends.
extern StrongPtr<Root::Package> gPackage;

// Opens "app.qen" (or the given file) from the working folder and reads its entry table into gPackage;
// a file that cannot be opened is a fatal stop.
void ReadPackage(const String& path = "app.qen");

// The Data of the plain entry with exactly this path, valid until the next call. Without a package the
// file at that path is read instead. A missing or split entry is a fatal stop.
const String& FindPlainPackageEntry(const String& path);

} // namespace QEN
