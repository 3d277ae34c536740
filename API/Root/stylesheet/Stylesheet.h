// Root::Stylesheet: a stylesheet resource; applying it sets the style properties of an object from its matching rules.
#pragma once

#include "API/Root/resources/Resource.h"
#include "API/Root/stylesheet/StylesheetReadiness.h"

#include <functional>

namespace Root {

class Script;

class Stylesheet : public Resource, public StylesheetReadiness<Stylesheet> {
    QEN_OBJECT(Stylesheet)

public:
    // The stylesheet's source, held as a script.
    QEN::StrongPtr<Script> Event_Stylesheet;

    // A wait-callback queue in place of the engine's: runs the action once the condition holds.
    using WaitQueue
        = void (*)(const char* file, int32_t line, std::function<bool()> condition, std::function<void()> action);
    static inline WaitQueue sWaitQueue = nullptr;

    static QEN::StrongPtr<Stylesheet> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    ~Stylesheet() override;

    // Sets the object's style properties now, or on a later frame when the parsed form is not ready yet.
    void Func_Apply(QEN::StrongPtr<QEN::Abstract> object);

    // The CSS text of a stylesheet's source script.
    static String TranscribeSource(const QEN::StrongPtr<Script>& script);
    static void AddWaitCallback(
        const char* file, int32_t line, std::function<bool()> condition, std::function<void()> action);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    // A copy owns its own source script.
    void CopyEvents() override;

    // The resource part only; the source script takes no part.
    bool operator==(const Stylesheet& other) const { return Resource::Equal(*this, other); }

protected:
    Stylesheet() = default;
    Stylesheet(const Stylesheet& other) = default;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::Stylesheet, "class Root::Stylesheet")
