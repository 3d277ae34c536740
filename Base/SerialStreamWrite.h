// Writes a nameless record to a stream: each member is one typed write, defaults included.
#pragma once

#include "Base/SerialStream.h"

namespace QEN {

class SerialStreamWrite : public SerialStream {
public:
    explicit SerialStreamWrite(Stream* stream);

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

    using Serial::SerializeAPINode;
    using Serial::SerializePointer;
};

} // namespace QEN
