// Root::Script, least form: creation and the stored form of language and code.
#include "API/Root/Script.h"

#include "Base/Serial.h"

namespace Root {

QEN::StrongPtr<Script> Script::Func__New()
{
    QEN::StrongPtr<Script> script = QEN::NewPtr<Script>();
    script->Constructor();
    script->PostInit();
    return script;
}

void Script::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("Language", EnumNames_ScriptLanguage, &Language, int32_t(Enum_ScriptLanguage::E_Lua));
    serial->Serialize("Code", &Code, String());
}

} // namespace Root
