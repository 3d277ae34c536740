// The XML reader: attributes into scalars, child elements into members, names into enums and flags.
#include "Base/SerialXMLRead.h"

#include "Base/Base64.h"
#include "Base/SerialInternal.h"

#include <tinyxml2.h>

namespace QEN {

using namespace detail;

namespace {

constexpr int32_t LaunchServer = 1;
constexpr int32_t LaunchSlave = 3;

int32_t LaunchMode()
{
    auto launchMode = GetSerialHooks().LaunchMode;
    return launchMode ? launchMode() : 0;
}

} // namespace

SerialXMLRead::SerialXMLRead()
{
    m_reading = true;
    mParenting = true;
}

SerialXMLRead::SerialXMLRead(const String& path)
    : SerialXMLRead()
{
    LoadFile(path);
}

void SerialXMLRead::LoadFile(const String& path)
{
    m_document.LoadFile(path);
    m_current = m_document.Root();
}

void SerialXMLRead::Parse(const String& text)
{
    m_document.Parse(text.data(), text.size());
    m_current = m_document.Root();
}

const std::string_view* SerialXMLRead::AttributeValue(const char* name) const
{
    if (!m_current || !name)
        return nullptr;
    return m_current->FindAttribute(name);
}

const char* SerialXMLRead::Attribute(const char* name) const
{
    // The tree keeps a NUL character after every attribute text.
    const std::string_view* value = AttributeValue(name);
    return value ? value->data() : nullptr;
}

void SerialXMLRead::Serialize(const char* name, bool* value, bool defaultValue)
{
    *value = defaultValue;
    if (const char* text = Attribute(name))
        tinyxml2::XMLUtil::ToBool(text, value);
}

void SerialXMLRead::Serialize(const char* name, double* value, double defaultValue)
{
    *value = defaultValue;
    if (const char* text = Attribute(name))
        tinyxml2::XMLUtil::ToDouble(text, value);
}

void SerialXMLRead::Serialize(const char* name, float* value, float defaultValue)
{
    *value = defaultValue;
    if (const char* text = Attribute(name))
        tinyxml2::XMLUtil::ToFloat(text, value);
}

void SerialXMLRead::Serialize(const char* name, int64_t* value, int64_t defaultValue)
{
    *value = defaultValue;
    if (const char* text = Attribute(name))
        tinyxml2::XMLUtil::ToInt64(text, value);
}

void SerialXMLRead::Serialize(const char* name, int32_t* value, int32_t defaultValue)
{
    *value = defaultValue;
    if (const char* text = Attribute(name))
        tinyxml2::XMLUtil::ToInt(text, value);
}

void SerialXMLRead::Serialize(const char* name, int16_t* value, int16_t defaultValue)
{
    int parsed = defaultValue;
    if (const char* text = Attribute(name))
        tinyxml2::XMLUtil::ToInt(text, &parsed);
    *value = static_cast<int16_t>(parsed);
}

void SerialXMLRead::Serialize(const char* name, uint8_t* value, uint8_t defaultValue)
{
    int parsed = defaultValue;
    if (const char* text = Attribute(name))
        tinyxml2::XMLUtil::ToInt(text, &parsed);
    *value = static_cast<uint8_t>(parsed);
}

void SerialXMLRead::Serialize(const char* name, String* value, const String& defaultValue)
{
    if (!name) {
        *value = m_current ? m_current->Name() : String();
        return;
    }
    // Assigned in place: most fields are read into storage that already has room, and most defaults are empty.
    if (const std::string_view* text = AttributeValue(name))
        value->assign(*text);
    else if (defaultValue.empty())
        value->clear();
    else
        *value = defaultValue;
}

void SerialXMLRead::Serialize(const char* name, Array<uint8_t>* value)
{
    String text;
    Serialize(name, &text, String());
    String bytes = DecodeBase64(text);
    value->assign(bytes.begin(), bytes.end());
}

namespace {

bool ParseScalar(const char* text, bool* value)
{
    return tinyxml2::XMLUtil::ToBool(text, value);
}

bool ParseScalar(const char* text, double* value)
{
    return tinyxml2::XMLUtil::ToDouble(text, value);
}

bool ParseScalar(const char* text, float* value)
{
    return tinyxml2::XMLUtil::ToFloat(text, value);
}

bool ParseScalar(const char* text, int64_t* value)
{
    return tinyxml2::XMLUtil::ToInt64(text, value);
}

bool ParseScalar(const char* text, int32_t* value)
{
    return tinyxml2::XMLUtil::ToInt(text, value);
}

bool ParseScalar(const char* text, int16_t* value)
{
    int parsed = 0;
    if (!tinyxml2::XMLUtil::ToInt(text, &parsed))
        return false;
    *value = static_cast<int16_t>(parsed);
    return true;
}

bool ParseScalar(const char* text, String* value)
{
    *value = text;
    return true;
}

} // namespace

template <class T> void SerialXMLRead::ReadElements(const char* name, Array<T>* value)
{
    value->clear();
    for (uint32_t i = 0; i < MaxSerialCount; ++i) {
        String attribute = (NameText(name) + std::to_string(i)).substr(0, 255);
        const char* text = Attribute(attribute.c_str());
        T parsed {};
        if (!text || !ParseScalar(text, &parsed))
            break;
        value->push_back(parsed);
    }
}

void SerialXMLRead::Serialize(const char* name, Array<bool>* value)
{
    ReadElements(name, value);
}

void SerialXMLRead::Serialize(const char* name, Array<double>* value)
{
    ReadElements(name, value);
}

void SerialXMLRead::Serialize(const char* name, Array<float>* value)
{
    ReadElements(name, value);
}

void SerialXMLRead::Serialize(const char* name, Array<int64_t>* value)
{
    ReadElements(name, value);
}

void SerialXMLRead::Serialize(const char* name, Array<int16_t>* value)
{
    ReadElements(name, value);
}

void SerialXMLRead::Serialize(const char* name, Array<int32_t>* value)
{
    ReadElements(name, value);
}

void SerialXMLRead::Serialize(const char* name, Array<String>* value)
{
    ReadElements(name, value);
}

void SerialXMLRead::Serialize(const char* name, const StringArray& names, int32_t* value, int32_t defaultValue)
{
    // The text is only compared, so it is read where it lies.
    std::string_view text;
    if (name) {
        if (const std::string_view* found = AttributeValue(name))
            text = *found;
    } else if (m_current) {
        text = m_current->Name();
    }
    *value = defaultValue;
    if (text.empty())
        return;
    int32_t index = FindName(names, text);
    if (index >= 0) {
        *value = index;
        return;
    }
    // The plug-in descriptions name node kinds that the reading enum does not list.
    if (!name && m_currentName) {
        const std::string_view current = m_currentName;
        if ((current == "Object" && text == "APINode") || (current == "API" && text == "API"))
            return;
    }
    int32_t mode = LaunchMode();
    auto level = mode >= LaunchServer && mode <= LaunchSlave ? QEN::LogLevel::E_Verbose : QEN::LogLevel::E_Warning;
    LogAt(level, "Unknown XML enum constant for '" + NameText(name) + "': " + String(text) + ".");
}

uint64_t SerialXMLRead::ReadFlags(const char* name, const StringArray& names, uint64_t defaultValue, int bits)
{
    if (!name)
        FailAssertion("attribute");
    const std::string_view* attribute = AttributeValue(name);
    if (!attribute)
        return defaultValue;
    uint64_t value = 0;
    ForEachFlagPiece(*attribute, [&](std::string_view piece) {
        int32_t index = FindName(names, piece);
        if (index >= 0 && index < bits)
            value |= uint64_t(1) << index;
        else
            LogVerbose("Unknown XML flag constant for '" + String(name) + "': " + String(piece) + ".");
    });
    return value;
}

void SerialXMLRead::SerializeFlags(const char* name, const StringArray& names, int64_t* value, int64_t defaultValue)
{
    *value = static_cast<int64_t>(ReadFlags(name, names, static_cast<uint64_t>(defaultValue), 64));
}

void SerialXMLRead::SerializeFlags(const char* name, const StringArray& names, int32_t* value, int32_t defaultValue)
{
    *value = static_cast<int32_t>(ReadFlags(name, names, static_cast<uint32_t>(defaultValue), 32));
}

void SerialXMLRead::Begin(const char* name, int32_t* count, bool array, bool dynamic)
{
    if (dynamic) {
        SerialXML::Begin(name, count, array, dynamic);
        return;
    }
    bool belowLimit = EnterLevel(name, count, array);
    int32_t found = 0;
    XMLTreeElement* first = m_current ? m_current->FirstChild(name) : nullptr;
    for (XMLTreeElement* child = first; child; child = child->NextSibling(name))
        ++found;
    *count = found;
    if (!IsValidCount(found, array)) {
        LogInvalidCount(name, found);
        *count = 0;
    }
    if (!belowLimit)
        *count = 0;
    if (*count > 0)
        m_current = first;
}

void SerialXMLRead::Next(const char* name, int32_t index, bool dynamic)
{
    if (dynamic) {
        SerialXML::Next(name, index, dynamic);
        return;
    }
    if (m_current)
        MoveNext(name);
}

void SerialXMLRead::SerializeOverride(const char* name, bool* mark)
{
    *mark = m_current && name && (m_current->FindAttribute(name) || m_current->FirstChild(name));
}

} // namespace QEN
