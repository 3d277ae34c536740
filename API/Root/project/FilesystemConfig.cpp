// The settings-file members of Root.Filesystem: choice of the file, text conversion, the UTF-16 switch.
#include "API/Root/project/Filesystem.h"

#include "API/Root/text/NativeTextInternal.h"
#include "Base/Files.h"
#include "Base/Log.h"
#include "Base/Unicode.h"
#include "Platform/FileHandle.h"
#include "Platform/ProfileFile.h"

#include <algorithm>

namespace Root {

namespace {

// What the reading buffer of the profile functions holds, its terminator not counted.
constexpr size_t g_maxValueUnits = 65534;

std::u16string NativeText(const String& text)
{
    return QEN::Utf8ToUtf16(detail::NativeLineEnds(text));
}

bool NeedsUnicodeIni(const String& text)
{
    std::u16string wide = NativeText(text);
    return std::any_of(wide.begin(), wide.end(), [](char16_t unit) { return unit > 0xFF; });
}

std::optional<String> ConfigFile(const String& file)
{
    return Filesystem::ResolvePath(file.empty() ? Filesystem::Get_DataPath() + "/settings.ini" : file);
}

// The profile functions refuse what is not a regular file without a word: the open that names the refusal asks
// first. True when it refused.
bool RefusedConfigFile(const String& path)
{
    return QEN::OpenFileForReading(path).Result() == Platform::OpenResult::NotRegular;
}

// Text the profile functions stored earlier in 8-bit form is not UTF-8; its bytes are code points 0..255.
std::u16string FileTextAsUnicode(const String& bytes)
{
    if (QEN::SanitizeUtf8(bytes) == bytes)
        return QEN::Utf8ToUtf16(bytes);
    std::u16string wide;
    for (unsigned char byte : bytes)
        wide.push_back(byte);
    return wide;
}

void EnsureUnicodeIniFile(const String& path)
{
    String resolved = Filesystem::Func_GetAbsolutePath(path);
    if (!Filesystem::Func_FileExists(resolved)) {
        QEN::SaveFileBytes(resolved, "\xFF\xFE");
        return;
    }
    if (QEN::ReadFileBytes(resolved, 0, 2) == "\xFF\xFE")
        return;
    String bytes = QEN::ReadFileBytes(resolved, 0, INT32_MAX);
    std::u16string wide = FileTextAsUnicode(bytes);
    // Line ends are made CR LF on the code units, so that 8-bit bytes are not reinterpreted.
    String converted = "\xFF\xFE";
    for (size_t i = 0; i < wide.size(); ++i) {
        auto put = [&](char16_t unit) {
            converted.push_back(static_cast<char>(unit & 0xFF));
            converted.push_back(static_cast<char>(unit >> 8));
        };
        if (wide[i] == u'\r' || wide[i] == u'\n') {
            put(u'\r');
            put(u'\n');
            if (wide[i] == u'\r' && i + 1 < wide.size() && wide[i + 1] == u'\n')
                ++i;
        } else {
            put(wide[i]);
        }
    }
    QEN::SaveFileBytes(resolved, converted);
}

void WriteConfig(const String& key, const String& text, const String& section, const String& file, bool textIsValue,
    const char* failure)
{
    std::optional<String> path = ConfigFile(file);
    if (!path)
        return;
    // A refused file is a failed write, without the unicode conversion reading and saving it first.
    if (RefusedConfigFile(*path)) {
        QEN::LogWarning(failure + key);
        return;
    }
    if (NeedsUnicodeIni(section) || NeedsUnicodeIni(key) || (textIsValue && NeedsUnicodeIni(text)))
        EnsureUnicodeIniFile(*path);
    if (!Platform::WriteProfileString(*path, NativeText(section), NativeText(key), NativeText(text)))
        QEN::LogWarning(failure + key);
}

} // namespace

int32_t Filesystem::Func_ConfigReadInt(const String& key, int32_t fallback, const String& section, const String& file)
{
    std::optional<String> path = ConfigFile(file);
    std::u16string value;
    if (!path || RefusedConfigFile(*path)
        || !Platform::ReadProfileString(*path, NativeText(section), NativeText(key), value))
        return fallback;
    return Platform::ProfileInt(value);
}

String Filesystem::Func_ConfigReadString(
    const String& key, const String& fallback, const String& section, const String& file)
{
    std::optional<String> path = ConfigFile(file);
    std::u16string value;
    if (!path || RefusedConfigFile(*path)
        || !Platform::ReadProfileString(*path, NativeText(section), NativeText(key), value))
        value = NativeText(fallback);
    if (value.size() > g_maxValueUnits)
        value.resize(g_maxValueUnits);
    return QEN::WideToUtf8(value.c_str());
}

void Filesystem::Func_ConfigWriteInt(const String& key, int32_t value, const String& section, const String& file)
{
    WriteConfig(key, std::to_string(value), section, file, false, "Could not write config int: ");
}

void Filesystem::Func_ConfigWriteString(
    const String& key, const String& value, const String& section, const String& file)
{
    WriteConfig(key, value, section, file, true, "Could not write config string: ");
}

} // namespace Root
