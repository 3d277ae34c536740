// Root::Instance: the base of every named object in an object resource's tree.
#pragma once

#include "Base/Abstract.h"
#include "Base/Array.h"

#include <cstdint>

namespace Root {

class Resource;

class Instance : public QEN::Abstract {
    QEN_OBJECT(Instance)

public:
    String Name;
    // Index in the object resource's IDTable; -1 while not registered there.
    int32_t ID = -1;
    int32_t RemoteID = -1;
    // Owned, and shared by copies and overwrites rather than deep-copied.
    QEN::StrongPtr<QEN::Abstract> Metadata;
    QEN::Array<String> Tags;
    // The root of the live tree this instance belongs to; set when the tree is started.
    QEN::WeakPtr<Instance> OwnerInstance;

    static QEN::StrongPtr<Instance> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    void Constructor() { }
    void PostInit() { QEN::Abstract::PostInit(); }
    ~Instance() override = default;

    // The resource of the live tree; plain instances belong to none, derived classes reach it through
    // OwnerInstance.
    virtual QEN::StrongPtr<Resource> Get_OwnerResource() const;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    // The copy step of derived classes: the reflective object-graph copy.
    static void CloneFrom(QEN::Abstract* destination, const QEN::Abstract& source);

    bool operator==(const Instance& other) const;

protected:
    Instance() = default;
    Instance(const Instance& other) = default;
    Instance& operator=(const Instance& other) = default;
};

} // namespace Root
QEN_READABLE_TYPE_NAME(Root::Instance, "class Root::Instance")
