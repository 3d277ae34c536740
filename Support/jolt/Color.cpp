// Named colours and the distinct-colour table.
#include "Support/jolt/Color.h"

namespace Support::Jolt {

// Defines the named colours and a table of sixteen opaque colours that sGetDistinctColor cycles
// through for whatever index it is given.
const Color Color::sBlack(0, 0, 0);
const Color Color::sDarkRed(128, 0, 0);
const Color Color::sRed(255, 0, 0);
const Color Color::sDarkGreen(0, 128, 0);
const Color Color::sGreen(0, 255, 0);
const Color Color::sDarkBlue(0, 0, 128);
const Color Color::sBlue(0, 0, 255);
const Color Color::sYellow(255, 255, 0);
const Color Color::sPurple(255, 0, 255);
const Color Color::sCyan(0, 255, 255);
const Color Color::sOrange(255, 128, 0);
const Color Color::sDarkOrange(128, 64, 0);
const Color Color::sGrey(128, 128, 128);
const Color Color::sLightGrey(192, 192, 192);
const Color Color::sWhite(255, 255, 255);

namespace {

// Entries may be added or removed freely, as the lookup takes its count from the array; doing so
// changes which colour an index gets.
constexpr Color g_DistinctColors[] = {
    Color(255, 0, 0),
    Color(0, 128, 255),
    Color(255, 160, 0),
    Color(128, 0, 255),
    Color(0, 200, 120),
    Color(255, 0, 160),
    Color(160, 255, 0),
    Color(0, 255, 255),
    Color(200, 100, 50),
    Color(100, 50, 200),
    Color(255, 128, 128),
    Color(128, 255, 128),
    Color(128, 128, 255),
    Color(255, 255, 128),
    Color(50, 150, 50),
    Color(150, 50, 100),
};

} // namespace

Color Color::sGetDistinctColor(int index)
{
    constexpr int count = sizeof(g_DistinctColors) / sizeof(g_DistinctColors[0]);
    // The remainder of a negative index is negative in C++, so count is added and the remainder
    // taken again: -1 gives 15, and 16 gives 0.
    return g_DistinctColors[((index % count) + count) % count];
}

} // namespace Support::Jolt
