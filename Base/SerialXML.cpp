// The document and the extra element level of members of dynamic type, shared by XML reader and writer.
#include "Base/SerialXML.h"

#include "Base/SerialInternal.h"

#include <tinyxml2.h>

namespace QEN {

using namespace detail;

SerialXML::SerialXML()
{
    m_textBased = true;
    // The writer never nests deeper than the reader's parser accepts (the "Root" element and the levels below
    // it), and a pointer cycle ends there.
    m_depthLimit = TINYXML2_MAX_ELEMENT_DEPTH - 2;
}

SerialXML::~SerialXML() = default;

bool SerialXML::HasError()
{
    return m_document.Error() || Serial::HasError();
}

String SerialXML::GetError()
{
    if (!m_document.Error())
        return Serial::GetError();
    return m_document.ErrorText();
}

bool SerialXML::EnterLevel(const char* name, int32_t* count, bool array)
{
    Serial::Begin(name, count, array, false);
    return !AtDepthLimit();
}

void SerialXML::MoveNext(const char* name)
{
    XMLTreeElement* next = m_current->NextSibling(name);
    if (!next) {
        next = m_current->Parent();
        if (!next) {
            FatalStop("Invalid read serialization.");
        }
    }
    m_current = next;
}

void SerialXML::Begin(const char* name, int32_t* count, bool array, bool dynamic)
{
    if (!dynamic)
        FailAssertion("dynamic");
    int32_t present = 1;
    Begin(name, &present, false, false);
    if (present != 0) {
        Begin(nullptr, count, array, false);
    } else {
        *count = 0;
        m_dynamicEmpty = true;
    }
}

void SerialXML::Next(const char* name, int32_t index, bool dynamic)
{
    if (!dynamic)
        FailAssertion("dynamic");
    Next(nullptr, index, false);
}

void SerialXML::End(const char* name, bool dynamic)
{
    if (dynamic) {
        if (m_dynamicEmpty) {
            m_dynamicEmpty = false;
        } else {
            Next(name, 0, false);
            // Closes the level of the value elements opened inside the member's element.
            Serial::End(nullptr, false);
        }
    }
    Serial::End(name, false);
}

} // namespace QEN
