// The model reader linked into a test program or a benchmark, never into the player: reads run in that program's
// process, through the same answer the reader's program gives the player (both sides of the answer in one process).
#include "API/OpenGL/ModelImport.h"
#include "API/OpenGL/ModelReader/ModelReaderInternal.h"

#include "Base/Log.h"

#include <assimp/scene.h>

namespace OpenGL {

void ConvertModelScene(RFModel& model, const aiScene& scene, ModelImportSource& source)
{
    std::string answer;
    ModelAnswerContent content;
    String fault = WriteModelAnswer(scene, answer);
    if (fault.empty() && !ParseModelAnswer(answer, content, fault))
        fault = "the answer is no model: " + fault;
    if (!fault.empty()) {
        QEN::LogWarning("Failed to convert a scene: " + fault);
        return;
    }
    InstallModelAnswer(model, source, content);
}

QEN::StrongPtr<Root::Image> ImportMaterialTexture(const aiScene& scene, ModelImportSource& source, const String& name)
{
    const int32_t embedded = FindEmbeddedTexture(scene, name);
    if (embedded < 0)
        return ImportNamedTexture(source, name);
    std::string bytes;
    ModelAnswerTexture texture;
    WriteModelAnswerTexture(*scene.mTextures[embedded], bytes);
    return ParseModelAnswerTexture(bytes, texture) ? ImportEmbeddedTexture(texture) : nullptr;
}

} // namespace OpenGL

// Linked in, the reader serves this program's reads from before main on. Programs keep this object by its name
// (ModelReader/CMakeLists.txt), as nothing else of theirs refers to it.
extern "C" const bool qen_model_reader_in_process = (OpenGL::ReadModelsThrough(&OpenGL::ReadModelAnswer), true);
