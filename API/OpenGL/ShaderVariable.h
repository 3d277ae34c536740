// OpenGL::ShaderVariable: an active attribute or uniform of a linked program.
#pragma once

#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace OpenGL {

class ShaderVariable {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }

    int32_t Index = 0;
    String Name;
    int32_t Size = 0;
    // The data-type code OpenGL reports.
    uint32_t Type = 0;
    int32_t Components = 0;

    // Member by member in declaration order; a NaN member makes a value unequal to itself.
    bool operator==(const ShaderVariable& other) const;

    // Reflected from the linked program each run: nothing is stored.
    void Serialize(QEN::Serial*) { }
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::ShaderVariable, "class OpenGL::ShaderVariable")
