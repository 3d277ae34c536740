// Root::RFNull: the format without data; conversions start from it only when nothing else leads to the target.
#pragma once

#include "API/Root/resources/ResourceFormat.h"

namespace Root {

class RFNull : public ResourceFormat {
    QEN_OBJECT(RFNull)

public:
    static QEN::StrongPtr<RFNull> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    int32_t Func_GetPriority(const TypeHandle& otherType, bool otherSide) override;
    bool Func_CanImport(const TypeHandle&) override { return false; }
    bool Func_CanExport(const TypeHandle&) override { return false; }
    int32_t Func_Import(const FormatHandle&) override { return FormatFailed; }
    int32_t Func_Export(const FormatHandle&) override { return FormatFailed; }

    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }

protected:
    RFNull() = default;
    RFNull(const RFNull& other) = default;
};

} // namespace Root
