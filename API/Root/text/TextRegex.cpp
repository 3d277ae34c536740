// Root::Text regular expressions: ECMAScript grammar, anchors at line ends, byte-wise and case sensitive.
#include "API/Root/text/Text.h"

#include "Base/Log.h"
#include "Platform/StackThread.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <iterator>
#include <locale>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>

namespace Root {

namespace {

// The standard library's matcher recurses once or more per byte it reaches, so a long text or a pattern with many
// states needs a deep stack. Small inputs run in place, and so do larger ones that the calling thread's stack holds;
// the others on a thread of their own with as much stack as they may need, up to a limit; inputs that could need
// more are refused before matching.
constexpr size_t kMaxRegexStackBytes = size_t(512) << 20;
constexpr size_t kInPlaceStackBytes = size_t(256) << 10;
constexpr size_t kStackSlackBytes = size_t(1) << 20;
// Stack bytes one unit of pattern weight may use per byte of text, measured with sanitizers on, with a margin.
constexpr size_t kStackPerWeightByte = 256;
constexpr size_t kMaxPatternBytes = 4096;
constexpr size_t kMaxCountedRepeat = 100000;
// The matcher backtracks, and nested repeats make it try exponentially many ways: every move over the text costs
// a step, and a match that runs out of steps fails. Each step may pass through every state of the pattern, so the
// budget shrinks as the pattern grows, down to a floor that still lets simple patterns cover the longest texts.
constexpr int64_t kMatchWork = int64_t(1) << 26;
constexpr int64_t kMinMatchSteps = int64_t(1) << 20;

thread_local int64_t t_stepsLeft = 0;

struct MatchTooLong : std::runtime_error {
    MatchTooLong()
        : std::runtime_error("the match takes too many steps (nested repeats?)")
    {
    }
};

// A text position whose moves, reads and comparisons each take a step. As small as a pointer, so the matcher's
// recursion takes no more stack than over plain pointers.
class StepIterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    StepIterator() = default;
    explicit StepIterator(const char* at)
        : m_at(at)
    {
    }
    const char* Get() const { return m_at; }

    reference operator*() const
    {
        Step();
        return *m_at;
    }
    StepIterator& operator++()
    {
        Step();
        ++m_at;
        return *this;
    }
    StepIterator operator++(int)
    {
        StepIterator old = *this;
        ++*this;
        return old;
    }
    StepIterator& operator--()
    {
        Step();
        --m_at;
        return *this;
    }
    StepIterator operator--(int)
    {
        StepIterator old = *this;
        --*this;
        return old;
    }
    friend bool operator==(const StepIterator& a, const StepIterator& b)
    {
        Step();
        return a.m_at == b.m_at;
    }

private:
    static void Step()
    {
        if (--t_stepsLeft < 0)
            throw MatchTooLong();
    }

    const char* m_at = nullptr;
};

using StepMatch = std::match_results<StepIterator>;

// ===== Traits =====
// The standard traits look the locale's facets up again at every question, and the compiler asks several questions
// of each of the 256 bytes for every bracket and class ("\d", "[0-9-.]"), building a collation key for each: most
// of a compile went there. These give the same answers from facets looked up once per locale, and take the classic
// locale's collation as the identity it is there.
class RegexTraits {
public:
    using char_type = char;
    using string_type = std::string;
    using locale_type = std::locale;
    // The ctype mask in the low bits, and one more bit for the "_" that "\w" adds.
    using char_class_type = uint32_t;

    RegexTraits() { Refresh(); }

    static size_t length(const char_type* text) { return string_type::traits_type::length(text); }
    char_type translate(char_type c) const { return c; }
    char_type translate_nocase(char_type c) const { return m_ctype->tolower(c); }

    template <class Iterator> string_type transform(Iterator first, Iterator last) const
    {
        string_type text(first, last);
        if (m_classicCollate)
            return text;
        return m_collate->transform(text.data(), text.data() + text.size());
    }
    // With traits other than the standard ones the matcher compares a back-reference with the text by their keys;
    // comparing the bytes, as it does with the standard traits, keeps both the answer and the steps it takes.
    struct StepRange {
        StepIterator first;
        StepIterator last;
        friend bool operator==(const StepRange& a, const StepRange& b)
        {
            return std::equal(a.first, a.last, b.first, b.last);
        }
    };
    StepRange transform(StepIterator first, StepIterator last) const { return { first, last }; }

    template <class Iterator> string_type transform_primary(Iterator first, Iterator last) const
    {
        string_type text(first, last);
        m_ctype->tolower(text.data(), text.data() + text.size());
        return m_classicCollate ? text : transform(text.data(), text.data() + text.size());
    }

    // Rare ("[[.hyphen.]]"), so the standard traits answer it.
    template <class Iterator> string_type lookup_collatename(Iterator first, Iterator last) const
    {
        std::regex_traits<char> standard;
        standard.imbue(m_locale);
        return standard.lookup_collatename(first, last);
    }

    template <class Iterator> char_class_type lookup_classname(Iterator first, Iterator last, bool icase = false) const
    {
        using Base = std::ctype_base;
        static const std::pair<const char*, char_class_type> names[] = { { "d", Base::digit },
            { "w", Base::alnum | kUnderscore }, { "s", Base::space }, { "alnum", Base::alnum },
            { "alpha", Base::alpha }, { "blank", Base::blank }, { "cntrl", Base::cntrl }, { "digit", Base::digit },
            { "graph", Base::graph }, { "lower", Base::lower }, { "print", Base::print }, { "punct", Base::punct },
            { "space", Base::space }, { "upper", Base::upper }, { "xdigit", Base::xdigit } };
        std::string name;
        for (; first != last; ++first)
            name += m_ctype->narrow(m_ctype->tolower(*first), 0);
        for (const auto& [text, mask] : names) {
            if (name != text)
                continue;
            if (icase && (mask & (Base::lower | Base::upper)) != 0)
                return Base::alpha;
            return mask;
        }
        return 0;
    }

    bool isctype(char_type c, char_class_type mask) const
    {
        return m_ctype->is(std::ctype_base::mask(mask & kCtypeBits), c)
            || ((mask & kUnderscore) != 0 && c == m_ctype->widen('_'));
    }

    // The standard traits read the digit with a stream in the global locale; in the classic one that reads
    // exactly the digits of the radix.
    int value(char_type c, int radix) const
    {
        if (std::locale() != std::locale::classic())
            return std::regex_traits<char>().value(c, radix);
        const int limit = radix == 8 || radix == 16 ? radix : 10;
        int digit = limit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        return digit < limit ? digit : -1;
    }

    locale_type imbue(locale_type locale)
    {
        std::swap(m_locale, locale);
        Refresh();
        return locale;
    }
    locale_type getloc() const { return m_locale; }

private:
    static_assert(sizeof(std::ctype_base::mask) <= 2, "the ctype mask must leave a bit for the underscore");
    static constexpr char_class_type kCtypeBits = 0xffff;
    static constexpr char_class_type kUnderscore = 0x10000;

    void Refresh()
    {
        m_ctype = &std::use_facet<std::ctype<char>>(m_locale);
        m_collate = &std::use_facet<std::collate<char>>(m_locale);
        m_classicCollate = m_collate == &std::use_facet<std::collate<char>>(std::locale::classic());
    }

    // The facets belong to the locale held here.
    std::locale m_locale;
    const std::ctype<char>* m_ctype = nullptr;
    const std::collate<char>* m_collate = nullptr;
    bool m_classicCollate = false;
};

using Regex = std::basic_regex<char, RegexTraits>;

StepIterator Begin(const String& text)
{
    return StepIterator(text.data());
}
StepIterator End(const String& text)
{
    return StepIterator(text.data() + text.size());
}
// Offsets and copies read the pointers themselves: they are no matching work and must not run out of steps.
size_t Offset(const String& text, const StepIterator& at)
{
    return size_t(at.Get() - text.data());
}
String Str(const std::sub_match<StepIterator>& group)
{
    return group.matched ? String(group.first.Get(), group.second.Get()) : String();
}

// Roughly the number of matcher states one byte of text may pass through: the pattern's bytes, plus the copies
// that counted repeats make of what they repeat.
size_t PatternWeight(const String& pattern)
{
    size_t weight = pattern.size() + 16;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\') {
            ++i;
            continue;
        }
        if (pattern[i] != '{')
            continue;
        size_t number = 0;
        for (size_t j = i + 1; j < pattern.size() && pattern[j] != '}'; ++j) {
            if (std::isdigit(static_cast<unsigned char>(pattern[j]))) {
                number = std::min(number * 10 + size_t(pattern[j] - '0'), kMaxCountedRepeat);
            } else {
                weight += 4 * number;
                number = 0;
            }
        }
        weight += 4 * number;
    }
    return weight;
}

// The stack the match may need, or 0 after a logged refusal.
size_t StackNeeded(const String& text, const String& pattern)
{
    if (pattern.size() > kMaxPatternBytes) {
        QEN::LogError("Regular expression pattern is longer than " + std::to_string(kMaxPatternBytes) + " bytes.");
        return 0;
    }
    const size_t weight = PatternWeight(pattern);
    if (text.size() + 1 > kMaxRegexStackBytes / kStackPerWeightByte / weight) {
        QEN::LogError(
            "Regular expression input of " + std::to_string(text.size()) + " bytes is too large for the pattern.");
        return 0;
    }
    return (text.size() + 1) * weight * kStackPerWeightByte;
}

// A back-reference or repeat count of more than nine digits: the library's parser overflows on it.
bool HasOversizedCount(const String& pattern)
{
    const auto digitsAt = [&](size_t at) {
        size_t end = at;
        while (end < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[end])))
            ++end;
        return end - at;
    };
    bool inBraces = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            if (digitsAt(i + 1) > 9)
                return true;
            ++i;
        } else if (c == '{') {
            inBraces = true;
        } else if (c == '}') {
            inBraces = false;
        } else if (inBraces && digitsAt(i) > 9) {
            return true;
        }
    }
    return false;
}

// Compiles the pattern and runs the work with it; false after a logged failure.
template <class Work> bool RunRegex(const String& text, const String& pattern, Work work)
{
    const size_t stack = StackNeeded(text, pattern);
    if (stack == 0)
        return false;
    const int64_t steps = std::max(kMinMatchSteps, kMatchWork / int64_t(PatternWeight(pattern)));
    String failure;
    if (HasOversizedCount(pattern))
        failure = "a back-reference or count has too many digits";
    auto body = [&] {
        try {
            const Regex expression(pattern, Regex::ECMAScript | Regex::multiline);
            t_stepsLeft = steps;
            work(expression);
        } catch (const std::exception& error) {
            failure = error.what();
            if (failure.empty())
                failure = "unknown failure";
        }
    };
    if (failure.empty()) {
        // In place where this thread's own stack holds the match, as the main thread's usually does.
        if (stack <= kInPlaceStackBytes || stack + kStackSlackBytes <= Platform::StackRoomLeft())
            body();
        else if (!Platform::RunWithStack(stack + kStackSlackBytes, body))
            failure = "no thread to match on";
    }
    if (failure.empty())
        return true;
    QEN::LogError("Regular expression '" + pattern + "' failed: " + failure);
    return false;
}

QEN::StringArray MatchResult(const StepMatch& match)
{
    QEN::StringArray result;
    for (const auto& group : match)
        result.push_back(Str(group));
    return result;
}

// One match's replacement by the ECMAScript rules; "$`" and "$'" are the texts before and after it in the input.
void AppendFormatted(String& out, const String& format, const StepMatch& match, const String& text)
{
    const size_t groups = match.size() - 1;
    const size_t begin = Offset(text, match[0].first);
    const size_t end = Offset(text, match[0].second);
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        const char next = i + 1 < format.size() ? format[i + 1] : '\0';
        if (c != '$' || next == '\0') {
            out += c;
            continue;
        }
        if (next == '$') {
            out += '$';
        } else if (next == '&') {
            out.append(text, begin, end - begin);
        } else if (next == '`') {
            out.append(text, 0, begin);
        } else if (next == '\'') {
            out.append(text, end, String::npos);
        } else if (std::isdigit(static_cast<unsigned char>(next))) {
            const size_t one = size_t(next - '0');
            const char third = i + 2 < format.size() ? format[i + 2] : '\0';
            const size_t two = std::isdigit(static_cast<unsigned char>(third)) ? one * 10 + size_t(third - '0') : 0;
            if (two >= 1 && two <= groups) {
                out += Str(match[two]);
                i += 2;
                continue;
            }
            if (one >= 1 && one <= groups)
                out += Str(match[one]);
            else
                out.append(format, i, 2);
        } else {
            out += c;
            continue;
        }
        ++i;
    }
}

} // namespace

QEN::StringArray Text::Func_RegexMatch(const String& text, const String& pattern)
{
    QEN::StringArray result;
    RunRegex(text, pattern, [&](const Regex& expression) {
        StepMatch match;
        if (std::regex_match(Begin(text), End(text), match, expression))
            result = MatchResult(match);
    });
    return result;
}

QEN::StringArray Text::Func_RegexSearch(const String& text, const String& pattern)
{
    QEN::StringArray result;
    RunRegex(text, pattern, [&](const Regex& expression) {
        StepMatch match;
        if (std::regex_search(Begin(text), End(text), match, expression))
            result = MatchResult(match);
    });
    return result;
}

String Text::Func_RegexReplace(const String& text, const String& pattern, const String& format)
{
    String result;
    const bool done = RunRegex(text, pattern, [&](const Regex& expression) {
        size_t copied = 0;
        // As the standard match iterator goes (whose comparisons may not fail): an empty match is retried as a
        // non-empty one at the same place, then the search moves on by one byte.
        StepMatch match;
        // Past the start, the byte before a search is there for "^" and "\b" to look at.
        auto search = [&](size_t from, std::regex_constants::match_flag_type flags) {
            if (from > 0)
                flags |= std::regex_constants::match_prev_avail;
            return std::regex_search(StepIterator(text.data() + from), End(text), match, expression, flags);
        };
        bool found = search(0, std::regex_constants::match_default);
        while (found) {
            const size_t begin = Offset(text, match[0].first);
            const size_t end = Offset(text, match[0].second);
            result.append(text, copied, begin - copied);
            AppendFormatted(result, format, match, text);
            copied = end;
            size_t from = end;
            if (begin == end) {
                if (end == text.size())
                    break;
                if (search(end, std::regex_constants::match_not_null | std::regex_constants::match_continuous))
                    continue;
                ++from;
            }
            found = search(from, std::regex_constants::match_default);
        }
        result.append(text, copied, String::npos);
    });
    return done ? result : text;
}

} // namespace Root
