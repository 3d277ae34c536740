// Walks an object tree through the objects' own Serialize bodies and reports what derives from a type.
#pragma once

#include "Base/Serial.h"

#include <functional>

namespace QEN {

class SerialVisitor : public Serial {
public:
    // Owned objects, API-node and resource references (reference true for the last two); may replace the target.
    using PointerCallback = std::function<bool(SerialVisitor* visitor, const StrongPtr<Abstract>& owner,
        const char* name, int32_t index, StrongPtr<Abstract>& target, bool& flag, bool reference)>;
    // Embedded objects.
    using ObjectCallback = std::function<void(
        SerialVisitor* visitor, const StrongPtr<Abstract>& owner, const char* name, int32_t index, Abstract* object)>;

    SerialVisitor();
    SerialVisitor(StrongPtr<TypeNode> filter, PointerCallback callback);
    SerialVisitor(StrongPtr<TypeNode> filter, ObjectCallback callback);

    void SerializeAPINode(const char* name, WeakPtr<TypeNode>* node, const String& defaultValue, bool element) override;
    void SerializeResource(const char* name, WeakPtr<Abstract>* resource, StrongPtr<TypeNode> type,
        const String& defaultValue, bool* visitorFlag, bool element) override;
    void SerializeObject(const char* name, Abstract* object) override;
    void SerializePointer(const char* name, StrongPtr<Abstract>* handle, bool element) override;

    using Serial::SerializeAPINode;
    using Serial::SerializePointer;

private:
    bool Matches(const Abstract* object) const;

    StrongPtr<TypeNode> m_filter;
    ObjectCallback m_objectCallback;
    PointerCallback m_pointerCallback;
};

} // namespace QEN
