// Hexadecimal text of numbers and byte strings.
#include "Base/HexText.h"

#include <cstdlib>
#include <cstring>

namespace QEN {

namespace {

// Turns numbers and byte strings into lower-case hexadecimal and back; both encoders read their
// digits from this one table, and HexToBytes reads its digits back through HexDigitValue.
constexpr char g_digits[] = "0123456789abcdef";

} // namespace

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

String ToHexString(uint64_t value, int width)
{
    String digits;
    // The loop runs before its test so that 0 still gives one digit. 0x2F yields "f", then "2f";
    // width 4 pads that to "002f".
    do {
        digits.insert(digits.begin(), g_digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (width > 0 && digits.size() < static_cast<size_t>(width))
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return digits;
}

uint64_t ParseHex(const String& text)
{
    return std::strtoull(text.c_str(), nullptr, 16);
}

String BytesToHex(const String& bytes)
{
    String out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // Where char is signed, a byte such as 0xE9 would be negative and index outside the table.
        auto byte = static_cast<unsigned char>(c);
        out += g_digits[byte >> 4];
        out += g_digits[byte & 0xF];
    }
    return out;
}

String HexToBytes(const String& text)
{
    String bytes(text.size() / 2, '\0');
    // Never more than text.size(), so every pair written below lies inside bytes.
    size_t digitCount = std::strlen(text.c_str());
    if (digitCount % 2 != 0)
        return bytes;
    for (size_t pair = 0; pair < digitCount / 2; ++pair) {
        int high = HexDigitValue(text[pair * 2]);
        int low = HexDigitValue(text[pair * 2 + 1]);
        if (high < 0 || low < 0)
            break;
        bytes[pair] = static_cast<char>(high * 16 + low);
    }
    return bytes;
}

} // namespace QEN
