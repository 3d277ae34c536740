// The "Object" member shared by the single-object XML documents of files and texts.
#pragma once

#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Base/Serial.h"

namespace Root::detail {

inline constexpr const char* kXMLObjectMember = "Object";

// The member "Object" of dynamic type: its type node first, so a reader can make the stored class.
inline void SerializeXMLObjectMember(
    QEN::Serial& serial, QEN::StrongPtr<QEN::Abstract>& object, const QEN::StrongPtr<APINode>& type)
{
    int32_t count = object ? 1 : 0;
    serial.Begin(kXMLObjectMember, &count, false, true);
    if (serial.GetSkipDepth() == 0 && count != 0)
        serial.SerializeDynamic(kXMLObjectMember, &object, type, String());
    if (count == 0)
        object.reset();
    serial.End(kXMLObjectMember, true);
}

} // namespace Root::detail
