// Root::Script, least form: the script text of a user function or a scripted member and its language.
#pragma once

#include "API/Root/RootEnums.h"
#include "Base/Abstract.h"

namespace Root {

class Script : public QEN::Abstract {
    QEN_OBJECT(Script)

public:
    static QEN::StrongPtr<Script> Func__New();

    // Runnable: until the transcriber exists, a script with code counts as runnable.
    bool Get_Valid() const { return !Code.empty(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs<Script>(*this); }

    int32_t Language = int32_t(Enum_ScriptLanguage::E_Lua);
    String Code;

protected:
    Script() = default;
    Script(const Script& other) = default;
};

} // namespace Root
