// Renderer shaders: the built-in shaders made at set-up, the shader change of every draw, uniform upload, texture
// binding and the depth bias.
#include "API/GUI/Renderer.h"
#include "API/OpenGL/BuiltinShaders.h"
#include "API/OpenGL/GLCast.h"
#include "API/OpenGL/GLContextState.h"
#include "API/OpenGL/ImmediateGeometry.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFShader.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/Renderer.h"
#include "API/OpenGL/ResourceShaderParametersMetadata.h"
#include "API/OpenGL/ShaderData.h"
#include "API/OpenGL/ShaderDefines.h"
#include "API/Root/resources/RFInternal.h"
#include "API/Root/script/Script.h"
#include "Base/Log.h"
#include "Platform/GLContext.h"

#include <epoxy/gl.h>

#include <string>

namespace OpenGL {

namespace {

// Wraps GLSL text in a new script object with its language set, the form in which the two program
// stages are stored.
QEN::StrongPtr<Root::Script> GLSLScript(const String& code)
{
    QEN::StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Language = int32_t(Root::Enum_ScriptLanguage::E_GLSL);
    script->Code = code;
    return script;
}

// Makes a shader in code, with no resource behind it. Its data object holds both built-in program
// texts, and the renderer's other built-in shaders are permutations of it.
QEN::StrongPtr<Shader> MakeGeneralShader()
{
    QEN::StrongPtr<Shader> shader = Shader::Func__New();
    shader->Name = "ShaderGeneral";
    QEN::StrongPtr<Root::RFInternal> internal = Root::RFInternal::Func__New();
    shader->AddFormat(internal);
    // The shader's RFInternal is a weak handle and keeps nothing alive, so the format is also
    // added to the shader itself. Func_Permutate later caches the permutations in this format.
    shader->RFInternal = internal;
    QEN::StrongPtr<ShaderData> data = ShaderData::Func__New();
    data->Event_ProgramVertex = GLSLScript(BuiltinVertexText());
    data->Event_ProgramFragment = GLSLScript(BuiltinFragmentText());
    shader->Set_Object(data);
    return shader;
}

// True only when the metadata is of exactly this class and names the given shader as its parent. A
// shader without metadata fails the cast and gives false.
bool IsPermutationOf(const Shader& permutation, const QEN::StrongPtr<Shader>& shader)
{
    auto* metadata = dynamic_cast<ResourceShaderParametersMetadata*>(permutation.Metadata.Ptr());
    return metadata && Root::NodeOf(metadata->GetType(false)) == Root::NodeOf(ResourceShaderParametersMetadata::sType)
        && metadata->ParentShader.lock().Ptr() == shader.Ptr();
}

void UploadMatrix(int32_t location, const Root::Matrix4x4& matrix)
{
    // Location -1 means the program has no such active uniform. The upload starts at M11 and reads
    // sixteen floats, so the matrix elements must lie one after another from there.
    if (location != -1)
        Func_UniformMatrix4fv(location, 1, false, &matrix.M11);
}

} // namespace

// Calling it again in the same context does nothing, since the array made by the first call is
// found bound. Without a current context it returns before any GL call.
void BindSharedVertexArray()
{
    if (!Platform::GLIsCurrent())
        return;
    // A context starts without one; the one made here stays bound for the context's life.
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    if (bound != 0)
        return;
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    // Reached only when this context had no vertex array bound, so the immediate geometry hears of
    // a new context once and not at every call.
    ImmediateContextRenewed();
}

// Builds the built-in shaders from one map of defines that grows from step to step, so the order
// of the set calls decides what each permutation holds. A define added earlier reaches every
// shader made later.
void Renderer::Constructor()
{
    GUI::Renderer::Constructor();
    ShaderGeneral = MakeGeneralShader();
    Root::MapSymbolVariant defines;
    auto set = [&](const char* name, const Root::Variant& value) { defines.Set(ShaderSymbol(name), value); };
    set(ShaderDefine::AlphaTest, Root::Variant(0.01f));
    set(ShaderDefine::Color, Root::Variant(true));
    // At this point the map holds AlphaTest 0.01 and Color. ShaderColor below adds Texture, and
    // ShaderLit adds Specular and Tint on top of that.
    ShaderLine = ShaderGeneral->Func_Permutate(defines);
    set(ShaderDefine::Texture, Root::Variant(true));
    ShaderColor = ShaderGeneral->Func_Permutate(defines);
    ShaderColor->Name = "ShaderColor";
    set(ShaderDefine::Specular, Root::Variant(true));
    set(ShaderDefine::Tint, Root::Variant(true));
    ShaderLit = ShaderGeneral->Func_Permutate(defines);
    ShaderLit->Name = "ShaderLit";
    set(ShaderDefine::NoLight, Root::Variant(true));
    set(ShaderDefine::Lighting, Root::Variant(true));
    set(ShaderDefine::Color, Root::Variant(false));
    set(ShaderDefine::Specular, Root::Variant(false));
    // Color and Specular stay in the map with the value false; they are not removed. The animated
    // model shader gets the same map plus Anim.
    ShaderModel = ShaderGeneral->Func_Permutate(defines);
    ShaderModel->Name = "ShaderModel";
    set(ShaderDefine::Anim, Root::Variant(true));
    ShaderModelAnimated = ShaderGeneral->Func_Permutate(defines);
    ShaderModelAnimated->Name = "ShaderModelAnimated";

    // The public shader handles can be replaced later. These copies keep the originals, so
    // ImageQuadShader and BuiltinModelShaders can tell whether a replacement took place.
    m_builtinColor = ShaderColor;
    m_builtinLit = ShaderLit;
    m_builtinGeneral = ShaderGeneral;
    m_builtinModel = ShaderModel;

    const size_t joints = EnumNames_VRJoint.size();
    // One entry for each joint name. The start values are the origin and the identity quaternion
    // (0, 0, 0, 1), so a joint that is read before it is tracked gives no movement and no turn.
    CurrentVRPositions.assign(joints, Root::Vector3(0.0f, 0.0f, 0.0f));
    CurrentVROrientations.assign(joints, Root::Vector4(0.0f, 0.0f, 0.0f, 1.0f));
}

// Picks the shader for image quads. ShaderColor, made without the Specular and Tint defines, is
// used only while the three handles are still the built-in ones and no global uniform sets a tint;
// otherwise the answer is ShaderLit.
const QEN::StrongPtr<Shader>& Renderer::ImageQuadShader() const
{
    if (ShaderLit.Block() != m_builtinLit.Block() || ShaderColor.Block() != m_builtinColor.Block()
        || ShaderGeneral.Block() != m_builtinGeneral.Block() || !ShaderColor)
        return ShaderLit;
    if (!GlobalShaderUniforms.mMap.empty()) {
        // The symbols are looked up once and kept, so later calls only search the map. One of the
        // two tints is enough to need ShaderLit.
        static const uint32_t tintColor = ShaderSymbol("inTintColor");
        static const uint32_t tintSpecular = ShaderSymbol("inTintSpecular");
        const auto& uniforms = GlobalShaderUniforms.mMap;
        if (uniforms.find(tintColor) != uniforms.end() || uniforms.find(tintSpecular) != uniforms.end())
            return ShaderLit;
    }
    return ShaderColor;
}

// True while the model, color and general shaders are the ones made in Constructor. ShaderLit
// takes no part, so replacing it alone does not change the answer.
bool Renderer::BuiltinModelShaders() const
{
    return ShaderModel && ShaderColor && ShaderModel.Block() == m_builtinModel.Block()
        && ShaderColor.Block() == m_builtinColor.Block() && ShaderGeneral.Block() == m_builtinGeneral.Block();
}

// Every change of the current shader should pass through here: a plain assignment to CurrentShader
// would leave out the state notice.
void Renderer::Set_CurrentShader(const QEN::WeakPtr<Shader>& shader)
{
    CurrentShader = shader;
    RendererStateChanged();
}

// Makes the shader's permutation for the global defines and the current phase the program in use,
// and uploads matrices and global uniforms. It returns the program when the caller has its own
// uniforms to set. The result is empty for a null shader, for a program that failed, and when the
// key equals the last one.
QEN::StrongPtr<RFShader> Renderer::ChangeShader(const QEN::StrongPtr<Shader>& shader, const void* key)
{
    // Quads that still wait belong to the shader in use now, so they go out before anything
    // changes.
    FlushImageBatch();
    if (!shader) {
        QEN::LogWarning("Invalid shader.");
        return {};
    }
    bool isNew = false;
    QEN::StrongPtr<Shader> base = CurrentShaderBase.lock();
    // A base this call made stands for the shader it was made for: a sibling made from the same parent (a built-in
    // made from the general shader, say) or a permutation handed in as the shader is not it. A base set from outside
    // stands for the shader it was made from, or itself (without global defines the permutation is the shader).
    bool reusable = false;
    if (base && base.Ptr() == m_madeShaderBase.lock().Ptr())
        reusable = m_shaderBaseFor.lock().Ptr() == shader.Ptr();
    else if (base)
        reusable = base.Ptr() == shader.Ptr() || IsPermutationOf(*base, shader);
    if (!reusable || GlobalShaderDefinesChanged) {
        // With no global defines this gives back the shader itself. The three handles set next go
        // together: the test above needs to know both which base was made here and for which
        // shader.
        base = shader->Func_Permutate(GlobalShaderDefines);
        CurrentShaderBase = base;
        m_madeShaderBase = base;
        m_shaderBaseFor = shader;
        isNew = true;
    }
    QEN::StrongPtr<Shader> permutation = base;
    // The hit-test variant is remembered on the base, so later hit-test draws skip the search by
    // defines. The handle is weak, and an expired one is simply asked for again.
    if (CurrentPhase == Enum_RenderPhase::E_HitTest) {
        permutation = base->PermutationHitTest.lock();
        if (!permutation) {
            static const uint32_t hitTestKey = ShaderSymbol(ShaderDefine::HitTest);
            Root::MapSymbolVariant hitTest;
            hitTest.Set(hitTestKey, Root::Variant(true));
            permutation = base->Func_Permutate(hitTest);
            base->PermutationHitTest = permutation;
        }
    }
    QEN::StrongPtr<RFShader> program = permutation->Get_RFShader().lock();
    if (!program) {
        // A shader that does not compile draws nothing; its messages were logged when it was built.
        Func_UseProgram(0);
        Set_CurrentShader(QEN::WeakPtr<Shader>());
        // Clearing the key makes the next successful call return its program, so the caller
        // uploads its uniforms again.
        ShaderStateKey = nullptr;
        return {};
    }
    if (isNew || permutation.Ptr() != CurrentShader.lock().Ptr()) {
        Func_UseProgram(program->Handle);
        const auto attributes = int32_t(program->Attributes.size());
        // Attribute arrays are switched to fit the program: with 3 attributes, arrays 0 to 2 are
        // enabled and 3 to 7 disabled. An array left enabled by an earlier program could otherwise
        // still be read in a draw that has no data for it.
        for (int32_t index = 0; index < 8; ++index) {
            if (index < attributes)
                Func_EnableVertexAttribArray(index);
            else
                Func_DisableVertexAttribArray(index);
        }
        Set_CurrentShader(permutation);
    }
    // The matrices are uploaded before the key test below, so they are renewed even when the key
    // matches and the result is empty.
    UploadMatrix(program->UniformMatrixM, MatrixWorld);
    UploadMatrix(program->UniformMatrixMVP, Get_MatrixMVP());
    UploadMatrix(program->UniformMatrixMV, Get_MatrixMV());
    // The two normal matrices are fetched only when the program has a uniform for them; most of
    // the saving is in not asking for them at all.
    if (program->UniformMatrixNMV != -1)
        UploadMatrix(program->UniformMatrixNMV, Get_MatrixNMV());
    if (program->UniformMatrixNV != -1)
        UploadMatrix(program->UniformMatrixNV, Get_MatrixNV());
    if (isNew || GlobalShaderUniformsChanged) {
        // Must follow Func_UseProgram and Set_CurrentShader: the values go to the program in use,
        // while the locations are looked up through CurrentShader.
        Func_ApplyUniforms(GlobalShaderUniforms);
        GlobalShaderUniformsChanged = false;
        // Changed defines have already forced a new base above, so nothing is lost by clearing the
        // flag here. A failed program returns earlier and leaves both flags set for the next call.
        GlobalShaderDefinesChanged = false;
    }
    // A null key never matches, so a caller that passes none gets the program each time.
    if (!isNew && key && key == ShaderStateKey)
        return {};
    ShaderStateKey = key;
    return program;
}

// Sends each value whose symbol the current program knows, in the form its variable asks for.
// Unknown symbols and location -1 are passed over silently; a value that does not fit is logged
// and leaves the uniform as it was.
void Renderer::Func_ApplyUniforms(const Root::MapSymbolVariant& uniforms)
{
    QEN::StrongPtr<Shader> current = CurrentShader.lock();
    if (!current || uniforms.Get_Size() == 0)
        return;
    QEN::StrongPtr<RFShader> held = current->Get_RFShader().lock();
    RFShader* program = QEN::CheckPointer(held);
    // Textures take units from 2 upwards in map order, so units 0 and 1 are left alone. Two image
    // uniforms get units 2 and 3.
    int32_t unit = 2;
    const auto strongFlag = int32_t(Root::Enum_APINodeFlags::E_pointer);
    const auto weakFlag = int32_t(Root::Enum_APINodeFlags::E_weak);
    for (const auto& [symbol, value] : uniforms.mMap) {
        const int32_t index = program->UniformIndex(symbol);
        if (index < 0 || size_t(index) >= program->Uniforms.size())
            continue;
        const ShaderVariable& variable = program->Uniforms[size_t(index)];
        const int32_t location = variable.Index;
        if (location == -1)
            continue;
        auto invalidValue = [&] { QEN::LogWarning("Invalid uniform value: " + variable.Name); };
        if (variable.Type == uint32_t(Enum_Type::E_FLOAT)) {
            const int32_t components = variable.Components;
            // Sixteen components are one 4x4 matrix. Other sizes, such as 2, end in the warning.
            if (components == 1) {
                Func_Uniform1f(location, value.Get_Float());
            } else if (components == 3 || components == 4 || components == 16) {
                // A short array would be read past its end.
                const QEN::Array<float> floats = value.Get_ValueArrayFloat();
                // A longer array is accepted and its tail ignored: for 3 components, five floats
                // send the first three and two floats send none.
                if (floats.size() < size_t(components))
                    invalidValue();
                else if (components == 3)
                    Func_Uniform3fv(location, 1, floats.data());
                else if (components == 4)
                    Func_Uniform4fv(location, 1, floats.data());
                else
                    Func_UniformMatrix4fv(location, 1, false, floats.data());
            } else {
                QEN::LogWarning("Invalid float uniform components: " + std::to_string(components));
            }
        } else if (variable.Type == uint32_t(Enum_Type::E_INT)) {
            if (variable.Components != 1) {
                QEN::LogWarning("Invalid int uniform components: " + std::to_string(variable.Components));
            } else if (value.Get_Flags() == strongFlag || value.Get_Flags() == weakFlag) {
                QEN::StrongPtr<Root::Image> image = GLCast<Root::Image>(value.Get_Pointer());
                if (!image) {
                    invalidValue();
                    // Leaves before the unit is counted, so a bad image uses up no unit.
                    continue;
                }
                Func_ChangeTexture(unit, location, image);
                ++unit;
            } else {
                Func_Uniform1i(location, value.Get_Int());
            }
        } else {
            QEN::LogWarning("Invalid uniform type: " + std::to_string(variable.Type));
        }
    }
}

// Binds the image's texture to the unit and points the sampler at it. With location -1 the sampler
// is left as it is and only the binding changes.
void Renderer::Func_ChangeTexture(int32_t unit, int32_t location, const QEN::StrongPtr<Root::Image>& image)
{
    FlushImageBatch();
    QEN::StrongPtr<RFTexture> texture;
    if (image)
        texture = GLCast<RFTexture>(QEN::StrongPtr<Root::ResourceFormat>(image->Get_RFTexture().lock()));
    if (location != -1)
        Func_Uniform1i(location, unit);
    // The unit must be active before the bind, since both the bind and the filter calls below act
    // on the active unit.
    Func_ActiveTexture(unit);
    const auto target = int32_t(Enum_Target::E_TEXTURE_2D);
    if (!texture) {
        // An image without a texture gets the active renderer's empty texture, so the sampler does
        // not go on showing what was bound to this unit before.
        const QEN::StrongPtr<Renderer> active = GLCast<Renderer>(QEN::StrongPtr<GUI::Renderer>(GUI::ActiveRenderer));
        Func_BindTexture(target, QEN::CheckPointer(active)->EmptyTexture);
        return;
    }
    Func_BindTexture(target, int32_t(texture->Handle));
    // Filters are stored in the GL texture object, so they are sent only when they differ from the
    // last ones sent for this texture. This must come after the bind, or another texture would be
    // changed.
    if (texture->FilteringMag != texture->LastFilteringMag) {
        texture->LastFilteringMag = texture->FilteringMag;
        Func_TexParameteri(target, int32_t(Enum_TexParameter::E_TEXTURE_MAG_FILTER), int32_t(texture->FilteringMag));
    }
    if (texture->FilteringMin != texture->LastFilteringMin) {
        texture->LastFilteringMin = texture->FilteringMin;
        Func_TexParameteri(target, int32_t(Enum_TexParameter::E_TEXTURE_MIN_FILTER), int32_t(texture->FilteringMin));
    }
}

// Moves depth by narrowing the depth range from its far end. Bias 0 gives a far value of 1; bias 4
// gives 1 - 1/65535, so the same geometry lands slightly nearer.
void Renderer::Func_ChangeZBias(int32_t bias)
{
    const float farValue = 1.0f - float(bias) * 0.25f / 65535.0f;
    // Every actor puts its bias back when it is drawn: a range that is already so changes nothing, and its call would
    // end the merged run of the actors before.
    // While a run waits the range is asked for once and kept in its mirror: asking GL would cost a call an actor.
    SwitchMirror& mirror = Mirror();
    if (mirror.valid && mirror.depthRangeKnown) {
        if (mirror.depthRange[0] == 0.0f && mirror.depthRange[1] == farValue)
            return;
    } else if (Platform::GLIsCurrent()) {
        // Start values that no wanted range can equal: if the query writes nothing, the test below
        // fails and the range is set.
        GLfloat range[2] = { -1.0f, -1.0f };
        glGetFloatv(GL_DEPTH_RANGE, range);
        if (mirror.valid) {
            mirror.depthRange[0] = range[0];
            mirror.depthRange[1] = range[1];
            mirror.depthRangeKnown = true;
        }
        if (range[0] == 0.0f && range[1] == farValue)
            return;
    }
    Func_DepthRange(0.0f, farValue);
}

} // namespace OpenGL
