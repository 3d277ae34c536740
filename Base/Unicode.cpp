// UTF-8 and UTF-16 conversion with the replacement rules of the system's conversion functions.
#include "Base/Unicode.h"

namespace QEN {

namespace {

// Converts text between UTF-8 and UTF-16 one code point at a time. DecodeUtf8 reads a character
// and reports the bytes it used, the callers advance by that length, and AppendUtf8 writes code
// points back as bytes. Broken input never stops a conversion: it turns into U+FFFD and reading
// goes on behind it.
constexpr char32_t g_replacement = 0xFFFD;

struct DecodedChar {
    char32_t code;
    size_t length; // bytes consumed, at least 1
};

// Decodes one character at text[at]. Broken sequences yield U+FFFD and consume their maximal subpart:
// the lead byte and the continuation bytes that were still valid at their place.
DecodedChar DecodeUtf8(std::string_view text, size_t at)
{
    // The cast matters where char is signed: a lead byte such as 0xE2 would otherwise be negative
    // and pass the test for ASCII.
    auto byte = [&](size_t index) { return static_cast<unsigned char>(text[index]); };
    unsigned char lead = byte(at);
    if (lead < 0x80)
        return { lead, 1 };
    size_t needed;
    char32_t code;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of characters below
    // 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        code = lead & 0x0F;
        // The narrowed second byte rules out overlong forms after 0xE0 and 0xF0, surrogates after
        // 0xED, and codes above U+10FFFF after 0xF4.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        code = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return { g_replacement, 1 };
    }
    size_t length = 1;
    for (size_t i = 0; i < needed; ++i) {
        if (at + length >= text.size())
            return { g_replacement, length };
        unsigned char next = byte(at + length);
        unsigned char min = i == 0 ? low : 0x80;
        unsigned char max = i == 0 ? high : 0xBF;
        // The offending byte is not consumed, as it may begin a character itself: E2 82 41 gives
        // U+FFFD with length 2, and the next call reads 'A'.
        if (next < min || next > max)
            return { g_replacement, length };
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (next & 0x3F);
        ++length;
    }
    return { code, length };
}

// Expects a code point up to U+10FFFF that is no surrogate, since it checks neither; the callers
// replace such input beforehand.
void AppendUtf8(String& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Enough for any input: a decoded step takes at least one byte per unit written, and a
    // surrogate pair comes from four bytes.
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        DecodedChar decoded = DecodeUtf8(text, at);
        at += decoded.length;
        if (decoded.code >= 0x10000) {
            // U+1F600 leaves the offset 0xF600, whose upper ten bits 0x3D give D83D and whose
            // lower ten bits 0x200 give DE00.
            char32_t offset = decoded.code - 0x10000;
            out += static_cast<char16_t>(0xD800 + (offset >> 10));
            out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        } else {
            out += static_cast<char16_t>(decoded.code);
        }
    }
    return out;
}

String Utf16ToUtf8(std::u16string_view text)
{
    String out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        char16_t unit = text[at];
        if (IsHighSurrogate(unit) && at + 1 < text.size() && IsLowSurrogate(text[at + 1])) {
            char32_t code = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[at + 1]) - 0xDC00);
            AppendUtf8(out, code);
            ++at;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            // Only this unit is used up; the one after an unpaired high surrogate is read on its
            // own in the next round.
            AppendUtf8(out, g_replacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

String WideToUtf8(const char16_t* text)
{
    if (text == nullptr)
        return {};
    String converted = Utf16ToUtf8(std::u16string_view(text));
    String out;
    out.reserve(converted.size());
    for (size_t at = 0; at < converted.size(); ++at) {
        // Comparing bytes is enough, because UTF-8 uses 0x0D for nothing but CR itself. CR CR LF
        // becomes two LFs.
        if (converted[at] == '\r') {
            out += '\n';
            if (at + 1 < converted.size() && converted[at + 1] == '\n')
                ++at;
        } else {
            out += converted[at];
        }
    }
    return out;
}

String SanitizeUtf8(std::string_view text)
{
    String out;
    // Only a first estimate: a single stray byte grows to the three bytes of U+FFFD.
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        DecodedChar decoded = DecodeUtf8(text, at);
        at += decoded.length;
        AppendUtf8(out, decoded.code);
    }
    return out;
}

} // namespace QEN
