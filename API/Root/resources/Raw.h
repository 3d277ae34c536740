// Root::Raw: a block of bytes as a resource.
#pragma once

#include "API/Root/resources/Resource.h"
#include "API/Root/variant/StreamMemory.h"

namespace Root {

class Raw : public Resource {
    QEN_OBJECT(Raw)

public:
    using FormatReference = QEN::WeakPtr<ResourceFormat>;

    StreamMemory Data;

    static QEN::StrongPtr<Raw> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    ~Raw() override;

    // Own members first, then the resource's.
    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const Raw& other) const;

protected:
    Raw() = default;
    Raw(const Raw& other) = default;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::Raw, "class Root::Raw")
