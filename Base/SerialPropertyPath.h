// Follows an object's ordinary Serialize walk to the one value a property path names.
#pragma once

#include "Base/Serial.h"

#include <any>

namespace QEN {

// The common part of the property getter and changer: the path, the walk's position and the slots, which read
// the value at the path (getter) or apply mVariant there (changer).
class SerialPropertyPath : public Serial {
public:
    enum Aspect : int32_t {
        DynamicType = 0x1,
        Script = 0x2,
        Reset = 0x4,
        Remove = 0x400,
        Move = 0x1000,
        ByName = 0x100000,
        KeepOverride = 0x200000,
    };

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
    void End(const char* name, bool dynamic) override;
    void SerializeOverride(const char* name, bool* mark) override;
    void SerializeAPINode(const char* name, WeakPtr<TypeNode>* node, const String& defaultValue, bool element) override;
    void SerializeResource(const char* name, WeakPtr<Abstract>* resource, StrongPtr<TypeNode> type,
        const String& defaultValue, bool* visitorFlag, bool element) override;
    void SerializeWeak(const char* name, WeakPtr<Abstract>* handle, bool element) override;
    void SerializePointer(const char* name, StrongPtr<Abstract>* handle, bool element) override;
    void SerializeAPINode(WeakPtr<TypeNode>* node) override;

    using Serial::SerializeAPINode;
    using Serial::SerializePointer;

    std::any mVariant;
    StringArray mPathNames;
    Array<int32_t> mPathIndices;
    Array<int32_t> mIndexStack { -1 };
    std::vector<Array<int32_t>> mSavedIndexStacks;
    Array<bool> mArrayLevels;
    int32_t mAspects = 0;
    StrongPtr<Abstract> mOwnerObject;
    int32_t mDepth = 0;
    int32_t mBeyondCount = 0;

protected:
    SerialPropertyPath(const StringArray& names, const Array<int32_t>& indices, bool changing);
    SerialPropertyPath(const SerialPropertyPath& other, bool changing);

    bool Has(int32_t aspect) const { return (mAspects & aspect) != 0; }
    // The first `level` entries of the walk's position equal those of the path.
    bool PrefixMatch(int32_t level) const;
    // The path ends in the member named so at the current level.
    bool IsTarget(const char* name) const;
    // A handle member ends the path: as the value of a member opened with Begin, or as a plain member.
    bool IsHandleTarget(const char* name, bool element) const;
    int32_t PathIndex(int32_t level) const;
    void ScriptStep();
    template <class T> void Value(const char* name, T* value);
    template <class T> void Elements(const char* name, Array<T>* value);
    template <class T> void ChangeWholeArray(const char* name, Array<T>* value);
    void ReadMove(int32_t* source, int32_t* destination) const;
    uint64_t ChangeFlags(const StringArray& names, uint64_t defaultValue, int bits);
    template <class T> void Flags(const char* name, const StringArray& names, T* value, T defaultValue);
};

} // namespace QEN
