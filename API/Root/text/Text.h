// Root::Text: the static text functions of the API, also the engine's own helpers for cutting and splitting text.
#pragma once

#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Root/RootEnums.gen.h"

#include <cstdint>

namespace QEN {
class Serial;
class Abstract;
} // namespace QEN

namespace Root {

class APINode;
class MapStringVariant;

// The units and walk flags and their names come from the generated holder.
// Texts are byte strings; every position and count is in bytes. Case and character classes are the C locale's.
class Text : public TextEnums {
public:
    // The default set of the trim functions.
    static const String Whitespace;

    // Substrings: counts and positions are clamped, never an error.
    static int32_t Func_Length(const String& text);
    static String Func_CaseUpper(const String& text);
    static String Func_CaseLower(const String& text);
    static String Func_Left(const String& text, int32_t count);
    static String Func_Right(const String& text, int32_t count);
    static String Func_Middle(const String& text, int32_t start, int32_t count = 2147483647);
    static String Func_CutLeft(const String& text, int32_t count);
    static String Func_CutRight(const String& text, int32_t count);
    static String Func_CutSides(const String& text, int32_t left, int32_t right);
    static String Func_CutPortionLeft(const String& text, const String& prefix, bool caseSensitive = true);
    static String Func_CutPortionRight(const String& text, const String& suffix, bool caseSensitive = true);
    static String Func_CutPortionSides(
        const String& text, const String& prefix, const String& suffix, bool caseSensitive = true);
    static String Func_TrimLeft(const String& text, const String& characters = Whitespace);
    static String Func_TrimRight(const String& text, const String& characters = Whitespace);
    static String Func_TrimSides(const String& text, const String& characters = Whitespace);

    // Comparison and search.
    static bool Func_Equals(const String& text, const String& other, bool caseSensitive = true);
    static bool Func_Compare(const String& text, int32_t index, const String& other, bool caseSensitive = true);
    static bool Func_StartsWith(const String& text, const String& prefix, bool caseSensitive = true);
    static bool Func_EndsWith(const String& text, const String& suffix, bool caseSensitive = true);
    static bool Func_Surrounds(
        const String& text, const String& prefix, const String& suffix, bool caseSensitive = true);
    static bool Func_Contains(const String& text, const String& search, bool caseSensitive = true);
    // Reverse looks backwards from start, not from the end. Nothing found gives -1.
    static int32_t Func_Find(
        const String& text, const String& search, int32_t start = 0, bool caseSensitive = true, bool reverse = false);
    static String Func_Replace(
        const String& text, const String& search, const String& replacement, bool caseSensitive = true);

    // Splitting, joining and formatting.
    static QEN::StringArray Func_Split(
        const String& text, const String& separator, bool caseSensitive = true, int32_t limit = -1);
    static String Func_Join(const QEN::StringArray& parts, const String& separator);
    static String Func_LongestCommonPrefix(const QEN::StringArray& texts);
    static String Func_FormatUnits(int64_t value, Enum_Units units, bool showUnits = true);

    // Identifiers and validation (TextIdentifiers.cpp).
    static bool Func_ValidateIdentifier(const String& text);
    static String Func_CleanIdentifier(const String& text);
    static String Func_NextIdentifierName(const String& text);
    static bool Func_ValidateFilename(const String& text);
    static bool Func_ValidateEmail(const String& text);
    // The items of a list literal, cut at top-level commas; quotes, parentheses and braces nest.
    static QEN::StringArray SplitTopLevel(const String& text);
    // The position of the last byte that still belongs to the expression walked from start by step (+1 or -1).
    static int32_t ExpressionWalk(const String& text, int32_t start, int32_t step, int32_t flags);

    // Regular expressions, ECMAScript grammar with line anchors (TextRegex.cpp). A match result is the whole
    // match followed by every group's text; no match, a bad pattern or an input too large gives an empty array.
    static QEN::StringArray Func_RegexMatch(const String& text, const String& pattern);
    static QEN::StringArray Func_RegexSearch(const String& text, const String& pattern);
    static String Func_RegexReplace(const String& text, const String& pattern, const String& format);

    // JSON dictionaries and XML object text (TextJson.cpp, TextXml.cpp).
    static MapStringVariant Func_ReadJSONDictionary(const String& text);
    static String Func_WriteJSONDictionary(const MapStringVariant& dictionary);
    // A polymorphic read refuses a stored class outside type before making anything. Null on failure.
    static QEN::StrongPtr<QEN::Abstract> Func_ReadXMLObject(
        const String& text, const QEN::StrongPtr<APINode>& type, bool polymorphic = false);
    static String Func_WriteXMLObject(const QEN::StrongPtr<QEN::Abstract>& object, bool polymorphic = false);
    // A class of functions only: an object is equal to itself alone, and nothing of it is stored.
    bool operator==(const Text& other) const { return this == &other; }
    void Serialize(QEN::Serial*) { }
};

} // namespace Root
