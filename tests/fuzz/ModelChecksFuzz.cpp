// The checks a model file passes before Assimp's reader of its format gets it, without Assimp, so that a run meets
// many more of them than the whole import does: the first byte chooses the check (PLY, COLLADA, OFF, OBJ material
// library), the rest is the file. A PLY file the check admits has a header whose end it found within its bound.
#include "FuzzSupport.h"

#include "API/OpenGL/ModelReader/ModelImportChecks.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    if (size == 0 || size > (1 << 20))
        return 0;
    const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0: {
        const String fault = OpenGL::CheckPlyFile(file);
        if (fault.empty() && file.substr(0, OpenGL::kPlyHeaderByteLimit).find("end_header") == std::string_view::npos) {
            std::fprintf(stderr, "a PLY file without its header's end was admitted\n");
            std::abort();
        }
        break;
    }
    case 1:
        OpenGL::CheckColladaFile(file);
        break;
    case 2:
        OpenGL::CheckOffFile(file);
        break;
    default:
        OpenGL::CheckObjMaterialFile(file);
        break;
    }
    return 0;
}
