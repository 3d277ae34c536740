// The conversion of one CSS declaration value into an engine value, shared by the stylesheet import and its tests.
#pragma once

#include "API/Root/variant/MapStringVariant.h"
#include "API/Root/variant/Variant.h"
#include "Support/css/Stylesheet.h"

namespace Root::detail {

struct StylesheetValue {
    Variant Value;
    // The type of the property node a variable section makes; null makes none.
    QEN::StrongPtr<APINode> Type;
    // The node's Default text.
    String Text;
    int32_t EditorFlags = 0;
};

StylesheetValue ConvertStylesheetValue(const Support::Css::Value& value, const MapStringVariant& variables);

} // namespace Root::detail
