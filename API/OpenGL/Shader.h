// OpenGL::Shader: a shader asset and, for its permutations, their cached program formats.
#pragma once

#include "API/Root/ObjectResource.h"
#include "API/Root/RFInternal.h"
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
    // Found like any object resource of the project.
    static QEN::StrongPtr<QEN::Abstract> Func_FindURI(const String& uri,
        const QEN::StrongPtr<QEN::Abstract>& domain = nullptr, const QEN::StrongPtr<Root::APINode>& type = nullptr);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const Shader& other) const;
    bool operator!=(const Shader& other) const { return !(*this == other); }
    Shader& operator=(const Shader& other) = default;

protected:
    Shader() = default;
    Shader(const Shader& other) = default;
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::Shader, "class OpenGL::Shader")
