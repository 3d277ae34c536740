// Members through which a record owns an object (a glyph's canvas, a material's textures): stored as present or
// absent, made when stored data names one the record lacks, emptied when stored data leaves it out.
#pragma once

#include "API/Root/resources/Image.h"
#include "Base/Serial.h"

namespace OpenGL {

namespace detail {

// A member of the bare Abstract type can only be given a placeholder object; says so.
void WarnIfAbstract(const QEN::StrongPtr<Root::APINode>& type);
QEN::StrongPtr<QEN::Abstract> NewOfType(const QEN::StrongPtr<Root::APINode>& type);
// An owned member the stored data leaves out stays when the pass does not load, or when the this-object's type
// declares a default for it.
bool KeepsAbsentMember(QEN::Serial& serial, const char* name);

} // namespace detail

// Writes, reads or walks an owned member. creator may be null; the type node then makes the object.
template <class T>
void SerializeOwned(QEN::Serial* serial, const char* name, QEN::StrongPtr<T>* member,
    QEN::StrongPtr<Root::APINode> type, QEN::StrongPtr<T> (*creator)())
{
    int32_t present = *member ? 1 : 0;
    serial->Begin(name, &present, false, false);
    if (serial->GetSkipDepth() != 0) {
        serial->End(name, false);
        return;
    }
    if (present != 0) {
        if (!*member && serial->IsParenting()) {
            detail::WarnIfAbstract(type);
            *member = creator ? creator() : QEN::detail::HandleAs<T>(detail::NewOfType(type));
        }
        QEN::StrongPtr<QEN::Abstract> handle = *member;
        serial->SerializePointer(name, &handle, false);
        if (handle.Ptr() != member->Ptr())
            *member = QEN::detail::HandleAs<T>(handle);
        serial->Next(name, 0, false);
        serial->End(name, false);
        return;
    }
    if (*member && detail::KeepsAbsentMember(*serial, name)) {
        serial->End(name, false);
        return;
    }
    member->reset();
    QEN::StrongPtr<QEN::Abstract> empty;
    serial->SerializePointer(name, &empty, false);
    serial->End(name, false);
}

// The form every owned image of the module takes: made with Root::Image::Func__New when read.
void SerializeOwnedImage(QEN::Serial* serial, const char* name, QEN::StrongPtr<Root::Image>* member);

} // namespace OpenGL
