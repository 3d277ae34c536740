// The header index of the test descriptions: every module keeps its classes flat in API/<Module>/, as the goldens
// were written, with its registration header beside them.
#pragma once

#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "tools/bindgen/HeaderIndex.h"

namespace BindgenTest {

inline Bindgen::HeaderIndex FlatHeaderIndex()
{
    String text;
    for (const QEN::StrongPtr<Root::APINode>& module : QEN::gAPI->GetRoot()->Children) {
        if (!module || !module->Is(Root::Enum_APINodeType::E_namespace))
            continue;
        const String folder = module->Name + " API/" + module->Name + "/";
        text += folder + module->Name + "Module.h\n";
        for (const QEN::StrongPtr<Root::APINode>& child : module->Children)
            if (child && child->Is(Root::Enum_APINodeType::E_class))
                text += folder + child->Name + ".h\n";
    }
    return Bindgen::HeaderIndex::Parse(text);
}

} // namespace BindgenTest
