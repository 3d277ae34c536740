// A zip archive given to the model import as its main file ("model.zae"): the import's own archive reader, whose
// archive written again must read back to itself (one checked document, no manifest, nothing that would choose
// another document), then the whole import, where Assimp gets the archive written again in the reader's program.
#include "OpenGLFuzzTree.h"

#include "API/OpenGL/ModelReaderProgramReads.h"

#include "API/OpenGL/ModelReader/ModelImportChecks.h"
#include "API/OpenGL/RFModel.h"
#include "API/Root/resources/Model.h"
#include "API/Root/resources/RFMemoryFiles.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseOpenGLTree();
    // Read as the player reads, in the reader's program: a file nested past its stack, or one the library loses
    // memory over, is answered there.
    static const QENTest::ModelReadsInTheReadersProgram s_inTheProgram;
    if (size > (1 << 20))
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    String rebuilt;
    const String fault = OpenGL::CheckZippedCollada(bytes, rebuilt);
    if (!fault.empty() && !rebuilt.empty()) {
        std::fprintf(stderr, "a refused archive was written again: %s\n", fault.c_str());
        std::abort();
    }
    if (!rebuilt.empty()) {
        String again;
        const String second = OpenGL::CheckZippedCollada(rebuilt, again);
        if (!second.empty() || again != rebuilt) {
            std::fprintf(stderr, "the archive written again does not read back to itself: %s\n", second.c_str());
            std::abort();
        }
    }
    if (!fault.empty())
        return 0;
    QEN::StrongPtr<Root::Model> resource = Root::Model::Func__New();
    resource->Name = "Packed";
    QEN::StrongPtr<OpenGL::RFModel> model = OpenGL::RFModel::Func__New();
    resource->AddFormat(model);
    QEN::StrongPtr<Root::RFMemoryFiles> files = Root::RFMemoryFiles::Func__New();
    resource->AuxPaths.push_back("model.zae");
    files->Files.emplace_back().Stream.Set_Data(String(bytes));
    if (model->Func_Import(files) == Root::FormatSuccess)
        QENFuzz::UseOpenGLObject(resource, QENFuzz::StoreAgain::XmlAndBinary);
    return 0;
}
