// Reads an object tree from an XML document; members absent from it keep their defaults.
#pragma once

#include "Base/SerialXML.h"

namespace QEN {

class SerialXMLRead : public SerialXML {
public:
    SerialXMLRead();
    explicit SerialXMLRead(const String& path);

    void LoadFile(const String& path);
    void Parse(const String& text);

    void Serialize(const char* name, Array<bool>* value) override;
    void Serialize(const char* name, Array<double>* value) override;
    void Serialize(const char* name, Array<float>* value) override;
    void Serialize(const char* name, Array<int64_t>* value) override;
    void Serialize(const char* name, Array<int16_t>* value) override;
    void Serialize(const char* name, Array<uint8_t>* value) override;
    void Serialize(const char* name, Array<int32_t>* value) override;
    void Serialize(const char* name, Array<String>* value) override;
    void Serialize(const char* name, const StringArray& names, int32_t* value, int32_t defaultValue) override;
    void Serialize(const char* name, bool* value, bool defaultValue) override;
    void Serialize(const char* name, double* value, double defaultValue) override;
    void Serialize(const char* name, float* value, float defaultValue) override;
    void Serialize(const char* name, int64_t* value, int64_t defaultValue) override;
    void Serialize(const char* name, int32_t* value, int32_t defaultValue) override;
    void Serialize(const char* name, int16_t* value, int16_t defaultValue) override;
    void Serialize(const char* name, uint8_t* value, uint8_t defaultValue) override;
    void Serialize(const char* name, String* value, const String& defaultValue) override;
    void SerializeFlags(const char* name, const StringArray& names, int64_t* value, int64_t defaultValue) override;
    void SerializeFlags(const char* name, const StringArray& names, int32_t* value, int32_t defaultValue) override;
    void Begin(const char* name, int32_t* count, bool array, bool dynamic) override;
    void Next(const char* name, int32_t index, bool dynamic) override;
    void SerializeOverride(const char* name, bool* mark) override;

    using Serial::Serialize;

    // True when reading a pointer member of that name into an empty handle finds nothing and changes nothing:
    // the current element holds no child element of the name and opening one would stay within the depth limit.
    bool LacksElement(const char* name) const
    {
        return name && (!m_current || !m_current->MayHoldChild(name) || !m_current->FirstChild(name))
            && m_depth + 1 <= m_depthLimit;
    }
    // True when reading a text of that name into an empty text finds nothing and leaves it empty.
    bool LacksAttribute(const char* name) const { return name && !AttributeValue(name); }
    // False proves the current element holds no attribute of that name, so that reading it would only set the
    // member to its default; true may be wrong.
    bool MayHoldAttribute(const char* name) const { return m_current && m_current->MayHoldAttribute(name); }

private:
    // The attribute's text, or null when the attribute (or the current element) is absent.
    const std::string_view* AttributeValue(const char* name) const;
    const char* Attribute(const char* name) const;
    // Elements from the attributes name0, name1 ... up to the first that is absent or does not parse.
    template <class T> void ReadElements(const char* name, Array<T>* value);
    uint64_t ReadFlags(const char* name, const StringArray& names, uint64_t defaultValue, int bits);
};

} // namespace QEN
