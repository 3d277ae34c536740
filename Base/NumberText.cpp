// Number text through the C conversions, fixed to the C locale.
#include "Base/NumberText.h"

#include "Platform/CNumbers.h"

#include <cerrno>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace QEN {

namespace {

// With fixed notation the precision counts decimals. Empty notation flags clear the float field,
// and the stream then formats as printf's %g does: the precision counts significant digits, and
// very large or small values take an exponent.
String FormatClassic(double value, std::ios_base::fmtflags notation, int precision)
{
    std::ostringstream stream;
    // A new stream takes the global locale, which may write a comma or group the digits;
    // FormatDouble searches for a point.
    stream.imbue(std::locale::classic());
    stream.setf(notation, std::ios_base::floatfield);
    stream << std::setprecision(precision) << value;
    return stream.str();
}

// strtoll saturates at the int64 limits; the engine's 32-bit integers saturate at theirs.
int32_t ClampToInt32(long long value)
{
    // Compared at full width before the cast, which would otherwise wrap: 3000000000 gives
    // 2147483647.
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

bool EndsAtTextEnd(const char* start, const char* end)
{
    // When nothing converts, end stays at the start, so an empty text passes on its NUL while
    // "abc" fails on its 'a'; "12x" stops at the 'x'.
    return *end == 0 && end >= start;
}

} // namespace

String FormatDouble(double value, int digits, bool keepZeros)
{
    String text = FormatClassic(value, std::ios_base::fixed, digits);
    // Without a point the zeros are part of the number: 100 with no decimals must not become "1".
    if (keepZeros || text.find('.') == String::npos)
        return text;
    // Stops at the point at the latest: 2.500 becomes "2.5", and 3.000 becomes "3." and then loses
    // the point.
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

String FloatToText(float value)
{
    return FormatClassic(value, std::ios_base::fmtflags(), 8);
}

String DoubleToText(double value)
{
    return FormatClassic(value, std::ios_base::fmtflags(), 17);
}

bool IsNumberText(const String& text)
{
    char* end = nullptr;
    Platform::ParseDoubleC(text.c_str(), &end);
    return EndsAtTextEnd(text.c_str(), end);
}

bool IsInt64Text(const String& text)
{
    char* end = nullptr;
    std::strtoll(text.c_str(), &end, 10);
    return EndsAtTextEnd(text.c_str(), end);
}

bool IsInt32Text(const String& text)
{
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an ERANGE left by an earlier call
    // would reject a good number.
    errno = 0;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (!EndsAtTextEnd(text.c_str(), end) || errno == ERANGE)
        return false;
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

double TextToDouble(const String& text)
{
    return Platform::ParseDoubleC(text.c_str(), nullptr);
}

float TextToFloat(const String& text)
{
    return Platform::ParseFloatC(text.c_str(), nullptr);
}

int32_t TextToInt32(const String& text)
{
    return ClampToInt32(std::strtoll(text.c_str(), nullptr, 10));
}

int64_t TextToInt64(const String& text)
{
    return std::strtoll(text.c_str(), nullptr, 10);
}

} // namespace QEN
