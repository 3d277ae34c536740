// The XML serializers' common part: the document, the current element and the extra level of dynamic members.
#pragma once

#include "Base/Serial.h"
#include "Base/XMLTree.h"

namespace QEN {

// An object is an element, its scalar members are attributes and its object members child elements.
class SerialXML : public Serial {
public:
    SerialXML();
    SerialXML(const SerialXML&) = delete;
    ~SerialXML() override;

    bool HasError() override;
    String GetError() override;

    // Handles only the level that a member of dynamic type adds; the subclasses handle the rest.
    void Begin(const char* name, int32_t* count, bool array, bool dynamic) override;
    void Next(const char* name, int32_t index, bool dynamic) override;
    void End(const char* name, bool dynamic) override;

protected:
    // The next sibling element of that name (any name when null), else the parent element.
    void MoveNext(const char* name);
    // Opens and closes one nesting level against the depth bound; true while below it.
    bool EnterLevel(const char* name, int32_t* count, bool array);

    XMLTree m_document;
    XMLTreeElement* m_current = nullptr;
    bool m_dynamicEmpty = false;
};

} // namespace QEN
