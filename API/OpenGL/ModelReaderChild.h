// The model reader's program run for one read (ModelReaderChild.cpp).
#pragma once

#include "API/OpenGL/ModelReader/ModelReader.h"

#include <string>

namespace OpenGL {

// Reads mainName in the program at that path, serving its files from the channel, within the reader's memory and
// time limits. False with the failure when no answer came: the reader refused the file or failed on it, stopped,
// ran out of time, or could not be started.
bool RunModelReaderChild(const std::string& program, const std::string& mainName, ModelSourceKind kind,
    ModelFileChannel& files, std::string& answer, ModelReadFailure& failure);

} // namespace OpenGL
