// Hit-test results compare their objects by identity; two expired objects are equal.
#include "API/OpenGL/HitTestResult.h"

namespace OpenGL {

bool HitTestResult::operator==(const HitTestResult& other) const
{
    return Object.lock().Ptr() == other.Object.lock().Ptr() && Tag == other.Tag && Color == other.Color;
}

HitTestResult::HitTestResult(const QEN::WeakPtr<QEN::Abstract>& object, int32_t tag, const Root::Color& color)
    : Object(object.lock())
    , Tag(tag)
    , Color(color.Value())
{
}

HitTestResult HitTestResult::Func__New2(
    const QEN::WeakPtr<QEN::Abstract>& object, int32_t tag, const Root::Color& color)
{
    return HitTestResult(object, tag, color);
}

} // namespace OpenGL
