// The `qen` executable.
#include "API/Root/RootModule.h"
#include "Engine/Startup.h"
#include "Engine/StopRequest.h"

int main(int argc, char** argv)
{
    // SIGINT and SIGTERM stop the player as a script's os.exit does, from the first moment on.
    QEN::InstallStopRequests();
    QEN::EndPlayer(QEN::RunPlayer(argc, argv, { "Root", Root::RegisterTypes, Root::RegisterMembers }));
}
