// Root::RFStylesheet: a stylesheet resource in parsed form: its rules and the property nodes of its variable sections.
#pragma once

#include "API/Root/resources/ResourceFormat.h"
#include "API/Root/stylesheet/ResourceStylesheetRule.h"

namespace Root {

class RFStylesheet : public ResourceFormat {
    QEN_OBJECT(RFStylesheet)

public:
    // The rules of the last successful import, in source order.
    QEN::Array<ResourceStylesheetRule> Rules;
    // Owned; its children are the property nodes made from the variable sections of the last import.
    QEN::StrongPtr<APINode> API;

    static QEN::StrongPtr<RFStylesheet> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    String Get_FileFilters() override { return "Cascading Stylesheet Files (*.css)|*.css|"; }
    bool Func_CanImport(const TypeHandle& sourceType) override;
    bool Func_CanExport(const TypeHandle&) override { return false; }
    // Parses the stylesheet's script (internal format) or its single memory file.
    int32_t Func_Import(const FormatHandle& source) override;
    int32_t Func_Export(const FormatHandle&) override { return FormatFailed; }

    // Parses stylesheet text into Rules and API; false when the text gives no stylesheet at all.
    bool ImportText(const String& text);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const RFStylesheet& other) const;

protected:
    RFStylesheet() = default;
    RFStylesheet(const RFStylesheet& other) = default;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::RFStylesheet, "class Root::RFStylesheet")
