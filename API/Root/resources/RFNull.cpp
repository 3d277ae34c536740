// Root::RFNull: a new null format and its priority.
#include "API/Root/resources/RFNull.h"

namespace Root {

QEN::StrongPtr<RFNull> RFNull::Func__New()
{
    QEN::StrongPtr<RFNull> format = QEN::NewPtr<RFNull>();
    format->Constructor();
    format->PostInit();
    return format;
}

int32_t RFNull::Func_GetPriority(const TypeHandle& otherType, bool otherSide)
{
    // Producing data from nothing must lose against every real chain.
    return ResourceFormat::Func_GetPriority(otherType, otherSide) + 100000;
}

} // namespace Root
