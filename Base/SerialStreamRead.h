// Reads a nameless record from a stream: each member is one typed read, stored unconditionally.
#pragma once

#include "Base/SerialStream.h"

namespace QEN {

class SerialStreamRead : public SerialStream {
public:
    explicit SerialStreamRead(Stream* stream);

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
    // Reads the stored count even at the depth limit, so that the reader stays in step with the writer,
    // but follows nothing below the limit.
    void Begin(const char* name, int32_t* count, bool array, bool dynamic) override;
    void Next(const char* name, int32_t index, bool dynamic) override;

    // Moving the position starts reading afresh after an overrun.
    void SetSeek(int32_t position) override;

    using Serial::SerializeAPINode;
    using Serial::SerializePointer;

private:
    // After one read that ran past the end (the stream logged it and did not move), the rest of a damaged record
    // reads as nothing and its counts as 0, so a damaged count costs neither a message nor a read per element.
    template <class T, class Reader> void Take(T* value, Reader read);

    bool m_overrun = false;
};

} // namespace QEN
