// Variant serialization: end position, type, flags and one value member named by the kind, with recovery.
#include "API/Root/tree/APINodeFlags.h"
#include "API/Root/variant/VariantInternal.h"
#include "Base/Abstract.h"
#include "Base/Serial.h"

namespace Root {

using Kind = Variant::Kind;
using D = VariantDetail;

namespace {

// In-memory size of one object, for the element-count limit of handle arrays.
constexpr size_t kObjectSize = sizeof(QEN::Abstract);

} // namespace

// Moves a variant through a serializer in one fixed order: an end position if the stream has
// positions, then type, flags and the value member chosen by Dispatch. Writing, loading and
// processing share this path, so the order of the calls is the stored format and must stay equal
// for all of them. Loading first drops the old value and prepares the member to be read. At the
// end a writer fills in the end position, while the other modes compare theirs with it and skip to
// it on a mismatch.
void Variant::Serialize(QEN::Serial* serial)
{
    // A position of -1 means that the serializer has none; the end slot and the recovery at the
    // bottom are then both left out.
    const bool positioned = serial->GetSeek() != -1;
    const bool writing = serial->IsWriting();
    const bool loading = !writing && !serial->IsProcessor();
    int32_t start = 0;
    int64_t end = 0;
    if (positioned) {
        start = serial->GetSeek();
        // When writing, this is only a filler that reserves the slot; when loading, the call below
        // replaces it with the stored end.
        end = start;
        serial->Serialize(nullptr, &end, int64_t(0));
    }
    // Must come before Type and Flags are overwritten by the reads below.
    if (loading) {
        Release();
        TypeURI.clear();
    }
    QEN::StrongPtr<APINode> placeholder = writing ? D::StandalonePlaceholder(*this) : nullptr;
    if (placeholder) {
        // The weak handle is what gets serialized; the strong `placeholder` keeps the node alive
        // meanwhile.
        QEN::WeakPtr<APINode> named = placeholder;
        serial->SerializeAPINode("Type", &named, String(), false);
    } else {
        serial->SerializeAPINode("Type", &Type, String(), false);
    }
    serial->SerializeFlags("Flags", EnumNames_APINodeFlags, &Flags, 0);
    if (loading) {
        // Undoes the placeholder substitution: the name gives the kind, and Type is emptied again.
        // With the array flag set, a placeholder for Int makes ArrayInt live.
        QEN::StrongPtr<APINode> read = Type.lock();
        const Kind named = D::StandaloneKindOf(read.Ptr());
        if (named != Kind::None) {
            Type.reset();
            MakeLive((Flags & kArrayFlag) ? D::ArrayOf(named) : named);
        }
    }

    // Can be asked only now, as type and flags have just been settled.
    const Kind kind = Dispatch();
    if (loading && kind != Kind::None && kind != Kind::CPointer && kind != Kind::ArrayCPointer)
        MakeLive(kind);
    // A value whose live member is not the one its type names is written as that member's default.
    Variant fresh;
    // `fresh` is declared outside the branch because `value` may point into it until the switch is
    // done.
    Storage* value = &m_value;
    // Two differing scalar kinds still use the variant's own storage: VariantOfType gives a short
    // type a live Int, which is written here through ValueShort. A String type over a live Int
    // uses the empty string of `fresh` instead.
    if (!loading && kind != m_kind && !(D::IsScalar(kind) && D::IsScalar(m_kind)) && kind != Kind::None) {
        fresh.MakeLive(kind);
        value = &fresh.m_value;
    }
    switch (kind) {
    case Kind::Bool:
        serial->Serialize("ValueBool", &value->ValueBool, false);
        break;
    case Kind::Byte:
        serial->Serialize("ValueByte", &value->ValueByte, uint8_t(0));
        break;
    case Kind::Short:
        serial->Serialize("ValueShort", &value->ValueShort, int16_t(0));
        break;
    case Kind::Int:
        serial->Serialize("ValueInt", &value->ValueInt, 0);
        break;
    case Kind::Long:
        serial->Serialize("ValueLong", &value->ValueLong, int64_t(0));
        break;
    case Kind::Float:
        serial->Serialize("ValueFloat", &value->ValueFloat, 0.0f);
        break;
    case Kind::Double:
        serial->Serialize("ValueDouble", &value->ValueDouble, 0.0);
        break;
    case Kind::String:
        serial->Serialize("ValueString", &value->ValueString, String());
        break;
    case Kind::Pointer: {
        // The count, 0 or 1, tells a loader whether an object follows; Begin receives its address
        // and can change it.
        int32_t count = value->ValuePointer ? 1 : 0;
        if (writing && count == 0 && serial->IsSkippingDefaults())
            break;
        serial->Begin("ValuePointer", &count, false, true);
        // A writer at the nesting limit stores no object but keeps its own.
        if (count == 0 && !writing)
            value->ValuePointer.reset();
        else if (count != 0)
            serial->SerializeDynamic("ValuePointer", &value->ValuePointer, D::AbstractNode(), String());
        serial->End("ValuePointer", true);
        break;
    }
    case Kind::ArrayBool:
        serial->Serialize("ValueArrayBool", &value->ValueArrayBool);
        break;
    case Kind::ArrayByte:
        serial->Serialize("ValueArrayByte", &value->ValueArrayByte);
        break;
    case Kind::ArrayShort:
        serial->Serialize("ValueArrayShort", &value->ValueArrayShort);
        break;
    case Kind::ArrayInt:
        serial->Serialize("ValueArrayInt", &value->ValueArrayInt);
        break;
    case Kind::ArrayLong:
        serial->Serialize("ValueArrayLong", &value->ValueArrayLong);
        break;
    case Kind::ArrayFloat:
        serial->Serialize("ValueArrayFloat", &value->ValueArrayFloat);
        break;
    case Kind::ArrayDouble:
        serial->Serialize("ValueArrayDouble", &value->ValueArrayDouble);
        break;
    case Kind::ArrayString:
        serial->Serialize("ValueArrayString", &value->ValueArrayString);
        break;
    case Kind::ArrayPointer:
        if (D::AbstractNode())
            serial->SerializeDynamicChildren(
                "ValueArrayPointer", &value->ValueArrayPointer, D::AbstractNode(), kObjectSize);
        break;
    default:
        // An untyped variant with no flags, or with just the array flag, is simply empty and
        // passes without a warning.
        if (Flags & kArrayFlag) {
            if (HasLiveType() || Flags != kArrayFlag)
                QEN::LogWarning("Could not serialize variant array of type: " + TypeText());
        } else if (HasLiveType() || Flags != 0) {
            QEN::LogWarning("Could not serialize variant of type: " + TypeText());
        }
        break;
    }

    if (!positioned)
        return;
    // The end is known only now, so the writer goes back to the slot and then returns to where it
    // was. With start 100 and the value ending at 140, the slot first holds 100 and then 140.
    if (writing) {
        const int32_t after = serial->GetSeek();
        serial->SetSeek(start);
        int64_t position = after;
        serial->Serialize(nullptr, &position, int64_t(0));
        serial->SetSeek(after);
        return;
    }
    const int32_t now = serial->GetSeek();
    // If the stored end is 140 but reading stopped at 132, the seek to 140 lets whatever follows
    // start at the right place. The partly read value is replaced by an empty variant, except when
    // a Pointer is live, which is kept.
    if (int64_t(now) != end) {
        QEN::LogAt(VariantModeLevel(Enum_LogLevel::E_Warning),
            "Variant of type '" + TypeText() + "' could not be streamed properly: " + std::to_string(now)
                + ", expected: " + std::to_string(end));
        serial->SetSeek(int32_t(end));
        if (m_kind != Kind::Pointer)
            *this = Variant();
    }
}

} // namespace Root
