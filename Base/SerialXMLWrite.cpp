// The XML writer: scalars that differ from their defaults become attributes, members child elements.
#include "Base/SerialXMLWrite.h"

#include "Base/Base64.h"
#include "Base/SerialInternal.h"

#include <cstdio>

namespace QEN {

using namespace detail;

namespace {

String Format(const char* format, auto value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, value);
    return buffer;
}

// Attribute names of array elements are cut to the length the format allows.
String ElementAttribute(const char* name, size_t index)
{
    return (NameText(name) + std::to_string(index)).substr(0, 255);
}

// A value outside the name table is written as its number, which reads back as an unknown constant.
String EnumText(const StringArray& names, int32_t value)
{
    if (value >= 0 && static_cast<size_t>(value) < names.size() && !names[value].empty())
        return names[value];
    return std::to_string(value);
}

String ScalarText(bool value)
{
    return value ? "true" : "false";
}

String ScalarText(double value)
{
    return Format("%.17g", value);
}

String ScalarText(float value)
{
    return Format("%.8g", static_cast<double>(value));
}

String ScalarText(int64_t value)
{
    return Format("%lld", static_cast<long long>(value));
}

String ScalarText(int32_t value)
{
    return Format("%d", value);
}

String ScalarText(int16_t value)
{
    return Format("%d", static_cast<int>(value));
}

String ScalarText(const String& value)
{
    return value;
}

} // namespace

SerialXMLWrite::SerialXMLWrite()
{
    m_reading = false;
    m_skipDefaults = true;
    m_current = m_document.NewDocument("Root");
}

void SerialXMLWrite::SaveFile(const String& path)
{
    m_document.SaveFile(path);
}

void SerialXMLWrite::Print(String& text)
{
    text = m_document.Print();
}

void SerialXMLWrite::SetAttribute(const char* name, const String& text)
{
    // Texts end at a NUL character, as they always have in this format.
    m_current->SetAttribute(name, std::string_view(text.c_str()));
}

void SerialXMLWrite::Serialize(const char* name, bool* value, bool defaultValue)
{
    if (*value != defaultValue)
        SetAttribute(name, ScalarText(*value));
}

void SerialXMLWrite::Serialize(const char* name, double* value, double defaultValue)
{
    if (*value != defaultValue)
        SetAttribute(name, ScalarText(*value));
}

void SerialXMLWrite::Serialize(const char* name, float* value, float defaultValue)
{
    if (*value != defaultValue)
        SetAttribute(name, ScalarText(*value));
}

void SerialXMLWrite::Serialize(const char* name, int64_t* value, int64_t defaultValue)
{
    if (*value != defaultValue)
        SetAttribute(name, ScalarText(*value));
}

void SerialXMLWrite::Serialize(const char* name, int32_t* value, int32_t defaultValue)
{
    if (*value != defaultValue)
        SetAttribute(name, ScalarText(*value));
}

void SerialXMLWrite::Serialize(const char* name, int16_t* value, int16_t defaultValue)
{
    if (*value != defaultValue)
        SetAttribute(name, ScalarText(*value));
}

void SerialXMLWrite::Serialize(const char* name, uint8_t* value, uint8_t defaultValue)
{
    if (*value != defaultValue)
        SetAttribute(name, ScalarText(*value));
}

void SerialXMLWrite::Serialize(const char* name, String* value, const String& defaultValue)
{
    if (!name) {
        if (value->empty()) {
            FatalStop("Cannot write empty value.");
        }
        m_current->SetName(value->c_str());
        return;
    }
    if (*value != defaultValue)
        SetAttribute(name, *value);
}

void SerialXMLWrite::Serialize(const char* name, Array<uint8_t>* value)
{
    String text = EncodeBase64(String(value->begin(), value->end()));
    Serialize(name, &text, String());
}

template <class T> void SerialXMLWrite::WriteElements(const char* name, const Array<T>& value)
{
    for (size_t i = 0; i < value.size(); ++i)
        SetAttribute(ElementAttribute(name, i).c_str(), ScalarText(static_cast<T>(value[i])));
}

void SerialXMLWrite::Serialize(const char* name, Array<bool>* value)
{
    WriteElements(name, *value);
}

void SerialXMLWrite::Serialize(const char* name, Array<double>* value)
{
    WriteElements(name, *value);
}

void SerialXMLWrite::Serialize(const char* name, Array<float>* value)
{
    WriteElements(name, *value);
}

void SerialXMLWrite::Serialize(const char* name, Array<int64_t>* value)
{
    WriteElements(name, *value);
}

void SerialXMLWrite::Serialize(const char* name, Array<int16_t>* value)
{
    WriteElements(name, *value);
}

void SerialXMLWrite::Serialize(const char* name, Array<int32_t>* value)
{
    WriteElements(name, *value);
}

void SerialXMLWrite::Serialize(const char* name, Array<String>* value)
{
    WriteElements(name, *value);
}

void SerialXMLWrite::Serialize(const char* name, const StringArray& names, int32_t* value, int32_t defaultValue)
{
    if (*value == defaultValue && name)
        return;
    String text = EnumText(names, *value);
    Serialize(name, &text, EnumText(names, defaultValue));
}

void SerialXMLWrite::WriteFlags(
    const char* name, const StringArray& names, uint64_t value, uint64_t defaultValue, int bits)
{
    if (!name)
        FailAssertion("attribute");
    if (value == defaultValue)
        return;
    String text = JoinFlagNames(names, value, bits);
    SetAttribute(name, text);
}

void SerialXMLWrite::SerializeFlags(const char* name, const StringArray& names, int64_t* value, int64_t defaultValue)
{
    WriteFlags(name, names, static_cast<uint64_t>(*value), static_cast<uint64_t>(defaultValue), 64);
}

void SerialXMLWrite::SerializeFlags(const char* name, const StringArray& names, int32_t* value, int32_t defaultValue)
{
    WriteFlags(name, names, static_cast<uint32_t>(*value), static_cast<uint32_t>(defaultValue), 32);
}

void SerialXMLWrite::Begin(const char* name, int32_t* count, bool array, bool dynamic)
{
    if (dynamic) {
        SerialXML::Begin(name, count, array, dynamic);
        return;
    }
    EnterLevel(name, count, array);
    if (*count <= 0)
        return;
    const char* elementName = name ? name : "";
    XMLTreeElement* first = nullptr;
    for (int32_t i = 0; i < *count; ++i) {
        XMLTreeElement* child = m_current->AppendChild(elementName);
        if (!first)
            first = child;
    }
    m_current = first;
}

void SerialXMLWrite::Next(const char* name, int32_t index, bool dynamic)
{
    if (dynamic) {
        SerialXML::Next(name, index, dynamic);
        return;
    }
    if (m_current->Name().empty()) {
        FatalStop("Left empty XML element.");
    }
    MoveNext(name ? name : "");
}

void SerialXMLWrite::SerializeOverride(const char* name, bool* mark)
{
    if (*mark || !name)
        return;
    if (m_current->FindAttribute(name))
        m_current->DeleteAttribute(name);
    else if (XMLTreeElement* child = m_current->FirstChild(name))
        m_current->DeleteChild(child);
}

} // namespace QEN
