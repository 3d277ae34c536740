// Root::Config: the base of every module's configuration object. It holds no data; it fixes how configurations are
// made, compared, cloned and stored, and derived configurations call its members first.
#pragma once

#include "Base/Abstract.h"

namespace Root {

class Config : public QEN::Abstract {
    QEN_OBJECT(Config)
public:
    // Runs the constructor, Constructor and PostInit, as every creation through the API does.
    static QEN::StrongPtr<Config> Func__New();
    static QEN::StrongPtr<QEN::Abstract> Func__Clone(const QEN::StrongPtr<Config>& config);

    void Constructor() { QEN::Abstract::Constructor(); }
    void PostInit() { QEN::Abstract::PostInit(); }

    // The object is made the serializer's current one, then the reflective default walks its type's members.
    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    // Takes over the other configuration's instance metadata.
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    // Only the instance metadata can differ.
    bool operator==(const Config& other) const { return MatchEntries(other); }
    Config& operator=(const Config& other) = default;

protected:
    Config() = default;
    Config(const Config& other) = default;
};

} // namespace Root
