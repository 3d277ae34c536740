// Reads back, in the same order, the bytes that the binary writer produced.
#pragma once

#include "Base/SerialBinary.h"

namespace QEN {

class SerialBinaryRead : public SerialBinary {
public:
    explicit SerialBinaryRead(String* data = nullptr);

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

    using Serial::Serialize;

    // True once a read ran past the end or a stored count was refused: the bytes after it cannot be told apart, so
    // nothing more was read, and every later value reads as empty.
    bool Stopped() const { return m_overrun; }
    // The array index of the element that was being read when the reader stopped (-1 outside an array).
    int32_t StoppedIndex() const { return m_stoppedIndex; }

private:
    // Reads nothing more from here on.
    void Stop();
    int32_t m_stoppedIndex = -1;
    // False, with the overrun logged, when fewer than size bytes are left; nothing is read then.
    bool Read(void* bytes, size_t size);
    // The bytes after the position; none after a negative one, which counts as a huge position.
    uint64_t BytesAfterPosition() const;
    // Begin for a String or a value array: the stored count holds even at the nesting limit.
    void ReadCount(const char* name, int32_t* count, bool array, bool dynamic);
    template <class T> void ReadArray(const char* name, Array<T>* value);
};

} // namespace QEN
