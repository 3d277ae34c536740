// The player's name and version, as shown by `qen --version` and in the log.
#pragma once

namespace QEN {

const char* ProductName();
const char* VersionText();

} // namespace QEN
