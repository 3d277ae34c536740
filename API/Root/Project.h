// The running project; the object model only needs to know whether one runs.
#pragma once

#include "Base/Abstract.h"

namespace Root {

class Project : public QEN::Abstract {
    QEN_OBJECT(Project)

protected:
    Project() = default;
    Project(const Project&) = default;
};

} // namespace Root
