// The binder of the Root type rows for classes that the glue binds with its own binder: values, records, the classes
// of static functions and the streams. Included by the generated rows only.
#pragma once

#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/GlueLua.h"

namespace Root {

template <class T> void SerializeThroughOwn(void* object, QEN::Serial* serial)
{
    static_cast<T*>(object)->Serialize(serial);
}

// A node the tree lacks is reported as every binder reports it, and the registration goes on; a found one gets the
// glue's binding (the class's node, its copy, equality and serialize hooks). A class whose values cannot be copied
// (the stream) still writes and reads itself through its own Serialize.
template <class T> void BindGlued(const char* name)
{
    const QEN::StrongPtr<APINode> node = QEN::gAPI->Find(name);
    if (!node) {
        QEN::ApiBuilder::ReportMissingTypeNode(name);
        return;
    }
    QEN::Glue::BindType<T>(name);
    if constexpr (requires(T & object, QEN::Serial * serial) { object.Serialize(serial); }) {
        if (!node->Get_SerializeFunction())
            node->Set_SerializeFunction(&SerializeThroughOwn<T>);
    }
}

} // namespace Root
