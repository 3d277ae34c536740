// The `qen` executable.
#include "API/Root/RootModule.h"
#include "Engine/Startup.h"

int main(int argc, char** argv)
{
    return QEN::RunPlayer(argc, argv, { "Root", Root::RegisterTypes, Root::RegisterMembers });
}
