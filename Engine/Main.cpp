// The `qen` executable.
#include "API/Root/RootModule.h"
#include "Engine/Startup.h"
#include "Engine/StopRequest.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv)
{
    // Blocks of 128 KB and more are mapped each on its own, as before the C library's first free of one would raise
    // that bound to its size for the rest of the run: the arrays that grow with a scene's objects (its lists, the
    // physics' trees and buffers, the log's entries) would then each leave the storage they grew out of in the heap,
    // resident, and have the room past their ends there too. The top of the heap is given back past 8 MB of it free,
    // so that the blocks a frame frees and makes again do not move the heap's end on every frame.
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
#endif
    // SIGINT and SIGTERM stop the player as a script's os.exit does, from the first moment on.
    QEN::InstallStopRequests();
    QEN::EndPlayer(QEN::RunPlayer(argc, argv, { "Root", Root::RegisterTypes, Root::RegisterMembers }));
}
