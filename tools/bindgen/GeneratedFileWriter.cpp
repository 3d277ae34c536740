// Generated-file writer: unchanged files stay untouched, so builds and ccache keep their results.
#include "tools/bindgen/GeneratedFileWriter.h"

#include "Base/Files.h"
#include "Base/Log.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace Bindgen {

using LogLevel = QEN::LogLevel;
using LogProcess = QEN::LogProcess;

namespace {

// Puts generated text on disk without touching files that would not change. WriteGeneratedFile
// serves files that may hold hand-written code: it reads the old text, optionally merges through
// MergeGeneratedText, compares, and writes in place. WriteIfChanged serves purely generated files
// and goes through a temporary file. Both compare against text whose CR LF ends were read as LF,
// so a file that differs in line ends alone counts as unchanged.
bool IsMarkerLine(const String& line)
{
    return line.compare(0, 7, GeneratedFileWriter::Marker) == 0;
}

// Reads the whole file with CR LF line ends taken as LF, as a text-mode read would.
bool ReadText(const String& path, String& text)
{
    // On some platforms a folder opens as a stream without an error, so it is turned away before
    // the open.
    if (QEN::IsFolder(path))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::stringstream bytes;
    bytes << file.rdbuf();
    if (file.bad())
        return false;
    const String raw = bytes.str();
    text.clear();
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        // Only a CR directly before an LF is dropped: "a\r\nb\rc" becomes "a\nb\rc".
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        text += raw[i];
    }
    return true;
}

bool WriteText(const String& path, const String& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file << text;
    // Buffered bytes may fail only when they reach the disk, so the flush comes before the
    // stream's state is taken as the result.
    file.flush();
    return bool(file);
}

} // namespace

// Moves position past the line feed on success; on false both position and line keep their values,
// which lets the merge pick up an unfinished last line.
bool GeneratedFileWriter::NextLine(const String& text, size_t& position, String& line)
{
    if (position >= text.size())
        return false;
    const size_t end = text.find('\n', position);
    if (end == String::npos)
        return false;
    line = text.substr(position, end - position);
    position = end + 1;
    return true;
}

String GeneratedFileWriter::MergeGeneratedText(const String& existing, const String& generated)
{
    String result;
    size_t existingPosition = 0;
    size_t generatedPosition = 0;
    String line;
    // Each call moves on through the generated text, so markers are paired by order, not by
    // content. With old lines "VOODOO a", "x", "VOODOO b" and generated markers "VOODOO 1",
    // "VOODOO 2" the result is "VOODOO 1", "x", "VOODOO 2". An old marker without a partner stays,
    // and surplus generated ones are dropped.
    auto take = [&](const String& old) {
        String candidate;
        while (NextLine(generated, generatedPosition, candidate)) {
            if (IsMarkerLine(candidate))
                return candidate;
        }
        return old;
    };
    while (NextLine(existing, existingPosition, line))
        result += (IsMarkerLine(line) ? take(line) : line) + "\n";
    // A last line without a line feed is kept as it stands.
    if (existingPosition < existing.size()) {
        line = existing.substr(existingPosition);
        result += IsMarkerLine(line) ? take(line) : line;
    }
    return result;
}

void GeneratedFileWriter::WriteGeneratedFile(const String& path, const String& text, bool merge)
{
    String existing;
    String newText = text;
    if (ReadText(path, existing)) {
        // An empty old file has no lines to keep and no markers to replace, so it takes the
        // generated text whole.
        if (!existing.empty() && merge)
            newText = MergeGeneratedText(existing, text);
        if (newText == existing)
            return;
        QEN::Log(LogProcess::E_Engine, LogLevel::E_Info, "Modifying file: " + path);
    } else {
        if (QEN::PathExists(path)) {
            QEN::Log(LogProcess::E_Engine, LogLevel::E_Error, "Could not read existing file: " + path);
            return;
        }
        // The length test comes first because the subtraction would wrap round for a path shorter
        // than six characters.
        if (path.size() < 6 || path.compare(path.size() - 6, 6, ".h.gen") != 0)
            QEN::Log(LogProcess::E_Engine, LogLevel::E_Info, "Creating new file: " + path);
    }
    if (!WriteText(path, newText)) {
        QEN::Log(LogProcess::E_Engine, LogLevel::E_Error, "Could not modify file: " + path);
        return;
    }
    ++m_written;
}

bool GeneratedFileWriter::WriteIfChanged(const String& path, const String& text)
{
    String existing;
    if (ReadText(path, existing) && existing == text)
        return true;
    const String temporary = path + ".tmp";
    // The rename runs only after a complete write, so a write that fails leaves the old text at
    // path. The temporary file is removed in both failure cases.
    if (!WriteText(temporary, text) || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        QEN::Log(LogProcess::E_Engine, LogLevel::E_Error, "Could not modify file: " + path);
        return false;
    }
    return true;
}

} // namespace Bindgen
