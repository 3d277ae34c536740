// Writes an object tree as an XML document, leaving out members that hold their defaults.
#pragma once

#include "Base/SerialXML.h"

namespace QEN {

class SerialXMLWrite : public SerialXML {
public:
    SerialXMLWrite();

    void SaveFile(const String& path);
    // The indented document, ending with the printer's NUL character.
    void Print(String& text);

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

private:
    void WriteFlags(const char* name, const StringArray& names, uint64_t value, uint64_t defaultValue, int bits);
    void SetAttribute(const char* name, const String& text);
    // One attribute per element, named by the member name and the element's index.
    template <class T> void WriteElements(const char* name, const Array<T>& value);
};

} // namespace QEN
