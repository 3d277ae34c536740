// The running project; the object model only needs to know whether one runs, the resources need its list.
#pragma once

#include "Base/Abstract.h"
#include "Base/Array.h"

namespace Root {

class Resource;

class Project : public QEN::Abstract {
    QEN_OBJECT(Project)

public:
    // The domain in which resource URIs are found.
    QEN::Array<QEN::StrongPtr<Resource>> Resources;

    static QEN::StrongPtr<Project> Func__New();
    void Serialize(QEN::Serial* serial) override;

protected:
    Project() = default;
    Project(const Project&) = default;
};

} // namespace Root
