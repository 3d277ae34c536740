// The OpenGL module's stored formats: a model format, a glyph-atlas font or a FreeType font format, alone or as
// the format of a model or font resource, a shader resource, its data and parameters, or the plug-in's
// configuration, read through the XML (bit 0 of the first byte set) or the binary serializer; the rest of the first
// byte chooses the class. The model's derived data are then built from what was
// read (bone table, bounding box), and each format is copied, compared and stored again.
#include "OpenGLFuzzTree.h"

#include "API/Root/resources/Font.h"
#include "API/Root/resources/Model.h"
#include "API/Root/text/Text.h"
#include "Base/SerialBinaryRead.h"

namespace {

const char* const kClasses[] = { "OpenGL.RFModel", "OpenGL.RFFont", "OpenGL.RFFreeTypeFont", "Root.Model", "Root.Font",
    "OpenGL.Shader", "OpenGL.ShaderData", "OpenGL.ResourceShaderParametersMetadata", "OpenGL.Config" };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseOpenGLTree();
    if (size == 0 || size > (1 << 20))
        return 0;
    QEN::StrongPtr<Root::APINode> type
        = QEN::gAPI->Find(kClasses[(data[0] >> 1) % (sizeof kClasses / sizeof kClasses[0])]);
    if (!type)
        return 0;
    String text = QENFuzz::Text(data + 1, size - 1);
    if (data[0] & 1) {
        QENFuzz::UseOpenGLObject(Root::Text::Func_ReadXMLObject(text, type, false), QENFuzz::StoreAgain::XmlAndBinary);
        return 0;
    }
    QEN::StrongPtr<QEN::Abstract> object = type->Func_New();
    if (!object)
        return 0;
    QEN::SerialBinaryRead reader(&text);
    object->Serialize(&reader);
    QENFuzz::UseOpenGLObject(object, QENFuzz::StoreAgain::Binary);
    return 0;
}
