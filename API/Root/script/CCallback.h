// Root::CCallback: the base of native callback objects, so that native code can be the target of a callback.
#pragma once

#include "Base/Abstract.h"

namespace Root {

class CCallback : public QEN::Abstract {
    QEN_OBJECT(CCallback)

public:
    static QEN::StrongPtr<CCallback> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Serialize(QEN::Serial* serial) override;
    // The equality of the type node: the base comparison of instance values.
    static bool EqualValues(const void* a, const void* b);
    // The object's type is Root.CCallback or derives from it.
    static bool IsNativeCallback(const QEN::StrongPtr<QEN::Abstract>& object);

    virtual void CallVoid() { }
    virtual void CallVoidObject(QEN::StrongPtr<QEN::Abstract> object) { (void)object; }
    virtual void CallVoidString(const String& text) { (void)text; }
    virtual bool CallBool() { return false; }

protected:
    CCallback() = default;
    CCallback(const CCallback& other) = default;
    CCallback& operator=(const CCallback& other) = default;
};

} // namespace Root
