// The property-path serializers' access to their values, holding each value as a Root::Variant.
#pragma once

#include "Base/VariantAccess.h"

namespace Root {

// Implements the serializers' value interface on top of Variant: values enter through the typed
// setters, and come out through converting readers that need not ask for the type that was stored.
// The methods are const and the class has no fields, so the state lives entirely in the std::any
// passed in by the caller.
class VariantPropertyAccess : public QEN::VariantAccess {
public:
    // Makes this the access of every property-path serializer; the Root type registration calls it.
    static void Install();

    // The argument's C++ type selects the overload. A bare string literal would pick this one,
    // since pointer to bool is a built-in conversion, so wrap literals in String.
    void Set(std::any& variant, bool value) const override;
    void Set(std::any& variant, uint8_t value) const override;
    void Set(std::any& variant, int16_t value) const override;
    void Set(std::any& variant, int32_t value) const override;
    void Set(std::any& variant, int64_t value) const override;
    void Set(std::any& variant, float value) const override;
    void Set(std::any& variant, double value) const override;
    void Set(std::any& variant, const String& value) const override;
    void SetPointer(std::any& variant, const QEN::StrongPtr<QEN::Abstract>& value) const override;
    void SetWeak(std::any& variant, const QEN::WeakPtr<QEN::Abstract>& value) const override;

    int64_t GetLong(const std::any& variant) const override;
    double GetDouble(const std::any& variant) const override;
    String GetString(const std::any& variant) const override;
    // Null can mean an empty pointer or a value of another kind; IsPointer tells them apart.
    QEN::StrongPtr<QEN::Abstract> GetPointer(const std::any& variant) const override;

    bool IsPointer(const std::any& variant) const override;
    bool IsNumeric(const std::any& variant) const override;
    std::any ElementAt(const std::any& variant, int32_t index) const override;
    // For a held Variant, false means that it is no array.
    bool GetArray(const std::any& variant, QEN::Array<bool>* value) const override;
    bool GetArray(const std::any& variant, QEN::Array<uint8_t>* value) const override;
    bool GetArray(const std::any& variant, QEN::Array<int16_t>* value) const override;
    bool GetArray(const std::any& variant, QEN::Array<int32_t>* value) const override;
    bool GetArray(const std::any& variant, QEN::Array<int64_t>* value) const override;
    bool GetArray(const std::any& variant, QEN::Array<float>* value) const override;
    bool GetArray(const std::any& variant, QEN::Array<double>* value) const override;
    bool GetArray(const std::any& variant, QEN::Array<String>* value) const override;
};

} // namespace Root
