// Byte-wise text operations: search, split, join, replace, trim, ASCII case and byte classes.
#pragma once

#include "Base/Array.h"
#include "Base/String.h"

#include <cstdint>

namespace QEN {

// A position that was not found; as a part limit it means no limit.
inline constexpr uint32_t TextNotFound = 0xFFFFFFFFu;
inline constexpr uint32_t TextNoLimit = 0xFFFFFFFFu;

// ---- Search and comparison (positions are byte offsets) ----

// First occurrence of pattern beginning at or after start. An empty pattern is found at start when
// start lies within the text or at its end.
uint32_t FindString(const String& text, const String& pattern, uint32_t start);
uint32_t FindStringNoCase(const String& text, const String& pattern, uint32_t start);
// Last occurrence of pattern beginning at or before start.
uint32_t FindLastString(const String& text, const String& pattern, uint32_t start);
uint32_t FindLastStringNoCase(const String& text, const String& pattern, uint32_t start);
// ASCII letters compared without case; each side ends at its first NUL byte.
bool EqualsNoCase(const String& left, const String& right);

// ---- Splitting, joining, replacing ----

// At most limit parts; empty parts are kept. An empty separator yields limit - 1 empty parts and then
// the whole text, or, without a limit, the whole text as the one part.
StringArray SplitString(const String& text, const String& separator, uint32_t limit = TextNoLimit);
StringArray SplitStringNoCase(const String& text, const String& separator, uint32_t limit = TextNoLimit);
String JoinStrings(const StringArray& parts, const String& separator);
// Left to right, without overlaps; inserted text is never searched again. An empty pattern changes nothing.
String ReplaceAll(String text, const String& pattern, const String& replacement);
String ReplaceAllNoCase(String text, const String& pattern, const String& replacement);

// ---- Trimming and case ----

// Removes leading and trailing bytes found in characters (read up to its first NUL).
String TrimString(String text, const String& characters);
String TrimStringStart(String text, const String& characters);
String TrimStringEnd(String text, const String& characters);
// ASCII letters only; the length never changes.
String ToLowerCase(String text);
String ToUpperCase(String text);

// ---- Byte classes: only the low 8 bits count; bytes 128 to 255 belong to no class ----

bool IsAlphaByte(int value);
bool IsAlnumByte(int value);
bool IsDigitByte(int value);
bool IsLowerByte(int value);
bool IsUpperByte(int value);
bool IsPrintByte(int value);
int ToLowerByte(int value);
int ToUpperByte(int value);

} // namespace QEN
