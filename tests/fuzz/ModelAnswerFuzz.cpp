// The model reader's answer as the player reads it from the reader's program: the checked reader, and for an answer
// it takes, the records put into a model of a packed resource (its textures resolved against the resource's memory
// files, its bone table and bounding box derived) and stored again.
#include "OpenGLFuzzTree.h"

#include "API/OpenGL/ModelImport.h"
#include "API/OpenGL/RFModel.h"
#include "API/Root/resources/Model.h"
#include "API/Root/resources/RFMemoryFiles.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseOpenGLTree();
    if (size > (1 << 20))
        return 0;
    OpenGL::ModelAnswerContent content;
    String fault;
    if (!OpenGL::ParseModelAnswer(std::string_view(reinterpret_cast<const char*>(data), size), content, fault))
        return 0;
    QEN::StrongPtr<Root::Model> resource = Root::Model::Func__New();
    resource->Name = "Packed";
    resource->AuxPaths = { "model.fbx", "normal.png" };
    QEN::StrongPtr<OpenGL::RFModel> model = OpenGL::RFModel::Func__New();
    resource->AddFormat(model);
    QEN::StrongPtr<Root::RFMemoryFiles> files = Root::RFMemoryFiles::Func__New();
    files->Files.emplace_back().Stream.Set_Data(String("model"));
    files->Files.emplace_back().Stream.Set_Data(String("\x89PNG\r\n\x1a\n", 8));
    OpenGL::ModelImportSource source { resource.Ptr(), nullptr, files.Ptr() };
    OpenGL::InstallModelAnswer(*model, source, content);
    model->Status = Root::Enum_ResourceFormatStatus::E_Success;
    QENFuzz::UseOpenGLObject(resource, QENFuzz::StoreAgain::XmlAndBinary);
    return 0;
}
