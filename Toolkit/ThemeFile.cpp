// Reading theme files and turning their values into colours, sizes and rectangles.
#include "Toolkit/ThemeFile.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace Toolkit {

namespace {

constexpr const char* g_whiteSpace = " \t\n\v\f\r";

// The standard conversion: leading blanks, a sign and (base 16) a "0x" prefix are accepted and it stops
// at the first non-digit. A value without digits or outside 32 bits fails instead of stopping the program.
bool ToInt32(const std::string& text, int base, int32_t& result)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(begin, &end, base);
    if (end == begin || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return false;
    result = int32_t(value);
    return true;
}

template <size_t N> bool ToInts(const std::string& value, int32_t (&numbers)[N])
{
    std::vector<std::string> pieces = gui_theme_file::split(value);
    if (pieces.size() != N)
        return false;
    for (size_t i = 0; i < N; ++i) {
        if (!ToInt32(pieces[i], 10, numbers[i]))
            return false;
    }
    return true;
}

} // namespace

gui_theme_file::gui_theme_file(const std::string& path)
{
    parse(path);
}

void gui_theme_file::trim(std::string& text)
{
    size_t last = text.find_last_not_of(g_whiteSpace);
    if (last == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(g_whiteSpace));
}

void gui_theme_file::parse(const std::string& path)
{
    m_sections.clear();
    std::ifstream file(path);
    section* current = &get_section("Default");
    std::string line;
    while (std::getline(file, line)) {
        trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::string name = line.substr(1, line.size() - 2);
            if (!name.empty())
                current = &get_section(name);
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // The first occurrence of a key in a section wins.
        current->emplace(line.substr(0, equals), line.substr(equals + 1));
    }
}

gui_theme_file::section& gui_theme_file::get_section(const std::string& name)
{
    return m_sections[name];
}

std::pair<std::string, bool> gui_theme_file::lookup(const std::string& sectionName, const std::string& key) const
{
    auto found = m_sections.find(sectionName);
    if (found == m_sections.end())
        return { std::string(), false };
    auto value = found->second.find(key);
    if (value == found->second.end())
        return { std::string(), false };
    return { value->second, true };
}

bool gui_theme_file::has_key(const std::string& sectionName, const std::string& key) const
{
    return lookup(sectionName, key).second;
}

std::string gui_theme_file::get_string(
    const std::string& sectionName, const std::string& key, const std::string& fallback) const
{
    auto [value, found] = lookup(sectionName, key);
    return found ? value : fallback;
}

gui_color gui_theme_file::get_color(const std::string& sectionName, const std::string& key, gui_color fallback) const
{
    auto [value, found] = lookup(sectionName, key);
    int32_t word = 0;
    if (!found || value.size() < 2 || value[0] != '#' || !ToInt32(value.substr(1), 16, word))
        return fallback;
    return gui_color(uint32_t(word));
}

gui_size gui_theme_file::get_size(const std::string& sectionName, const std::string& key, gui_size fallback) const
{
    auto [value, found] = lookup(sectionName, key);
    int32_t numbers[2];
    if (!found || !ToInts(value, numbers))
        return fallback;
    return gui_size(numbers[0], numbers[1]);
}

gui_rect gui_theme_file::get_rect(const std::string& sectionName, const std::string& key, gui_rect fallback) const
{
    auto [value, found] = lookup(sectionName, key);
    int32_t numbers[4];
    if (!found || !ToInts(value, numbers))
        return fallback;
    return gui_rect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

std::vector<std::string> gui_theme_file::split(const std::string& value)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < value.size()) {
        size_t comma = value.find(',', start);
        if (comma == std::string::npos)
            comma = value.size();
        std::string piece = value.substr(start, comma - start);
        trim(piece);
        pieces.push_back(std::move(piece));
        start = comma + 1;
    }
    return pieces;
}

} // namespace Toolkit
