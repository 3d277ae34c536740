// C-locale number parsing through the POSIX locale objects.
#include "Platform/CNumbers.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace Platform {

namespace {

locale_t CLocale()
{
    // Made once and kept for the whole run; the C locale cannot fail to exist.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

} // namespace

double ParseDoubleC(const char* text, char** end)
{
    return strtod_l(text, end, CLocale());
}

float ParseFloatC(const char* text, char** end)
{
    return strtof_l(text, end, CLocale());
}

} // namespace Platform
