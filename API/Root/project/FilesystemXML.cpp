// Root::Filesystem members that keep single engine objects as XML documents.
#include "API/Root/project/Filesystem.h"
#include "API/Root/text/XMLObjectInternal.h"
#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"

namespace Root {

bool Filesystem::Func_FileWriteXMLObject(const String& path, const QEN::StrongPtr<QEN::Abstract>& object, bool dynamic)
{
    if (!object) {
        QEN::LogError("Attempting to write a null object.");
        return false;
    }
    QEN::SerialXMLWrite writer;
    if (dynamic) {
        // The member function takes the pointer by a reference that the reading side assigns
        // through, so the const parameter is copied into a local first.
        QEN::StrongPtr<QEN::Abstract> member = object;
        detail::SerializeXMLObjectMember(writer, member, Root::NodeOf(QEN::Abstract::sType));
    } else {
        // No type is stored on this path, so Func_FileReadXMLObject has to be given the type when
        // it reads the document back with dynamic false.
        object->Serialize(&writer);
    }
    writer.SaveFile(Func_GetAbsolutePath(path));
    // The writer is asked once, after SaveFile, so an error it kept from serializing is reported
    // here too.
    if (writer.HasError()) {
        QEN::LogError("XML writer error: " + writer.GetError());
        return false;
    }
    return true;
}

QEN::StrongPtr<QEN::Abstract> Filesystem::Func_FileReadXMLObject(
    const String& path, const QEN::StrongPtr<APINode>& type, bool dynamic)
{
    QEN::SerialXMLRead reader;
    reader.LoadFile(Func_GetAbsolutePath(path));
    if (reader.HasError()) {
        QEN::LogWarning("XML reader error for " + path + ": " + reader.GetError());
        return {};
    }
    QEN::StrongPtr<QEN::Abstract> object;
    // Without a requested type there is nothing to check the stored one against, so the result is
    // null.
    if (dynamic) {
        // The stored type is checked against the requested one before anything is created from the file.
        if (type)
            detail::SerializeXMLObjectMember(reader, object, type);
        return object;
    }
    if (type)
        object = type->Func_New();
    // object is still null here when type was null or Func_New gave nothing.
    if (object)
        object->Serialize(&reader);
    return object;
}

} // namespace Root
