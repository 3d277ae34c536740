// The first of the two libraries; the second names it among its needed libraries.
#include "ShareLibrary.h"

int g_shareConstructions = 0;

extern "C" void* ShareFirstAddress(int kind)
{
    return ShareAddress(kind);
}

extern "C" int ShareConstructions()
{
    return g_shareConstructions;
}

extern "C" ShareShape* ShareFirstShape()
{
    static ShareShape shape;
    return &shape;
}
