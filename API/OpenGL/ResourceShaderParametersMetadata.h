// OpenGL::ResourceShaderParametersMetadata: the defines a shader permutation is made with.
#pragma once

#include "API/Root/variant/MapSymbolVariant.h"
#include "Base/Abstract.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace OpenGL {
class Shader;
} // namespace OpenGL

namespace OpenGL {

// Func_Permutate fills the three maps and searches by one of them. Example: a root shader permuted
// with A gives P, and P permuted with B gives Q.
class ResourceShaderParametersMetadata : public QEN::Abstract {
    QEN_OBJECT(ResourceShaderParametersMetadata)

public:
    // Not compared: equal defines make equal parameters.
    QEN::WeakPtr<Shader> ParentShader;
    // The full set the permutation stands for; for Q it is A and B together.
    Root::MapSymbolVariant Defines;
    // Working copy: Func_Permutate refills it with Defines plus the newly asked defines when this
    // permutation is itself permuted.
    Root::MapSymbolVariant CopyDefines;
    // The defines exactly as asked of the parent, which is the key of the cache search; for Q it
    // is B alone.
    Root::MapSymbolVariant SearchDefines;

    static QEN::StrongPtr<ResourceShaderParametersMetadata> Func__New();

    void Constructor() { QEN::Abstract::Constructor(); }
    void PostInit() { QEN::Abstract::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const ResourceShaderParametersMetadata& other) const;
    ResourceShaderParametersMetadata& operator=(const ResourceShaderParametersMetadata& other) = default;

protected:
    ResourceShaderParametersMetadata() = default;
    ResourceShaderParametersMetadata(const ResourceShaderParametersMetadata& other) = default;
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::ResourceShaderParametersMetadata, "class OpenGL::ResourceShaderParametersMetadata")
