// A shader's sources as a package stores them (the XML form of a shader's data, each stage a script in GLSL or a flow
// graph), made into the stage texts the driver is given: a graph transcribed to GLSL, then the permutation's defines
// injected (the first byte: which defines are switched on, and the text one of them stands for).
#include "ModuleFuzzTree.h"

#include "API/Root/variant/MapSymbolVariant.h"

#include "API/OpenGL/RFShader.h"
#include "API/OpenGL/ShaderData.h"
#include "API/Root/script/Script.h"
#include "Base/InternedString.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/ScriptTranscriber.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseAllModulesTree();
    if (size < 2 || size > (1 << 20))
        return 0;
    QEN::StrongPtr<QEN::Abstract> object = Root::Text::Func_ReadXMLObject(
        QENFuzz::Text(data + 2, size - 2), QEN::gAPI->Find("OpenGL.ShaderData"), (data[0] & 1) != 0);
    auto* shader = dynamic_cast<OpenGL::ShaderData*>(object.Ptr());
    if (!shader)
        return 0;
    Root::MapSymbolVariant defines;
    const char* const names[] = { "GFX_LIGHTING", "GFX_TEXTURE", "GFX_SKINNING", "main", "gl_Position", "" };
    for (size_t i = 0; i < std::size(names); ++i) {
        if (data[1] & (1u << i))
            defines.Set(QEN::InternString(names[i]).index, Root::Variant(true));
        else if (data[0] & (2u << i))
            defines.Set(QEN::InternString(names[i]).index, Root::Variant(String(names[(i + 1) % std::size(names)])));
    }
    for (const QEN::StrongPtr<Root::Script>& stage : { shader->Event_ProgramVertex, shader->Event_ProgramFragment }) {
        if (!stage)
            continue;
        String text = stage->Code;
        if (stage->Language != int32_t(Root::Enum_ScriptLanguage::E_GLSL)) {
            QEN::ScriptContext context;
            context.mScript = stage;
            text = QEN::TranscribeScript(context, stage, int32_t(Root::Enum_ScriptLanguage::E_GLSL), false);
        }
        OpenGL::RFShader::InjectDefines(defines, text);
    }
    QENFuzz::Store(*shader, QENFuzz::StoreAgain::XmlAndBinary);
    Root::SystemInfo::UnresolvedResources.Clear();
    return 0;
}
