// Root::UnloadedResource: the placeholder a script variable holds while its object resource is not started.
#pragma once

#include "Base/Abstract.h"

namespace Root {

class ObjectResource;

class UnloadedResource : public QEN::Abstract {
    QEN_OBJECT(UnloadedResource)

public:
    // Weak: the placeholder never keeps its resource alive.
    QEN::WeakPtr<ObjectResource> Resource;

    static QEN::StrongPtr<UnloadedResource> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const UnloadedResource& other) const;

protected:
    UnloadedResource() = default;
    UnloadedResource(const UnloadedResource& other) = default;
    UnloadedResource& operator=(const UnloadedResource& other) = default;
};

} // namespace Root
