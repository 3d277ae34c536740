// The `qen` executable.
#include "Engine/ModuleTable.h"
#include "Engine/Startup.h"

int main(int argc, char** argv)
{
    return QEN::RunPlayer(argc, argv, QEN::ModuleRegistrations());
}
