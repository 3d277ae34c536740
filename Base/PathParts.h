// The folder, name and extension of a path text, and the working folder.
#pragma once

#include "Base/String.h"

namespace QEN {

// Both / and \ separate levels; results use /. A leading "//name" is a share root and the text up to the
// first colon (as in "C:") a drive root; a leading / alone is the root folder. Ill-formed UTF-8 comes
// back as U+FFFD.

// The parent followed by one /: "a/b/c.txt" gives "a/b/", a bare name "/", "/x.txt" "//".
String GetParentFolder(const String& path);
// The last name without its extension: "a/b/c.tar.gz" gives "c.tar", a trailing separator ".".
String GetPathStem(const String& path);
// The extension of the last name with its point: ".gz"; ".profile" is all extension; "." and ".." have none.
String GetPathExtension(const String& path);
// The working folder with / separators and no trailing / of its own (the root stays "/").
String GetWorkingFolder();

} // namespace QEN
