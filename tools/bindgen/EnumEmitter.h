// Emits a module's enumerations and their name tables (<Module>Enums.gen.h and <Module>Enums.gen.cpp) and, where the
// natives table asks for them, its type rows (<Module>Types.gen.cpp).
#pragma once

#include "Base/String.h"
#include "tools/bindgen/EnumModel.h"
#include "tools/bindgen/HeaderIndex.h"

#include <vector>

namespace Bindgen {

struct EnumFile {
    String name;
    String text;
};

// Module-level enumerations are Enum_<Name> of the module's namespace with the table EnumNames_<Name>; those of a
// class sit in the holder <Class>Enums, from which the class derives, so that <Class>::Enum_<Name> names them.
class EnumEmitter {
public:
    EnumEmitter(EnumModule module, String inputName, HeaderIndex headerIndex = {});

    // The files in a fixed order; the same model always gives the same texts.
    std::vector<EnumFile> Emit();

    // Natives lines that name no enumeration of the module, headers the index does not find, flag sets too wide.
    const std::vector<String>& Errors() const { return m_errors; }

private:
    struct Shape {
        String width;
        std::vector<String> values;
    };
    Shape ShapeOf(const EnumRecord& record) const;
    String Declaration(const EnumRecord& record, const Shape& shape, const String& indent) const;
    String Checks(const EnumRecord& record, const HandWrittenEnum& hand, const Shape& shape) const;
    String HeaderText(const std::vector<String>& headerIncludes) const;
    // The type rows, when the natives table asks for them.
    String TypesText();
    String SourceText(const std::vector<String>& sourceIncludes) const;
    String Banner() const;

    EnumModule m_module;
    String m_inputName;
    HeaderIndex m_headerIndex;
    std::vector<String> m_errors;
};

} // namespace Bindgen
