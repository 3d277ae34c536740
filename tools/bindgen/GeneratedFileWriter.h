// Writes generated files: a file is rewritten only when its text changes, and hand-edited member files keep
// everything but the lines the generator owns (the marker lines).
#pragma once

#include "Base/String.h"

#include <cstddef>

namespace Bindgen {

class GeneratedFileWriter {
public:
    // The first bytes of every line the generator owns inside a hand-edited file.
    static constexpr const char* Marker = "VOODOO ";

    // Writes text to path unless the file already holds it; merge keeps the hand-written lines of the old text.
    // A file that exists but cannot be read is left alone: it may hold hand-written code.
    void WriteGeneratedFile(const String& path, const String& text, bool merge);

    // The existing text with each of its marker lines replaced by the next marker line of the generated text.
    static String MergeGeneratedText(const String& existing, const String& generated);

    // The line from position up to the next line feed; false when no line feed follows.
    static bool NextLine(const String& text, size_t& position, String& line);

    // Writes through a temporary file and a rename, only when the content differs; false on failure (logged).
    static bool WriteIfChanged(const String& path, const String& text);

    int Written() const { return m_written; }

private:
    int m_written = 0;
};

} // namespace Bindgen
