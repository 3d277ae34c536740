// Root::ScriptNodeProxy: a reference to one script node as an engine object.
#pragma once

#include "Base/Abstract.h"

namespace Root {

class ScriptNode;

class ScriptNodeProxy : public QEN::Abstract {
    QEN_OBJECT(ScriptNodeProxy)

public:
    // Overwrite assigns through the base.
    ScriptNodeProxy& operator=(const ScriptNodeProxy& other) = default;

    static QEN::StrongPtr<ScriptNodeProxy> Func__New();

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs<ScriptNodeProxy>(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }
    bool operator==(const ScriptNodeProxy& other) const;

    QEN::WeakPtr<Root::ScriptNode> ScriptNode;

protected:
    ScriptNodeProxy() = default;
    ScriptNodeProxy(const ScriptNodeProxy& other) = default;
};

} // namespace Root
