// The second library, loaded after the first.
#include "ShareLibrary.h"

#include <typeinfo>

extern "C" void* ShareSecondAddress(int kind)
{
    return ShareAddress(kind);
}

// A shape the first library made is one of this library's own type.
extern "C" bool ShareSecondKnowsShape(ShareShape* shape)
{
    return typeid(*shape) == typeid(ShareShape) && shape->Sides() == 3;
}
