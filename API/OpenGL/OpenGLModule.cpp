// The OpenGL module's type registration: its 25 classes bound to their nodes in the module's order, the 13 engine
// classes with their creators, and the shader type's look-up step of the member registration.
#include "API/OpenGL/OpenGLModule.h"

#include "API/OpenGL/Config.h"
#include "API/OpenGL/FontGlyph.h"
#include "API/OpenGL/FreeTypeFontGlyph.h"
#include "API/OpenGL/HitTestResult.h"
#include "API/OpenGL/ModelAnimation.h"
#include "API/OpenGL/ModelMaterial.h"
#include "API/OpenGL/ModelMesh.h"
#include "API/OpenGL/ModelMeshVertex.h"
#include "API/OpenGL/ModelNode.h"
#include "API/OpenGL/ModelNodeAnimation.h"
#include "API/OpenGL/ModelNodeAnimationKeyVector3.h"
#include "API/OpenGL/ModelNodeAnimationKeyVector4.h"
#include "API/OpenGL/RFFont.h"
#include "API/OpenGL/RFFreeTypeFont.h"
#include "API/OpenGL/RFModel.h"
#include "API/OpenGL/RFShader.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/RendererWindow.h"
#include "API/OpenGL/ResourceShaderParametersMetadata.h"
#include "API/OpenGL/Shader.h"
#include "API/OpenGL/ShaderData.h"
#include "API/OpenGL/ShaderVariable.h"
#include "API/OpenGL/Surface.h"
#include "API/Root/tree/APINode.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"

namespace OpenGL {

void RegisterTypes()
{
    // A project without the OpenGL plug-in has none of its nodes: nothing to bind, and nothing is missing.
    if (!QEN::gAPI || !QEN::gAPI->Find("OpenGL"))
        return;
    size_t count = 0;
    const TypeRow* rows = TypeRows(count);
    QEN::BindTypeRows(rows, count);
    RegisterScriptFunctions();
}

void RegisterShaderURI(const QEN::StrongPtr<Root::APINode>&)
{
    if (QEN::StrongPtr<Root::APINode> node = Root::NodeOf(Shader::sType)) {
        node->Set_FindURI(&Shader::Func_FindURI);
        return;
    }
    QEN::LogError("Type is not registered.");
}

// RegisterMembers is generated from the description (the OpenGLGlue library).

} // namespace OpenGL
