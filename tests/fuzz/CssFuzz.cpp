// The CSS tokenizer and parser, and the stylesheet import that turns their tree into rules and variable nodes.
#include "FuzzSupport.h"

#include "API/Root/stylesheet/RFStylesheet.h"
#include "API/Root/variant/VariantPropertyAccess.h"
#include "Support/css/Parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseRootTree();
    static const bool installed = [] {
        Root::VariantPropertyAccess::Install();
        return true;
    }();
    (void)installed;
    const String text = QENFuzz::Text(data, size);
    Support::Css::Parser::Parse(text);
    QEN::StrongPtr<Root::RFStylesheet> format = Root::RFStylesheet::Func__New();
    format->ImportText(text);
    return 0;
}
