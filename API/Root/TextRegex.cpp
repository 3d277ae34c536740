// Root::Text regular expressions: ECMAScript grammar, anchors at line ends, byte-wise and case sensitive.
#include "API/Root/Text.h"

#include "Base/Log.h"
#include "Platform/StackThread.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <regex>

namespace Root {

namespace {

// The standard library's matcher recurses once or more per byte it reaches, so a long text or a pattern with many
// states needs a deep stack. Small inputs run in place; larger ones on a thread of their own with as much stack as
// they may need, up to a limit; inputs that could need more are refused before matching.
constexpr size_t kMaxRegexStackBytes = size_t(512) << 20;
constexpr size_t kInPlaceStackBytes = size_t(256) << 10;
constexpr size_t kStackSlackBytes = size_t(1) << 20;
// Stack bytes one unit of pattern weight may use per byte of text, measured with sanitizers on, with a margin.
constexpr size_t kStackPerWeightByte = 256;
constexpr size_t kMaxPatternBytes = 4096;
constexpr size_t kMaxCountedRepeat = 100000;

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
        QEN::Log(Enum_LogProcess::E_Engine, Enum_LogLevel::E_Error,
            "Regular expression pattern is longer than " + std::to_string(kMaxPatternBytes) + " bytes.");
        return 0;
    }
    const size_t weight = PatternWeight(pattern);
    if (text.size() + 1 > kMaxRegexStackBytes / kStackPerWeightByte / weight) {
        QEN::Log(Enum_LogProcess::E_Engine, Enum_LogLevel::E_Error,
            "Regular expression input of " + std::to_string(text.size()) + " bytes is too large for the pattern.");
        return 0;
    }
    return (text.size() + 1) * weight * kStackPerWeightByte;
}

// Compiles the pattern and runs the work with it; false after a logged failure.
template <class Work> bool RunRegex(const String& text, const String& pattern, Work work)
{
    const size_t stack = StackNeeded(text, pattern);
    if (stack == 0)
        return false;
    String failure;
    auto body = [&] {
        try {
            const std::regex expression(pattern, std::regex::ECMAScript | std::regex::multiline);
            work(expression);
        } catch (const std::exception& error) {
            failure = error.what();
            if (failure.empty())
                failure = "unknown failure";
        }
    };
    if (stack <= kInPlaceStackBytes)
        body();
    else if (!Platform::RunWithStack(stack + kStackSlackBytes, body))
        failure = "no thread to match on";
    if (failure.empty())
        return true;
    QEN::Log(
        Enum_LogProcess::E_Engine, Enum_LogLevel::E_Error, "Regular expression '" + pattern + "' failed: " + failure);
    return false;
}

QEN::StringArray MatchResult(const std::smatch& match)
{
    QEN::StringArray result;
    for (const auto& group : match)
        result.push_back(group.str());
    return result;
}

// One match's replacement by the ECMAScript rules; "$`" and "$'" are the texts before and after it in the input.
void AppendFormatted(String& out, const String& format, const std::smatch& match, const String& text)
{
    const size_t groups = match.size() - 1;
    const size_t begin = static_cast<size_t>(match[0].first - text.begin());
    const size_t end = static_cast<size_t>(match[0].second - text.begin());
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
                out += match.str(two);
                i += 2;
                continue;
            }
            if (one >= 1 && one <= groups)
                out += match.str(one);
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
    RunRegex(text, pattern, [&](const std::regex& expression) {
        std::smatch match;
        if (std::regex_match(text, match, expression))
            result = MatchResult(match);
    });
    return result;
}

QEN::StringArray Text::Func_RegexSearch(const String& text, const String& pattern)
{
    QEN::StringArray result;
    RunRegex(text, pattern, [&](const std::regex& expression) {
        std::smatch match;
        if (std::regex_search(text, match, expression))
            result = MatchResult(match);
    });
    return result;
}

String Text::Func_RegexReplace(const String& text, const String& pattern, const String& format)
{
    String result;
    const bool done = RunRegex(text, pattern, [&](const std::regex& expression) {
        size_t copied = 0;
        // The iterator retries an empty match as a non-empty one at the same place, then moves on by one byte.
        for (std::sregex_iterator it(text.begin(), text.end(), expression), end; it != end; ++it) {
            const std::smatch& match = *it;
            const size_t begin = static_cast<size_t>(match[0].first - text.begin());
            result.append(text, copied, begin - copied);
            AppendFormatted(result, format, match, text);
            copied = static_cast<size_t>(match[0].second - text.begin());
        }
        result.append(text, copied, String::npos);
    });
    return done ? result : text;
}

} // namespace Root
