// A script of the script graph; the object model asks only whether it can run.
#pragma once

#include "Base/Abstract.h"

namespace Root {

class Script : public QEN::Abstract {
    QEN_OBJECT(Script)

public:
    // True when the script has content that can run.
    bool Get_Valid() const { return !Source.empty(); }

    String Source;

protected:
    Script() = default;
    Script(const Script&) = default;
};

} // namespace Root
