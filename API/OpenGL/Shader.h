// OpenGL::Shader: a shader asset and, for its permutations, their cached program formats.
#pragma once

#include "API/Root/resources/ObjectResource.h"
#include "API/Root/resources/RFInternal.h"
#include "API/Root/variant/MapSymbolVariant.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace OpenGL {
class RFShader;
} // namespace OpenGL

namespace OpenGL {

class Shader : public Root::ObjectResource {
    QEN_OBJECT(Shader)

public:
    // The permutation drawn in hit-test passes.
    QEN::WeakPtr<Shader> PermutationHitTest;
    // Cached formats of the shader.
    QEN::WeakPtr<Root::RFInternal> RFInternal;
    QEN::WeakPtr<OpenGL::RFShader> RFShader;

    static QEN::StrongPtr<Shader> Func__New();

    void Constructor() { Root::ObjectResource::Constructor(); }
    void PostInit() { Root::ObjectResource::PostInit(); }
    // The permutation for these defines: the shader itself for none, else a child shader cached under the defines
    // asked for. A permutation of a permutation is made on the root shader with the merged defines.
    QEN::StrongPtr<Shader> Func_Permutate(const Root::MapSymbolVariant& defines);
    // The cached formats, converted again when missing, expired or not successful.
    QEN::WeakPtr<Root::RFInternal> Get_RFInternal();
    QEN::WeakPtr<OpenGL::RFShader> Get_RFShader();
    void Set_RFInternal(const QEN::WeakPtr<Root::RFInternal>& format) { RFInternal = format; }
    void Set_RFShader(const QEN::WeakPtr<OpenGL::RFShader>& format) { RFShader = format; }
    // A shader has one instance: its data object.
    InstanceHandle Func_GetNextInstance(const ObjectHandle& root, const InstanceHandle& previous) override;
    // Scripts reach a shader as a resource of its own class, not through an application node of its object.
    void Func_UpdateAPI(const String& plugin, const String& description) override
    {
        Root::Resource::Func_UpdateAPI(plugin, description);
    }
    // A new shader's empty data object with its internal format.
    void InitializeObject();
    // The format of the shader, which may still be a placeholder: resolved first (the handle then names the shader
    // found), then converted.
    static QEN::StrongPtr<Root::ResourceFormat> ResolveAndConvertFormat(
        const QEN::StrongPtr<Root::APINode>& formatType, QEN::StrongPtr<Shader>& shader, bool report);

    // Found like any object resource of the project.
    static QEN::StrongPtr<QEN::Abstract> Func_FindURI(const String& uri,
        const QEN::StrongPtr<QEN::Abstract>& domain = nullptr, const QEN::StrongPtr<Root::APINode>& type = nullptr);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const Shader& other) const;
    Shader& operator=(const Shader& other) = default;

protected:
    Shader() = default;
    Shader(const Shader& other) = default;
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::Shader, "class OpenGL::Shader")
