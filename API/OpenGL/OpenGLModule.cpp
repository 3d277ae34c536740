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

namespace {

template <class T> QEN::StrongPtr<QEN::Abstract> NewAs()
{
    return T::Func__New();
}

// An engine class also gets its creator, once its node is found; a missing node has been reported already.
template <class T> void RegisterCreatable(const char* name)
{
    QEN::gAPI->RegisterType<T>(name);
    if (QEN::StrongPtr<Root::APINode> node = T::sType.lock())
        node->Set_NewFunction(&NewAs<T>);
}

} // namespace

void RegisterTypes()
{
    // A project without the OpenGL plug-in has none of its nodes: nothing to bind, and nothing is missing.
    if (!QEN::gAPI || !QEN::gAPI->Find("OpenGL"))
        return;
    RegisterCreatable<Config>("OpenGL.Config");
    QEN::gAPI->RegisterType<ModelMaterial>("OpenGL.ModelMaterial");
    QEN::gAPI->RegisterType<ModelMeshVertex>("OpenGL.ModelMeshVertex");
    QEN::gAPI->RegisterType<ModelMesh>("OpenGL.ModelMesh");
    QEN::gAPI->RegisterType<ModelAnimation>("OpenGL.ModelAnimation");
    QEN::gAPI->RegisterType<ModelNodeAnimationKeyVector3>("OpenGL.ModelNodeAnimationKeyVector3");
    QEN::gAPI->RegisterType<ModelNodeAnimationKeyVector4>("OpenGL.ModelNodeAnimationKeyVector4");
    QEN::gAPI->RegisterType<ModelNodeAnimation>("OpenGL.ModelNodeAnimation");
    QEN::gAPI->RegisterType<ModelNode>("OpenGL.ModelNode");
    RegisterCreatable<RFModel>("OpenGL.RFModel");
    QEN::gAPI->RegisterType<FreeTypeFontGlyph>("OpenGL.FreeTypeFontGlyph");
    RegisterCreatable<RFFreeTypeFont>("OpenGL.RFFreeTypeFont");
    QEN::gAPI->RegisterType<FontGlyph>("OpenGL.FontGlyph");
    RegisterCreatable<RFFont>("OpenGL.RFFont");
    RegisterCreatable<ShaderData>("OpenGL.ShaderData");
    RegisterCreatable<ResourceShaderParametersMetadata>("OpenGL.ResourceShaderParametersMetadata");
    RegisterCreatable<Shader>("OpenGL.Shader");
    QEN::gAPI->RegisterType<ShaderVariable>("OpenGL.ShaderVariable");
    RegisterCreatable<RFShader>("OpenGL.RFShader");
    RegisterCreatable<RFTexture>("OpenGL.RFTexture");
    RegisterCreatable<Surface>("OpenGL.Surface");
    RegisterCreatable<RenderContext>("OpenGL.RenderContext");
    QEN::gAPI->RegisterType<HitTestResult>("OpenGL.HitTestResult");
    RegisterCreatable<RendererWindow>("OpenGL.RendererWindow");
    RegisterCreatable<Renderer>("OpenGL.Renderer");
    RegisterScriptFunctions();
}

void RegisterShaderURI(const QEN::StrongPtr<Root::APINode>&)
{
    if (QEN::StrongPtr<Root::APINode> node = Shader::sType.lock()) {
        node->Set_FindURI(&Shader::Func_FindURI);
        return;
    }
    QEN::LogError("Type is not registered.");
}

// RegisterMembers is generated from the description (the OpenGLGlue library).

} // namespace OpenGL
