// The `qen` executable.
#include "Engine/Startup.h"

int main(int argc, char** argv)
{
    return QEN::RunPlayer(argc, argv);
}
