// The `qen` executable.
#include "API/Root/RootModule.h"
#include "Engine/Startup.h"

int main(int argc, char** argv)
{
    QEN::EndPlayer(QEN::RunPlayer(argc, argv, { "Root", Root::RegisterTypes, Root::RegisterMembers }));
}
