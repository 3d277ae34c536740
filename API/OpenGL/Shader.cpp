// Shader: permutations cached by their defines, the cached formats, the data object and the copy rules.
#include "API/OpenGL/Shader.h"

#include "API/OpenGL/GLCast.h"
#include "API/OpenGL/RFShader.h"
#include "API/OpenGL/ResourceShaderParametersMetadata.h"
#include "API/OpenGL/ShaderData.h"
#include "API/Root/tree/APINode.h"
#include "Base/Log.h"

namespace OpenGL {

namespace {

// Null metadata and metadata of another class both fail the cast. The dereference relies on the
// null-pointer report not returning.
ResourceShaderParametersMetadata& PermutationMetadata(const QEN::StrongPtr<QEN::Abstract>& metadata)
{
    auto* typed = dynamic_cast<ResourceShaderParametersMetadata*>(metadata.Ptr());
    if (!typed)
        QEN::ReportNullPointer(&ResourceShaderParametersMetadata::sType);
    return *typed;
}

} // namespace

QEN::StrongPtr<Shader> Shader::Func__New()
{
    QEN::StrongPtr<Shader> object = QEN::NewPtr<Shader>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

void Shader::Serialize(QEN::Serial* serial)
{
    // The cached references are run-time state: only the object resource is stored.
    Root::ObjectResource::Serialize(serial);
}

// The three cached handles are compared by identity, so two shaders with equal content but
// different formats are unequal.
bool Shader::operator==(const Shader& other) const
{
    return Root::ObjectResource::operator==(other)
        && PermutationHitTest.lock().Ptr() == other.PermutationHitTest.lock().Ptr()
        && RFInternal.lock().Ptr() == other.RFInternal.lock().Ptr()
        && RFShader.lock().Ptr() == other.RFShader.lock().Ptr();
}

QEN::StrongPtr<QEN::Abstract> Shader::AbstractClone() const
{
    // The object resource's copy step: the copy owns a clone of the object and of the formats.
    QEN::StrongPtr<Shader> copy = QEN::NewPtr<Shader>(*this);
    copy->MutedObject.reset();
    // The copy constructor has only copied the handle, so the object is cloned here; otherwise a
    // change to the copy's object would also show in the original. A null object stays null.
    copy->Object = Object ? Object->AbstractClone() : nullptr;
    copy->CloneFrom(*this);
    copy->PostInit();
    return copy;
}

QEN::StrongPtr<QEN::Abstract> Shader::Func_FindURI(
    const String& uri, const QEN::StrongPtr<QEN::Abstract>& domain, const QEN::StrongPtr<Root::APINode>& type)
{
    return Root::Resource::Func_FindURI(uri, domain, type);
}

// On success with a placeholder, the caller's handle is changed to the shader found. A URI that
// finds nothing is the null-pointer stop here, while a result that is itself unresolved gives an
// empty format.
QEN::StrongPtr<Root::ResourceFormat> Shader::ResolveAndConvertFormat(
    const QEN::StrongPtr<Root::APINode>& formatType, QEN::StrongPtr<Shader>& shader, bool report)
{
    Shader* object = QEN::CheckPointer(shader);
    if (QEN::StrongPtr<QEN::Abstract> domain = object->UnresolvedDomain.lock()) {
        QEN::StrongPtr<Root::Resource> found
            = Root::Resource::Func_FindURI(object->GetURI(), domain, Root::NodeOf(sType));
        Root::Resource* resolved = QEN::CheckPointer(found);
        if (resolved->UnresolvedDomain.lock())
            return nullptr;
        auto* typed = dynamic_cast<Shader*>(resolved);
        if (!typed)
            QEN::ReportNullPointer(&sType);
        shader = QEN::StaticCast<Shader>(found);
    }
    return QEN::CheckPointer(shader)->Func_ConvertFormat(formatType, report);
}

namespace {

// Returns the cached format only if it is alive and successful. A failed one is converted again at
// each call, so asking repeatedly for a broken shader repeats that work.
template <class T> QEN::WeakPtr<T> CachedShaderFormat(Shader& shader, QEN::WeakPtr<T>& cache)
{
    if (QEN::StrongPtr<T> format = cache.lock()) {
        if (format->Is(Root::Enum_ResourceFormatStatus::E_Success))
            return cache;
    }
    // A local handle: if the shader is a placeholder, resolving replaces only this one, and the
    // format found is still cached in the shader that was asked.
    QEN::StrongPtr<Shader> self = QEN::StaticCast<Shader>(shader.GetThis().lock());
    QEN::StrongPtr<Root::ResourceFormat> made = Shader::ResolveAndConvertFormat(Root::NodeOf(T::sType), self, true);
    cache = QEN::WeakPtr<T>(QEN::StrongPtr<T>(GLCast<T>(made)));
    return cache;
}

} // namespace

QEN::WeakPtr<Root::RFInternal> Shader::Get_RFInternal()
{
    return CachedShaderFormat(*this, RFInternal);
}

QEN::WeakPtr<OpenGL::RFShader> Shader::Get_RFShader()
{
    return CachedShaderFormat(*this, RFShader);
}

// Looks for the defines among the permutations kept in the internal format and makes a new one
// only when none matches. Equal defines therefore give the same object, which the renderer's
// pointer comparisons rely on.
QEN::StrongPtr<Shader> Shader::Func_Permutate(const Root::MapSymbolVariant& defines)
{
    QEN::StrongPtr<Shader> self = QEN::StaticCast<Shader>(GetThis().lock());
    if (defines.Get_Size() == 0)
        return self;
    QEN::StrongPtr<Root::ResourceFormat> internal;
    // A placeholder uses the internal format of the shader it stands for. The separate handle
    // keeps self on the placeholder, which becomes the parent of a new permutation.
    if (UnresolvedDomain.lock()) {
        QEN::StrongPtr<Shader> resolved = self;
        internal = ResolveAndConvertFormat(Root::NodeOf(Root::RFInternal::sType), resolved, true);
    } else {
        internal = Get_RFInternal().lock();
    }
    Root::ResourceFormat* cache = QEN::CheckPointer(internal);
    for (const QEN::StrongPtr<Root::Resource>& sub : cache->SubResources) {
        const ResourceShaderParametersMetadata& metadata = PermutationMetadata(QEN::CheckPointer(sub)->Metadata);
        if (metadata.SearchDefines == defines)
            return QEN::StaticCast<Shader>(sub);
    }

    QEN::StrongPtr<Shader> permutation;
    QEN::StrongPtr<ResourceShaderParametersMetadata> metadata;
    if (QEN::StrongPtr<Root::Resource> parentResource = ParentResource.lock()) {
        // This shader is itself a permutation, so its own defines are merged with the new ones. On
        // a shared key the asked value wins: Color true here and Color false asked gives false.
        ResourceShaderParametersMetadata& own = PermutationMetadata(Metadata);
        own.CopyDefines = own.Defines;
        for (const auto& [key, value] : defines.mMap)
            own.CopyDefines.Set(key, value);
        QEN::StrongPtr<Shader> parent = GLCast<Shader>(parentResource);
        // The call climbs parent by parent until it reaches a shader without one, where the full
        // set is made or found.
        QEN::StrongPtr<Shader> merged = QEN::CheckPointer(parent)->Func_Permutate(own.CopyDefines);
        // A clone runs no Constructor: it stays out of the resource list.
        permutation = QEN::StaticCast<Shader>(QEN::CheckPointer(merged)->AbstractClone());
        // The clone brought copies of the merged shader's formats; it gets an internal format of
        // its own below, with its own list of permutations.
        permutation->Formats.clear();
        // Cloned because the parent and search defines are overwritten below. Writing them into
        // the merged shader's metadata would break the search that finds it.
        QEN::StrongPtr<QEN::Abstract> mergedMetadata = QEN::CheckPointer(merged->Metadata)->AbstractClone();
        // Called only for its check, before the static cast relies on the type.
        PermutationMetadata(mergedMetadata);
        metadata = QEN::StaticCast<ResourceShaderParametersMetadata>(mergedMetadata);
    } else {
        permutation = Func__New();
        metadata = ResourceShaderParametersMetadata::Func__New();
        metadata->Defines = defines;
        metadata->CopyDefines = defines;
    }
    metadata->ParentShader = self;
    metadata->SearchDefines = defines;
    permutation->Metadata = metadata;
    QEN::StrongPtr<Root::RFInternal> permutationInternal = Root::RFInternal::Func__New();
    permutation->AddFormat(permutationInternal);
    permutation->RFInternal = permutationInternal;
    permutation->ParentResource = self;
    // This list holds the permutation strongly. Places that keep only weak handles, such as
    // PermutationHitTest, depend on it.
    cache->SubResources.push_back(permutation);
    return permutation;
}

// Walks a list of one: an empty previous handle gives the data object, and any other ends the
// walk. A null root is logged and also gives nothing.
Root::ObjectResource::InstanceHandle Shader::Func_GetNextInstance(
    const ObjectHandle& root, const InstanceHandle& previous)
{
    if (!root) {
        QEN::LogError("No shader specified.");
        return {};
    }
    if (previous)
        return {};
    return GLCast<Root::Instance>(Object);
}

// The format is both added to the shader and set as the weak RFInternal, as in the built-in
// general shader, so the first Func_Permutate finds a place for its cache.
void Shader::InitializeObject()
{
    QEN::StrongPtr<ShaderData> data = ShaderData::Func__New();
    QEN::StrongPtr<Root::RFInternal> internal = Root::RFInternal::Func__New();
    AddFormat(internal);
    RFInternal = internal;
    Set_Type(Root::NodeOf(ShaderData::sType));
    Set_Object(data);
}

} // namespace OpenGL
