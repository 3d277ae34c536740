// ShaderData: the two stage scripts, stored as the event scripts of the object; copies own their scripts.
#include "API/OpenGL/ShaderData.h"

#include "Base/Serial.h"

namespace OpenGL {

// Builds an instance whose two stage scripts start null, then stores, clones and compares it.
// Construction runs Constructor before PostInit; Serialize hands over NewStageScript as the
// factory for both script slots.
QEN::StrongPtr<ShaderData> ShaderData::Func__New()
{
    QEN::StrongPtr<ShaderData> object = QEN::NewPtr<ShaderData>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

namespace {

QEN::StrongPtr<QEN::Abstract> NewStageScript()
{
    return Root::Script::Func__New();
}

} // namespace

void ShaderData::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const QEN::StrongPtr<Root::APINode> scriptType = Root::NodeOf(Root::Script::sType);
    serial->SerializePointer("Event_ProgramVertex", &Event_ProgramVertex, scriptType, &NewStageScript, false);
    serial->SerializePointer("Event_ProgramFragment", &Event_ProgramFragment, scriptType, &NewStageScript, false);
    Root::Instance::Serialize(serial);
}

void ShaderData::CopyEvents()
{
    // The base handles its own events first. The loop then goes through the members' addresses, so
    // each clone replaces the pointer in this object; a null script stays null.
    Root::Instance::CopyEvents();
    for (QEN::StrongPtr<Root::Script>* script : { &Event_ProgramVertex, &Event_ProgramFragment }) {
        if (*script)
            *script = QEN::StaticCast<Root::Script>((*script)->AbstractClone());
    }
}

bool ShaderData::operator==(const ShaderData& other) const
{
    // Only the base part decides equality; the two script pointers are not compared.
    return Root::Instance::operator==(other);
}

} // namespace OpenGL
