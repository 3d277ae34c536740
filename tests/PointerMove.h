// Moving the test display's pointer with xdotool.
#pragma once

#include <cstdio>
#include <string>

namespace QENTest {

// The xdotool arguments that move the pointer to (x, y) and return once it is there. "mousemove --sync" waits for
// the pointer to move, so to the place where it already is it waits out its own time-out (15 s): there the move is
// given without the wait, as there is nothing to land.
inline std::string PointerMoveArguments(int x, int y)
{
    const std::string place = std::to_string(x) + " " + std::to_string(y);
    int atX = -1;
    int atY = -1;
    if (FILE* pipe = popen("xdotool getmouselocation 2>/dev/null", "r")) {
        if (std::fscanf(pipe, "x:%d y:%d", &atX, &atY) != 2)
            atX = atY = -1;
        pclose(pipe);
    }
    return (atX == x && atY == y ? "mousemove " : "mousemove --sync ") + place;
}

} // namespace QENTest
