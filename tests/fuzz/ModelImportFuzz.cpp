// The model import from a package's memory files: the main file and its auxiliary files (material library, binary
// buffer, texture) split at kFileBreak, the main file's name extension chosen by the first byte. Assimp reads them in
// the reader's program, as the player reads; the answer, the material textures and the derived data (bone table,
// bounding box) are this side's.
#include "OpenGLFuzzTree.h"

#include "API/OpenGL/ModelReaderProgramReads.h"

#include "API/OpenGL/RFModel.h"
#include "API/Root/resources/Model.h"
#include "API/Root/resources/RFMemoryFiles.h"

#include <iterator>
#include <string_view>

namespace {

constexpr std::string_view kFileBreak = "\n--qen-file--\n";
const char* const kExtensions[] = { "obj", "gltf", "glb", "dae", "fbx", "stl", "ply", "off", "x", "3ds", "md2",
    "md5mesh", "ms3d", "ac", "lwo", "smd", "b3d", "irrmesh", "xml", "ase" };
const char* const kAuxNames[] = { "model.mtl", "model.bin", "texture.png" };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseOpenGLTree();
    // Read as the player reads, in the reader's program: a file nested past its stack, or one the library loses
    // memory over, is answered there.
    static const QENTest::ModelReadsInTheReadersProgram s_inTheProgram;
    if (size == 0 || size > (1 << 20))
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    QEN::StrongPtr<Root::Model> resource = Root::Model::Func__New();
    resource->Name = "Packed";
    QEN::StrongPtr<OpenGL::RFModel> model = OpenGL::RFModel::Func__New();
    resource->AddFormat(model);
    QEN::StrongPtr<Root::RFMemoryFiles> files = Root::RFMemoryFiles::Func__New();
    resource->AuxPaths.push_back(String("model.") + kExtensions[data[0] % std::size(kExtensions)]);
    size_t at = 0;
    for (size_t file = 0;; ++file) {
        // The last auxiliary file takes the rest.
        const size_t found = file < std::size(kAuxNames) ? input.find(kFileBreak, at) : std::string_view::npos;
        const size_t end = std::min(found, input.size());
        files->Files.emplace_back().Stream.Set_Data(String(input.substr(at, end - at)));
        if (end == input.size())
            break;
        resource->AuxPaths.push_back(kAuxNames[file]);
        at = end + kFileBreak.size();
    }
    if (model->Func_Import(files) == Root::FormatSuccess)
        QENFuzz::UseOpenGLObject(resource, QENFuzz::StoreAgain::XmlAndBinary);
    return 0;
}
