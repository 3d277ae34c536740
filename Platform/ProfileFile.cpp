// INI reader and writer standing in for the profile-file functions.
#include "Platform/ProfileFile.h"

#include "Platform/FileHandle.h"

#include <climits>
#include <cstdio>
#include <vector>

namespace Platform {

namespace {

struct ProfileText {
    bool unicode = false;
    std::vector<std::u16string> lines;
};

bool ReadAllBytes(const std::string& path, std::string& bytes, bool& missing)
{
    missing = false;
    OpenResult result = OpenResult::Opened;
    FILE* file = OpenFile(path, "rb", &result);
    if (!file) {
        missing = result == OpenResult::Missing;
        return false;
    }
    char buffer[65536];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, count);
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool StartsWithMark(const std::string& bytes)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xFE;
}

ProfileText Decode(const std::string& bytes)
{
    ProfileText result;
    std::u16string text;
    if (StartsWithMark(bytes)) {
        result.unicode = true;
        // An odd last byte cannot form a unit and is dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(static_cast<char16_t>(
                static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    } else {
        for (char byte : bytes)
            text.push_back(static_cast<unsigned char>(byte));
    }
    std::u16string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        if (unit == u'\r' || unit == u'\n') {
            result.lines.push_back(line);
            line.clear();
            if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            line.push_back(unit);
        }
    }
    if (!line.empty())
        result.lines.push_back(line);
    return result;
}

std::string Encode(const ProfileText& text)
{
    std::string bytes;
    auto put = [&](char16_t unit) {
        if (text.unicode) {
            bytes.push_back(static_cast<char>(unit & 0xFF));
            bytes.push_back(static_cast<char>(unit >> 8));
        } else {
            // The caller converts the file before storing wider text; this is the last resort.
            bytes.push_back(unit > 0xFF ? '?' : static_cast<char>(unit));
        }
    };
    if (text.unicode)
        bytes = "\xFF\xFE";
    for (const std::u16string& line : text.lines) {
        for (char16_t unit : line)
            put(unit);
        put(u'\r');
        put(u'\n');
    }
    return bytes;
}

bool WriteAllBytes(const std::string& path, const std::string& bytes)
{
    // Written beside the file and renamed over it (a link keeps leading to it, a device is written in place): a
    // stop during the write leaves the file as it was.
    ReplacementFile file(path);
    if (!file.Stream())
        return false;
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) == bytes.size();
    return whole && file.Commit();
}

bool IsBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\t';
}

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char16_t Fold(char16_t unit)
{
    if ((unit >= u'A' && unit <= u'Z') || (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7))
        return unit + 0x20;
    return unit;
}

bool SameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    }
    return true;
}

// The name of a "[section]" line, or false when the line is something else.
bool SectionName(std::u16string_view line, std::u16string_view& name)
{
    line = Trim(line);
    if (line.empty() || line.front() != u'[')
        return false;
    size_t close = line.find(u']');
    name = Trim(line.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1));
    return true;
}

// The key and raw value of a "key=value" line.
bool KeyLine(std::u16string_view line, std::u16string_view& key, std::u16string_view& value)
{
    size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos)
        return false;
    key = Trim(line.substr(0, equals));
    value = Trim(line.substr(equals + 1));
    return true;
}

struct Location {
    size_t sectionLine = SIZE_MAX; // the "[section]" line
    size_t lastEntry = SIZE_MAX; // the last non-blank line of the section
    size_t keyLine = SIZE_MAX;
};

Location Find(const ProfileText& text, std::u16string_view section, std::u16string_view key)
{
    Location found;
    bool inSection = false;
    for (size_t i = 0; i < text.lines.size(); ++i) {
        std::u16string_view line = text.lines[i];
        std::u16string_view name;
        if (SectionName(line, name)) {
            if (found.sectionLine != SIZE_MAX)
                break;
            inSection = SameName(name, section);
            if (inSection)
                found.sectionLine = found.lastEntry = i;
            continue;
        }
        if (!inSection)
            continue;
        if (!Trim(line).empty())
            found.lastEntry = i;
        std::u16string_view lineKey, value;
        if (found.keyLine == SIZE_MAX && KeyLine(line, lineKey, value) && SameName(lineKey, key))
            found.keyLine = i;
    }
    return found;
}

bool Load(const std::string& path, ProfileText& text, bool& missing)
{
    std::string bytes;
    if (!ReadAllBytes(path, bytes, missing))
        return false;
    text = Decode(bytes);
    return true;
}

} // namespace

bool ReadProfileString(
    const std::string& path, std::u16string_view section, std::u16string_view key, std::u16string& value)
{
    ProfileText text;
    bool missing;
    if (!Load(path, text, missing))
        return false;
    Location found = Find(text, section, key);
    if (found.keyLine == SIZE_MAX)
        return false;
    std::u16string_view lineKey, stored;
    KeyLine(text.lines[found.keyLine], lineKey, stored);
    if (stored.size() >= 2 && stored.front() == stored.back() && (stored.front() == u'"' || stored.front() == u'\''))
        stored = stored.substr(1, stored.size() - 2);
    value = stored;
    return true;
}

bool WriteProfileString(
    const std::string& path, std::u16string_view section, std::u16string_view key, std::u16string_view value)
{
    ProfileText text;
    bool missing;
    if (!Load(path, text, missing) && !missing)
        return false;
    std::u16string entry = std::u16string(key) + u"=" + std::u16string(value);
    Location found = Find(text, section, key);
    if (found.keyLine != SIZE_MAX)
        text.lines[found.keyLine] = entry;
    else if (found.sectionLine != SIZE_MAX)
        text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(found.lastEntry + 1), entry);
    else {
        text.lines.push_back(u"[" + std::u16string(section) + u"]");
        text.lines.push_back(entry);
    }
    return WriteAllBytes(path, Encode(text));
}

int ProfileInt(std::u16string_view value)
{
    value = Trim(value);
    bool negative = false;
    if (!value.empty() && (value.front() == u'-' || value.front() == u'+')) {
        negative = value.front() == u'-';
        value.remove_prefix(1);
    }
    // Wraps like the 32-bit arithmetic of the original reader rather than overflowing.
    uint32_t number = 0;
    for (char16_t unit : value) {
        if (unit < u'0' || unit > u'9')
            break;
        number = number * 10u + static_cast<uint32_t>(unit - u'0');
    }
    if (negative)
        number = 0u - number;
    return static_cast<int>(number);
}

bool ProfileIsUnicode(const std::string& path)
{
    std::string bytes;
    bool missing;
    return ReadAllBytes(path, bytes, missing) && StartsWithMark(bytes);
}

} // namespace Platform
