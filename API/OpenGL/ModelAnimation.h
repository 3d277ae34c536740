// OpenGL::ModelAnimation: the length and rate of one animation of a model.
#pragma once

#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {
class APINode;
} // namespace Root

namespace OpenGL {

class ModelAnimation {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }

    double Duration = 0.0;
    double Frequency = 0.0;

    // Member by member in declaration order; a NaN member makes a value unequal to itself.
    bool operator==(const ModelAnimation& other) const;

    // The stored model format; the same walk reads, writes and visits.
    void Serialize(QEN::Serial* serial);
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::ModelAnimation, "class OpenGL::ModelAnimation")
