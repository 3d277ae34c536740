// How the property-path serializers read and write a value held as a variant of the core. The variant type
// lives above Base, so values travel in std::any and the core installs the access to its own type; until then
// a std::any holds the plain value (bool, uint8_t, int16_t, int32_t, int64_t, float, double, String, handles
// or an Array of one of these).
#pragma once

#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"

#include <any>
#include <cstdint>

namespace QEN {

class Abstract;

class VariantAccess {
public:
    virtual ~VariantAccess() = default;

    virtual void Set(std::any& variant, bool value) const;
    virtual void Set(std::any& variant, uint8_t value) const;
    virtual void Set(std::any& variant, int16_t value) const;
    virtual void Set(std::any& variant, int32_t value) const;
    virtual void Set(std::any& variant, int64_t value) const;
    virtual void Set(std::any& variant, float value) const;
    virtual void Set(std::any& variant, double value) const;
    virtual void Set(std::any& variant, const String& value) const;
    // The variant's Set_Pointer and Set_Weak.
    virtual void SetPointer(std::any& variant, const StrongPtr<Abstract>& value) const;
    virtual void SetWeak(std::any& variant, const WeakPtr<Abstract>& value) const;

    // The variant's Get_Int and the like: 0 (or empty) when the value does not convert.
    virtual int64_t GetLong(const std::any& variant) const;
    virtual double GetDouble(const std::any& variant) const;
    virtual String GetString(const std::any& variant) const;
    virtual StrongPtr<Abstract> GetPointer(const std::any& variant) const;

    virtual bool IsPointer(const std::any& variant) const;
    virtual bool IsNumeric(const std::any& variant) const;
    // Element i of an array value, empty when there is none.
    virtual std::any ElementAt(const std::any& variant, int32_t index) const;
    // The array value as an array of that element type; false when it holds no such array.
    virtual bool GetArray(const std::any& variant, Array<bool>* value) const;
    virtual bool GetArray(const std::any& variant, Array<uint8_t>* value) const;
    virtual bool GetArray(const std::any& variant, Array<int16_t>* value) const;
    virtual bool GetArray(const std::any& variant, Array<int32_t>* value) const;
    virtual bool GetArray(const std::any& variant, Array<int64_t>* value) const;
    virtual bool GetArray(const std::any& variant, Array<float>* value) const;
    virtual bool GetArray(const std::any& variant, Array<double>* value) const;
    virtual bool GetArray(const std::any& variant, Array<String>* value) const;
};

const VariantAccess& GetVariantAccess();
// Installs the access (null restores the plain one) and returns the one it replaces.
const VariantAccess* SetVariantAccess(const VariantAccess* access);

} // namespace QEN
