// Arrays of variants through a serializer, with their own count limit instead of one derived from the record size.
#include "API/Root/variant/StoredVariants.h"

#include "Base/Serial.h"

#include <algorithm>

namespace Root {

namespace {

// The refusal compares count times the element size with the serializers' byte limit.
constexpr size_t kElementSize = QEN::MaxSerialCount / MaxStoredVariants;

// The serializer's own array handling (removal, move, count check and resize) and its walk state.
struct SerialParts : QEN::Serial {
    static constexpr auto Apply = &SerialParts::ApplyArrayChange<QEN::Array<Variant>>;
    static constexpr auto CurrentName = &SerialParts::m_currentName;
    static constexpr auto CurrentIndex = &SerialParts::m_currentIndex;
    static constexpr auto Reading = &SerialParts::m_reading;
};

} // namespace

void SerializeVariants(QEN::Serial* serial, const char* name, QEN::Array<Variant>& variants)
{
    if (serial->IsSkippingDefaults() && variants.empty())
        return;
    const QEN::StrongPtr<QEN::Abstract> parent = serial->GetParentObject();
    const char* previousName = serial->GetCurrentName();
    const int32_t previousIndex = serial->GetCurrentIndex();
    serial->SetParentObject(serial->GetThis());
    int32_t count = static_cast<int32_t>(variants.size());
    serial->Begin(name, &count, true, false);
    const bool reading = serial->*SerialParts::Reading;
    if (serial->GetSkipDepth() == 0
        && (!reading || (serial->*SerialParts::Apply)(name, variants, count, kElementSize))) {
        // A writer whose count the nesting limit cut stores the array as empty: no element may follow.
        const size_t walked = reading ? variants.size() : std::min(variants.size(), size_t(std::max(count, 0)));
        for (size_t i = 0; i < walked; ++i) {
            serial->*SerialParts::CurrentName = name;
            serial->*SerialParts::CurrentIndex = static_cast<int32_t>(i);
            variants[i].Serialize(serial);
            serial->*SerialParts::CurrentName = previousName;
            serial->*SerialParts::CurrentIndex = previousIndex;
            serial->Next(name, 0, false);
        }
    }
    serial->End(name, false);
    serial->SetParentObject(parent);
}

} // namespace Root
