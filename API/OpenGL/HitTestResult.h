// OpenGL::HitTestResult: one object drawn in a hit-test pass, with the colour that marks it.
#pragma once

#include "API/Root/values/Color.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace QEN {
class Serial;
} // namespace QEN

namespace OpenGL {

class HitTestResult {
public:
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType(bool = false) { return sType; }

    QEN::WeakPtr<QEN::Abstract> Object;
    int32_t Tag = 0;
    // The colour packed as alpha, red, green, blue from the high byte down; scripts read it as a signed integer.
    int32_t Color = 0;

    HitTestResult() = default;
    HitTestResult(const QEN::WeakPtr<QEN::Abstract>& object, int32_t tag, const Root::Color& color);
    static HitTestResult Func__New2(
        const QEN::WeakPtr<QEN::Abstract>& object, int32_t tag = 0, const Root::Color& color = { 0, 0, 0, 0 });

    // Member by member in declaration order; a NaN member makes a value unequal to itself.
    bool operator==(const HitTestResult& other) const;

    // A hit-test result is run-time state: nothing is stored.
    void Serialize(QEN::Serial*) { }
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::HitTestResult, "class OpenGL::HitTestResult")
