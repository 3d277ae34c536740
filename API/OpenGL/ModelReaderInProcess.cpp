// The model reader linked into a program of its own (the test programs and benchmarks): reads run in that process,
// through the same answer the reader's program gives the player.
#include "API/OpenGL/ModelImport.h"
#include "API/OpenGL/ModelReaderInternal.h"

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

extern "C" OpenGL::ModelAnswerReader qen_model_answer_reader()
{
    return &OpenGL::ReadModelAnswer;
}
