// Settings files in the INI layout, read and written with the rules of the classic profile functions.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

// A file starting with FF FE is kept in UTF-16LE, any other file in 8-bit text (code units 0..255, one
// byte each). Section and key names match without regard to letter case.

// The value of key in section, without surrounding blanks and one pair of matching quotes. False when
// the file, the section or the key is missing; value is then left alone.
bool ReadProfileString(
    const std::string& path, std::u16string_view section, std::u16string_view key, std::u16string& value);

// Replaces the key's line in place, or adds it after the section's last entry, or appends the section
// with the key. The file is created (8-bit) when missing. False when it cannot be read back or written.
bool WriteProfileString(
    const std::string& path, std::u16string_view section, std::u16string_view key, std::u16string_view value);

// The decimal number at the start of a stored value (blanks, an optional sign, digits); 0 without digits.
int ProfileInt(std::u16string_view value);

// Whether the file starts with the UTF-16LE byte-order mark.
bool ProfileIsUnicode(const std::string& path);

} // namespace Platform
