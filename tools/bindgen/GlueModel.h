// The glue emitter's model: the native type that carries a member's value, as a record the shapes render.
#pragma once

#include "Base/String.h"

namespace Bindgen {

struct NativeType {
    enum class Kind {
        // No native form: the member gets no caller.
        None,
        // A function's missing result.
        Void,
        // A number, a text or an abstract value: name is its C++ type, held as holder says.
        Value,
        // An enumeration or flag set, carried as its number.
        Enum,
        // An object of an engine class (name), held as holder says.
        Object,
        // An object lent by reference: it crosses as the record Lua holds.
        Borrowed,
    };
    enum class Holder { Plain, Strong, Weak };

    Kind kind = Kind::None;
    String name;
    Holder holder = Holder::Plain;
    bool array = false;

    // A type that carries a value: neither none nor void.
    bool Carries() const { return kind != Kind::None && kind != Kind::Void; }
    NativeType Element() const;
    // The C++ spelling the glue's templates take ("QEN::Array<QEN::StrongPtr<GUI::Control>>").
    String Text() const;
};

} // namespace Bindgen
