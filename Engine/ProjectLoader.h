// Reading "project.xml" into the running project and handing the package to its resources.
#pragma once

#include "Base/Ptr.h"
#include "Base/String.h"

namespace Root {
class Project;
} // namespace Root

namespace QEN {

// The running project; set by LoadProject, kept until the process ends.
extern StrongPtr<Root::Project> gProject;

// Reads the project from its XML text, loads it, puts its application node "App" first under the API root and
// makes it the running project. With a package (the Client launch mode) every resource's package-entry format
// reads from it. A document that does not parse is logged at level Error and leaves an empty project.
StrongPtr<Root::Project> LoadProject(const String& projectText);

} // namespace QEN
