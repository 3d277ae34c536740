// RFShader: the program of a shader permutation, compiled from the shader data's stage scripts with the permutation's
// defines injected, linked and reflected; it deletes only the program it linked itself.
#include "API/OpenGL/RFShader.h"

#include "API/OpenGL/GLCast.h"
#include "API/OpenGL/GLContextState.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/ResourceShaderParametersMetadata.h"
#include "API/OpenGL/Shader.h"
#include "API/OpenGL/ShaderData.h"
#include "API/OpenGL/ShaderDefines.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFInternal.h"
#include "API/Root/text/Text.h"
#include "API/Root/tree/APINode.h"
#include "Base/HexText.h"
#include "Base/InternedString.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Base/StringUtil.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/ScriptTranscriber.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace OpenGL {

namespace {

// Builds an OpenGL program for one shader permutation and records where its attributes and
// uniforms are. Func_Import finds the stage scripts up the parent chain, turns them into GLSL,
// applies the defines with light counts cut to the driver's limits, then compiles, links and
// reflects. The resulting name is stored in Handle, while m_ownedProgram and m_ownedContext tell
// whether this format may delete it and whether its context still exists. Clones and overwritten
// formats depend on that split, since several formats can show the same Handle but only the one
// that linked it deletes it.
const String& SymbolText(uint32_t symbol)
{
    QEN::InternedString interned;
    interned.index = symbol;
    return interned.Get();
}

// "name=value,..." of the defines, for compile messages.
String PermutationKeyOf(const Root::MapSymbolVariant& defines)
{
    String key;
    for (const auto& [symbol, value] : defines.mMap)
        key += SymbolText(symbol) + "=" + value.Get_String() + ",";
    // The loop leaves a comma after the last pair, which is cut here: "A=1,B=2," becomes
    // "A=1,B=2".
    return Root::Text::Func_CutPortionRight(key, ",");
}

// GLSL scripts are returned as written; a script in another language is transcribed to GLSL first.
String StageText(const QEN::StrongPtr<Root::Script>& script)
{
    // A stage without a script has no text, and so no shader object.
    if (!script)
        return String();
    constexpr auto kGLSL = int32_t(Root::Enum_ScriptLanguage::E_GLSL);
    if (script->Language == kGLSL)
        return script->Code;
    // Noted before the context is created, because afterwards gEngine may no longer tell whether
    // an engine was there. Only an engine that this call brought up is released again below.
    const bool engineExisted = QEN::gEngine != nullptr;
    QEN::ScriptContext context = QEN::ScriptContext::Create(QEN::gEngine);
    const String text = QEN::TranscribeScript(context, script, kGLSL, false);
    if (!engineExisted)
        context.ReleaseEngine();
    return text;
}

// Returns the shader object, or 0 for a stage without text or one that does not compile. The
// caller takes 0 as nothing to attach and nothing to delete. The key goes into the warning to tell
// which permutation failed, as many share the same scripts.
int32_t CompileStage(const String& key, const String& text, int32_t type, const char* stage)
{
    if (text.empty())
        return 0;
    const int32_t shader = Func_CreateShader(type);
    Func_ShaderSource(shader, 1, text);
    Func_CompileShader(shader);
    int32_t compiled = 0;
    Func_GetShaderiv(shader, int32_t(Enum_ObjectParam::E_COMPILE_STATUS), &compiled);
    if (compiled)
        return shader;
    // The log belongs to the shader object, so it has to be read before the object is deleted.
    const String log = Func_GetShaderInfoLog(shader);
    Func_DeleteShader(shader);
    QEN::LogWarning(String("Could not compile ") + stage + " shader (" + key + "):\n"
        + Root::Text::Func_TrimSides(log, " \t\n\r\f\v"));
    return 0;
}

// ---- What a program holds of the light set ----

// Per light, eight uniform arrays of the fragment stage, each element taken as a vector of its own (drivers that do
// not pack scalars do so); per shadow map, a vec4 varying, a mat4 uniform of the vertex stage beside the 96 bone
// matrices, and a texture unit. Room is left for the stages' other uniforms and varyings and the two material samplers.
// A limit the driver does not answer leaves the slot count.
struct LightLimits {
    int32_t lights = kLightSlots;
    int32_t shadows = kShadowSlots;
};

// Asks the driver once, at the first call, and keeps the answer for the process, so a GL context
// must be current by then. Shadows take the smallest of three limits: varyings, texture units and
// vertex uniforms.
LightLimits ProgramLightLimits()
{
    static const LightLimits limits = [] {
        LightLimits found;
        // A refused query gives 0, which the tests below take as no answer, so that limit is
        // passed over.
        auto query = [](GLenum name) {
            GLint value = 0;
            glGetIntegerv(name, &value);
            // An enum the context does not know is refused; the refusal is not left for the next guarded call.
            return glGetError() == GL_NO_ERROR ? int32_t(value) : 0;
        };
        constexpr int32_t kRoom = 32;
        // A mat4 fills four vec4 uniforms, so the bone matrices alone take 384 vectors.
        constexpr int32_t kBoneVectors = 96 * 4;
        // With 224 fragment vectors, (224 - 32) / 8 allows 24 lights. The clamp keeps at least one
        // light and never goes past the slots the engine has.
        if (const int32_t vectors = query(GL_MAX_FRAGMENT_UNIFORM_VECTORS); vectors > 0)
            found.lights = std::clamp((vectors - kRoom) / 8, 1, kLightSlots);
        const int32_t varyings = query(GL_MAX_VARYING_COMPONENTS);
        const int32_t units = query(GL_MAX_TEXTURE_IMAGE_UNITS);
        const int32_t vertexVectors = query(GL_MAX_VERTEX_UNIFORM_VECTORS);
        // With 64 varying components, (64 - 32) / 4 allows 8 shadow maps.
        if (varyings > 0)
            found.shadows = std::min(found.shadows, (varyings - kRoom) / 4);
        if (units > 0)
            found.shadows = std::min(found.shadows, units - 2);
        // With 512 vertex vectors, (512 - 384 - 32) / 4 allows 24 shadow maps. With 256 the result
        // is -40, which the floor of one below makes up for.
        if (vertexVectors > 0)
            found.shadows = std::min(found.shadows, (vertexVectors - kBoneVectors - kRoom) / 4);
        // Must follow the three cuts, since each of them can bring the count to zero or less.
        found.shadows = std::max(found.shadows, 1);
        return found;
    }();
    return limits;
}

// The defines with a light or shadow count past what a program holds cut to it: such a count is refused by the driver
// at link time, or worse. Each count cut is reported once.
Root::MapSymbolVariant FitLightCounts(const Root::MapSymbolVariant& defines)
{
    // Keyed by define and requested count: the same excess in many permutations is logged once,
    // while a different count for the same define is logged again.
    static std::set<std::pair<uint32_t, int32_t>> s_reported;
    const LightLimits limits = ProgramLightLimits();
    const struct {
        uint32_t symbol;
        int32_t limit;
    } counts[] = {
        { ShaderSymbol(ShaderDefine::LightCount), limits.lights },
        { ShaderSymbol(ShaderDefine::ShadowCount), limits.shadows },
    };
    // The caller's defines belong to the shader's metadata and stay as they are; only this copy is
    // changed.
    Root::MapSymbolVariant fitted = defines;
    for (const auto& count : counts) {
        if (!defines.Exists(count.symbol))
            continue;
        const Root::Variant value = defines.Get(count.symbol);
        const int32_t requested = value.Get_Int();
        // Only a whole number is a count; other texts are left to the compiler.
        if (requested <= count.limit || Root::Variant(requested).Get_String() != value.Get_String())
            continue;
        fitted.Set(count.symbol, Root::Variant(count.limit));
        if (s_reported.insert({ count.symbol, requested }).second) {
            QEN::LogError("A shader program holds no more than " + std::to_string(count.limit) + " for "
                + SymbolText(count.symbol) + ": " + std::to_string(requested) + " is cut to it.");
        }
    }
    return fitted;
}

// The value starts at 0, so a query that writes nothing reads as not linked, or as no variables.
int32_t ProgramValue(int32_t program, Enum_ObjectParam parameter)
{
    int32_t value = 0;
    Func_GetProgramiv(program, int32_t(parameter), &value);
    return value;
}

} // namespace

QEN::StrongPtr<RFShader> RFShader::Func__New()
{
    QEN::StrongPtr<RFShader> object = QEN::NewPtr<RFShader>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

// Called by its qualified name, since a destructor cannot reach an override further down. A format
// that merely shows another's program clears its number and deletes nothing.
RFShader::~RFShader()
{
    RFShader::Func_Terminate();
}

// Only the base state goes through the serial. The program name and the locations mean something
// only in the running GL context, so a loaded format has to be imported before it has a program.
void RFShader::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    Root::ResourceFormat::Serialize(serial);
}

// The member-wise copy also takes the program name and its ownership. Both are cleared, or two
// formats would delete the same program, and the expired status marks that the clone needs an
// import of its own.
QEN::StrongPtr<QEN::Abstract> RFShader::AbstractClone() const
{
    QEN::StrongPtr<QEN::Abstract> copy = CloneAs(*this);
    auto* format = static_cast<RFShader*>(copy.Ptr());
    format->Handle = 0;
    format->m_ownedProgram = 0;
    format->Status = Root::Enum_ResourceFormatStatus::E_Expired;
    return copy;
}

// Takes over the other format's program name and reflection without its ownership. If this format
// owns program 5 and the source shows 9, then 5 is deleted and 9 is shown but not owned. If the
// source shows 5 too, the program survives and stays owned here. A source of another type, or the
// format itself, changes nothing.
void RFShader::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const RFShader*>(QEN::CheckPointer(other));
    if (!source || source == this)
        return;
    // The program this format linked goes before another name takes its place; the copied name stays the other format's
    // to delete.
    if (m_ownedProgram != 0 && m_ownedProgram != source->Handle)
        Func_Terminate();
    // Read after the termination above, which sets the owned name to 0; an earlier reading would
    // bring a deleted name back. The assignment below copies the source's ownership as well, so
    // both values are put back afterwards.
    const int32_t owned = m_ownedProgram;
    const uint32_t context = m_ownedContext;
    *this = *source;
    m_ownedProgram = owned;
    m_ownedContext = context;
}

// Ownership is not compared: a format that linked a program and one that merely shows it can be
// equal.
bool RFShader::operator==(const RFShader& other) const
{
    return Root::ResourceFormat::operator==(other) && Handle == other.Handle && Attributes == other.Attributes
        && Uniforms == other.Uniforms && m_UniformMap == other.m_UniformMap
        && AttributePosition == other.AttributePosition && AttributeUV0 == other.AttributeUV0
        && AttributeUV1 == other.AttributeUV1 && AttributeColor == other.AttributeColor
        && AttributeSpecular == other.AttributeSpecular && AttributeNormal == other.AttributeNormal
        && AttributeTangent == other.AttributeTangent && AttributeBitangent == other.AttributeBitangent
        && AttributeBoneID == other.AttributeBoneID && AttributeBoneWeight == other.AttributeBoneWeight
        && UniformTextureDiffuse == other.UniformTextureDiffuse && UniformTextureNormal == other.UniformTextureNormal
        && UniformMatrixMVP == other.UniformMatrixMVP && UniformMatrixMV == other.UniformMatrixMV
        && UniformMatrixNMV == other.UniformMatrixNMV && UniformMatrixM == other.UniformMatrixM
        && UniformMatrixNV == other.UniformMatrixNV && UniformUV0Offset == other.UniformUV0Offset
        && UniformUV0Scale == other.UniformUV0Scale && UniformHitColor == other.UniformHitColor
        && UniformTintColor == other.UniformTintColor && UniformTintSpecular == other.UniformTintSpecular
        && UniformAmbient == other.UniformAmbient && UniformMaterialAmbient == other.UniformMaterialAmbient
        && UniformMaterialDiffuse == other.UniformMaterialDiffuse
        && UniformMaterialSpecular == other.UniformMaterialSpecular
        && UniformMaterialEmissive == other.UniformMaterialEmissive
        && UniformMaterialShininess == other.UniformMaterialShininess && UniformBones == other.UniformBones;
}

String RFShader::Get_FileFilters()
{
    return "GLSL Files (*.glsl;*.vs;*.ps;*.fs)|*.glsl;*.vs;*.ps;*.fs|";
}

// The format must sit in a resource that is a Shader or derived from it, because the import reads
// that resource's metadata and parent chain.
bool RFShader::Func_CanImport(const TypeHandle& sourceType)
{
    Root::Resource* resource = CheckResource();
    if (!IsTypeA(Root::NodeOf(resource->GetType(false)), Root::NodeOf(Shader::sType)))
        return false;
    return TypeIsA<Root::RFInternal>(sourceType) || TypeIsA<Root::RFFilenames>(sourceType);
}

bool RFShader::Func_CanExport(const TypeHandle&)
{
    return false;
}

int32_t RFShader::Func_Export(const FormatHandle&)
{
    return Root::FormatFailed;
}

// Rewrites a stage's text for one permutation. Given a first line "#version 330", a true boolean
// FOG and the text "4" for COUNT, the result is the version line, then "#define FOG", then the
// rest with COUNT replaced by 4. A false boolean adds nothing, so a test with #ifdef fails for it.
void RFShader::InjectDefines(const Root::MapSymbolVariant& defines, String& text)
{
    // GLSL wants #version ahead of everything but comments and blank space, so the first line
    // stays first and the defines go in after it. A text without a line break counts wholly as
    // body, and the defines then precede it.
    const size_t lineEnd = text.find('\n');
    String body = lineEnd == String::npos ? text : text.substr(lineEnd + 1);
    text = lineEnd == String::npos ? String() : text.substr(0, lineEnd + 1);
    // Taken from a sample value, to tell real booleans from texts such as "true", which are
    // substituted instead.
    const QEN::StrongPtr<Root::APINode> boolType = Root::Variant(true).Get_Type();
    for (const auto& [symbol, value] : defines.mMap) {
        const String& name = SymbolText(symbol);
        const QEN::StrongPtr<Root::APINode> type = value.Get_Type();
        if (type && type == boolType) {
            if (value.Get_Bool())
                text += "#define " + name + "\n";
        } else if (value.Get_IsString() && !name.empty()) {
            // Only the body is searched, so the first line and the #define lines already written
            // stay untouched. Defines are applied in map order, each to the result of the one
            // before. An empty name is excluded because it has no place to match.
            body = QEN::ReplaceAll(body, name, value.Get_String());
        }
    }
    text += body;
}

// Builds the program from scratch and takes ownership only after the link succeeds. When linking
// fails, Handle, the reflection and a program from an earlier import are all left as they were.
int32_t RFShader::Func_Import(const FormatHandle& source)
{
    QEN::StrongPtr<Shader> shader = GLCast<Shader>(QEN::StrongPtr<Root::Resource>(Resource.lock()));
    Shader* self = QEN::CheckPointer(shader);
    // A project's shader read from its package carries no metadata: it is compiled with no defines.
    const auto* metadata = dynamic_cast<ResourceShaderParametersMetadata*>(self->Metadata.Ptr());
    const Root::MapSymbolVariant none;
    const Root::MapSymbolVariant& defines = metadata ? metadata->Defines : none;
    // Made from the defines as requested, before light counts are cut, so messages show the
    // permutation the caller asked for.
    const String key = PermutationKeyOf(defines);
    if (!source || !TypeIsA<Root::RFInternal>(TypeOf(source)))
        return Root::FormatFailed;

    // Permutations have no data object: the nearest shader up the chain that has one holds the scripts.
    QEN::StrongPtr<Shader> holder = shader;
    // Climbs one parent at a time, so a permutation of a permutation also ends at the shader that
    // holds the scripts. A chain that ends without one is reported as a null pointer.
    while (!QEN::CheckPointer(holder)->Object) {
        QEN::StrongPtr<Shader> parent = GLCast<Shader>(QEN::StrongPtr<Root::Resource>(holder->ParentResource.lock()));
        if (!parent)
            QEN::ReportNullPointer(&Shader::sType);
        holder = parent;
    }
    auto* data = dynamic_cast<ShaderData*>(holder->Object.Ptr());
    if (!data)
        QEN::ReportNullPointer(&ShaderData::sType);
    String vertexText = StageText(data->Event_ProgramVertex);
    String fragmentText = StageText(data->Event_ProgramFragment);
    // Only a shader with a parent is a permutation; the one at the top is compiled from its
    // scripts without injection. Both stages get the same fitted defines, so that their light and
    // shadow arrays agree in size.
    if (self->ParentResource.lock()) {
        const Root::MapSymbolVariant fitted = FitLightCounts(defines);
        InjectDefines(fitted, vertexText);
        InjectDefines(fitted, fragmentText);
    }
    const int32_t vertex = CompileStage(key, vertexText, int32_t(Enum_ShaderType::E_VERTEX_SHADER), "vertex");
    const int32_t fragment = CompileStage(key, fragmentText, int32_t(Enum_ShaderType::E_FRAGMENT_SHADER), "fragment");
    // The program is made even when a stage gave 0. A stage that did not compile has already
    // logged its reason, and the link status decides the outcome.
    const int32_t program = Func_CreateProgram();
    if (vertex != 0)
        Func_AttachShader(program, vertex);
    if (fragment != 0)
        Func_AttachShader(program, fragment);
    Func_LinkProgram(program);
    // The program keeps what it linked; the stage objects go with it.
    if (vertex != 0)
        Func_DeleteShader(vertex);
    if (fragment != 0)
        Func_DeleteShader(fragment);
    // The log has to be read before the program is deleted. This is the only way out after program
    // creation that gives no program, so nothing is left behind in GL.
    if (!ProgramValue(program, Enum_ObjectParam::E_LINK_STATUS)) {
        const String log = Func_GetProgramInfoLog(program);
        Func_DeleteProgram(program);
        QEN::LogWarning("Could not link shader program: " + log);
        return Root::FormatFailed;
    }
    // Locations exist only after a successful link, so reflection cannot come any earlier.
    Reflect(program);
    // A second import replaces the program this format linked before.
    if (m_ownedProgram != 0 && m_ownedProgram != program)
        Func_Terminate();
    Handle = program;
    m_ownedProgram = program;
    // Remembers the present value so that Func_Terminate can tell whether the context has been
    // lost since.
    m_ownedContext = GoneSharedContexts();
    return Root::FormatSuccess;
}

// Clears the program name, and deletes the program only if this format linked it. A second call
// finds 0 and does nothing.
void RFShader::Func_Terminate()
{
    if (Handle == 0)
        return;
    // A program of a context that went went with it.
    if (Handle == m_ownedProgram && m_ownedContext == GoneSharedContexts() && GLObjectContextExists())
        Func_DeleteProgram(Handle);
    if (Handle == m_ownedProgram)
        m_ownedProgram = 0;
    Handle = 0;
}

// Splits a GL type into element type and component count: a vec3 becomes E_FLOAT with 3, a mat4
// E_FLOAT with 16. A sampler counts as one integer, because its uniform is set to a texture unit
// number. A type outside the table is logged and treated as a single byte.
void RFShader::MapGLType(ShaderVariable& variable, uint32_t glType)
{
    struct Row {
        uint32_t gl;
        Enum_Type type;
        int32_t components;
    };
    static const Row rows[] = {
        { GL_BYTE, Enum_Type::E_BYTE, 1 },
        { GL_UNSIGNED_BYTE, Enum_Type::E_UNSIGNED_BYTE, 1 },
        { GL_SHORT, Enum_Type::E_SHORT, 1 },
        { GL_UNSIGNED_SHORT, Enum_Type::E_UNSIGNED_SHORT, 1 },
        { GL_INT, Enum_Type::E_INT, 1 },
        { GL_UNSIGNED_INT, Enum_Type::E_UNSIGNED_INT, 1 },
        { GL_FLOAT, Enum_Type::E_FLOAT, 1 },
        { GL_FIXED, Enum_Type::E_FIXED, 1 },
        { GL_UNSIGNED_SHORT_4_4_4_4, Enum_Type::E_UNSIGNED_SHORT_4_4_4_4, 1 },
        { GL_UNSIGNED_SHORT_5_5_5_1, Enum_Type::E_UNSIGNED_SHORT_5_5_5_1, 1 },
        { GL_UNSIGNED_SHORT_5_6_5, Enum_Type::E_UNSIGNED_SHORT_5_6_5, 1 },
        { GL_FLOAT_VEC2, Enum_Type::E_FLOAT, 2 },
        { GL_FLOAT_VEC3, Enum_Type::E_FLOAT, 3 },
        { GL_FLOAT_VEC4, Enum_Type::E_FLOAT, 4 },
        { GL_FLOAT_MAT4, Enum_Type::E_FLOAT, 16 },
        { GL_SAMPLER_2D, Enum_Type::E_INT, 1 },
    };
    for (const Row& row : rows) {
        if (row.gl == glType) {
            variable.Type = uint32_t(row.type);
            variable.Components = row.components;
            return;
        }
    }
    QEN::LogError("Unknown attribute/uniform type for '" + variable.Name + "': 0x" + QEN::ToHexString(glType, 0));
    variable.Type = uint32_t(Enum_Type::E_BYTE);
    variable.Components = 1;
}

// Fills the variable lists, the name map and the fixed location fields from a linked program.
// Uniforms first holds one entry per active uniform, in GL's order, and array elements after the
// first are appended behind them.
void RFShader::Reflect(int32_t program)
{
    const auto name = GLuint(program);
    auto readActive = [&](ShaderVariable& variable, int32_t index, int32_t maxLength, bool attribute) {
        // One character more than the longest name GL reports; a program without variables reports
        // 0, and the buffer then still has room for a terminator.
        std::vector<char> buffer(size_t(maxLength > 0 ? maxLength : 1) + 1, '\0');
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        if (attribute)
            glGetActiveAttrib(name, GLuint(index), GLsizei(buffer.size()), &length, &size, &type, buffer.data());
        else
            glGetActiveUniform(name, GLuint(index), GLsizei(buffer.size()), &length, &size, &type, buffer.data());
        // The name is set before the type is mapped, because the message for an unknown type
        // quotes it.
        variable.Name.assign(buffer.data(), size_t(length > 0 ? length : 0));
        variable.Size = size;
        MapGLType(variable, type);
    };

    const int32_t attributeLength = ProgramValue(program, Enum_ObjectParam::E_ACTIVE_ATTRIBUTE_MAX_LENGTH);
    const int32_t attributeCount = ProgramValue(program, Enum_ObjectParam::E_ACTIVE_ATTRIBUTES);
    Attributes.resize(size_t(attributeCount));
    for (int32_t i = 0; i < attributeCount; ++i) {
        // For an attribute, Index is the position in GL's list and not its location; the locations
        // are looked up by name at the end.
        Attributes[size_t(i)].Index = i;
        readActive(Attributes[size_t(i)], i, attributeLength, true);
    }

    // A format imported again is reflected from scratch.
    m_UniformMap.Clear();
    Uniforms.clear();
    const int32_t uniformLength = ProgramValue(program, Enum_ObjectParam::E_ACTIVE_UNIFORM_MAX_LENGTH);
    const int32_t uniformCount = ProgramValue(program, Enum_ObjectParam::E_ACTIVE_UNIFORMS);
    Uniforms.resize(size_t(uniformCount));
    for (int32_t j = 0; j < uniformCount; ++j)
        readActive(Uniforms[size_t(j)], j, uniformLength, false);
    // Appended elements start behind the active uniforms. With a plain uniform A and an array B of
    // 3, the list is A, B[0], B[1], B[2]: B[0] keeps position 1, and the added ones get 2 and 3.
    int32_t next = uniformCount;
    for (int32_t j = 0; j < uniformCount; ++j) {
        const int32_t size = Uniforms[size_t(j)].Size;
        // An array longer than the limit gets no elements, so it stays in Uniforms but has neither
        // a map entry nor a location looked up here.
        const int32_t elements = size <= kExpandedArrayLimit ? size : 0;
        for (int32_t e = 0; e < elements; ++e) {
            if (e == 0) {
                ShaderVariable& variable = Uniforms[size_t(j)];
                variable.Index = Func_GetUniformLocation(program, variable.Name);
                // The map leads from the interned name to a position in Uniforms, not to a GL
                // location; the location is the entry's Index.
                m_UniformMap.Set(QEN::InternString(variable.Name).index, j);
                continue;
            }
            // A copy, not a reference, because push_back below may move the whole list.
            ShaderVariable element = Uniforms[size_t(j)];
            // GL reports an array under the name of its first element, so "B[0]" is cut to "B"
            // before the new index is added: "B[2]" for e = 2.
            element.Name = Root::Text::Func_CutPortionRight(element.Name, "[0]") + "[" + std::to_string(e) + "]";
            element.Index = Func_GetUniformLocation(program, element.Name);
            m_UniformMap.Set(QEN::InternString(element.Name).index, next);
            Uniforms.push_back(element);
            ++next;
        }
    }

    // Pairs a member of the format with the name it has in GLSL, so a new location needs just a
    // field and a row.
    struct Location {
        int32_t RFShader::*field;
        const char* name;
    };
    static const Location attributes[] = {
        { &RFShader::AttributePosition, "inPosition" },
        { &RFShader::AttributeUV0, "inUV0" },
        { &RFShader::AttributeUV1, "inUV1" },
        { &RFShader::AttributeColor, "inColor" },
        { &RFShader::AttributeSpecular, "inSpecular" },
        { &RFShader::AttributeNormal, "inNormal" },
        { &RFShader::AttributeTangent, "inTangent" },
        { &RFShader::AttributeBitangent, "inBitangent" },
        { &RFShader::AttributeBoneID, "inBoneID" },
        { &RFShader::AttributeBoneWeight, "inBoneWeight" },
    };
    static const Location uniforms[] = {
        { &RFShader::UniformTextureDiffuse, "texDiffuse" },
        { &RFShader::UniformTextureNormal, "texNormal" },
        { &RFShader::UniformMatrixM, "inM" },
        { &RFShader::UniformMatrixMVP, "inMVP" },
        { &RFShader::UniformMatrixMV, "inMV" },
        { &RFShader::UniformMatrixNMV, "inNMV" },
        { &RFShader::UniformMatrixNV, "inNV" },
        { &RFShader::UniformUV0Offset, "inUV0Offset" },
        { &RFShader::UniformUV0Scale, "inUV0Scale" },
        { &RFShader::UniformHitColor, "inHitColor" },
        { &RFShader::UniformTintColor, "inTintColor" },
        { &RFShader::UniformTintSpecular, "inTintSpecular" },
        { &RFShader::UniformMaterialAmbient, "matAmbient" },
        { &RFShader::UniformMaterialDiffuse, "matDiffuse" },
        { &RFShader::UniformMaterialSpecular, "matSpecular" },
        { &RFShader::UniformMaterialEmissive, "matEmissive" },
        { &RFShader::UniformMaterialShininess, "matShininess" },
        { &RFShader::UniformBones, "inBones" },
    };
    // GL answers -1 for a name the program does not use, so a shader need not declare all of
    // these.
    for (const Location& location : attributes)
        this->*location.field = Func_GetAttribLocation(program, location.name);
    for (const Location& location : uniforms)
        this->*location.field = Func_GetUniformLocation(program, location.name);
}

} // namespace OpenGL
