// Root::Text XML object text: one engine object as the XML serializer's document, with or without its type.
#include "API/Root/text/Text.h"
#include "API/Root/text/XMLObjectInternal.h"

#include "API/Root/project/Project.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Base/Log.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"

namespace Root {

namespace {

// Resource references inside a document resolve against the running project.
QEN::StrongPtr<QEN::Abstract> ProjectDomain()
{
    return QEN::StrongPtr<QEN::Abstract>(SystemInfo::Get_AppProject().lock());
}

bool ParseInto(QEN::SerialXMLRead& reader, const String& text)
{
    reader.SetDomain(ProjectDomain());
    reader.Parse(text);
    if (!reader.HasError())
        return true;
    QEN::LogWarning("XML reader error in memory: " + reader.GetError());
    return false;
}

// The type node stored in front of the object, read without making anything; null when the text does not parse
// (logged) or holds no object.
QEN::StrongPtr<APINode> StoredType(const String& text)
{
    QEN::SerialXMLRead reader;
    if (!ParseInto(reader, text))
        return {};
    int32_t count = 1;
    reader.Begin(detail::kXMLObjectMember, &count, false, true);
    QEN::WeakPtr<APINode> stored;
    if (count != 0)
        reader.SerializeAPINode(&stored);
    return stored.lock();
}

String URIOf(const QEN::StrongPtr<APINode>& type)
{
    return type ? type->GetURI() : String();
}

} // namespace

QEN::StrongPtr<QEN::Abstract> Text::Func_ReadXMLObject(
    const String& text, const QEN::StrongPtr<APINode>& type, bool polymorphic)
{
    QEN::StrongPtr<QEN::Abstract> object;
    if (polymorphic) {
        // The stored type is checked before anything is made from the document, so a document cannot make an
        // object of a class the caller did not ask for.
        QEN::StrongPtr<APINode> stored = StoredType(text);
        if (!stored)
            return {};
        if (!type || !stored->Func_IsA(type)) {
            QEN::LogError(
                "Serialized object as a '" + URIOf(stored) + "' instead of as an expected '" + URIOf(type) + "'.");
            return {};
        }
        QEN::SerialXMLRead reader;
        ParseInto(reader, text);
        detail::SerializeXMLObjectMember(reader, object, type);
        return object;
    }
    QEN::SerialXMLRead reader;
    if (!ParseInto(reader, text) || !type)
        return {};
    object = type->Func_New();
    if (object)
        object->Serialize(&reader);
    return object;
}

String Text::Func_WriteXMLObject(const QEN::StrongPtr<QEN::Abstract>& object, bool polymorphic)
{
    if (!object) {
        QEN::LogError("Attempting to write a null object.");
        return {};
    }
    QEN::SerialXMLWrite writer;
    writer.SetDomain(ProjectDomain());
    if (polymorphic) {
        QEN::StrongPtr<QEN::Abstract> member = object;
        detail::SerializeXMLObjectMember(writer, member, Root::NodeOf(QEN::Abstract::sType));
    } else {
        object->Serialize(&writer);
    }
    String text;
    writer.Print(text);
    // The printer counts its terminating zero byte; it is not part of the document.
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    if (writer.HasError()) {
        QEN::LogError("XML writer error: " + writer.GetError());
        return {};
    }
    return text;
}

} // namespace Root
