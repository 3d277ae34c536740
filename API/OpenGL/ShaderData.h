// OpenGL::ShaderData: the vertex and fragment scripts of a shader, as the events of an instance.
#pragma once

#include "API/Root/resources/Instance.h"
#include "API/Root/script/Script.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace OpenGL {

class ShaderData : public Root::Instance {
    QEN_OBJECT(ShaderData)

public:
    // Shared by copies.
    QEN::StrongPtr<Root::Script> Event_ProgramVertex;
    QEN::StrongPtr<Root::Script> Event_ProgramFragment;

    static QEN::StrongPtr<ShaderData> Func__New();

    void Constructor() { Root::Instance::Constructor(); }
    void PostInit() { Root::Instance::PostInit(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    // A copy owns its own scripts.
    void CopyEvents() override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const ShaderData& other) const;
    ShaderData& operator=(const ShaderData& other) = default;

protected:
    ShaderData() = default;
    ShaderData(const ShaderData& other) = default;
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::ShaderData, "class OpenGL::ShaderData")
