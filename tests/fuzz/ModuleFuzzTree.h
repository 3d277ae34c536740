// The tree of every module, bound in the start-up's order with a running client and an engine, and the stored-form
// walk the module targets share: one object of a class of the module, read from XML or from bytes, used as the player
// uses what it reads (copied, compared with the copy, stored again and read back).
#pragma once

#include "FuzzSupport.h"

#include "API/Audio/AudioModule.h"
#include "API/Console/ConsoleModule.h"
#include "API/DatabaseMySQL/DatabaseMySQLModule.h"
#include "API/GUI/GUIModule.h"
#include "API/Game/GameModule.h"
#include "API/Networking/NetworkingModule.h"
#include "API/OpenAI/OpenAIModule.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/PhysicsBox2D/PhysicsBox2DModule.h"
#include "API/PhysicsJolt/PhysicsJoltModule.h"
#include "API/QRCode/QRCodeModule.h"
#include "API/Root/project/Project.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/text/Text.h"
#include "API/Root/tree/APINode.h"
#include "API/TOTP/TOTPModule.h"
#include "Base/Abstract.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLWrite.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace QENFuzz {

inline void UseAllModulesTree()
{
    if (QEN::gAPI)
        return;
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
    Root::SystemInfo::TickInterval = 0.01;
    Root::SystemInfo::Dpi = 96;
    UseModuleTree({ { "API/GUI/GUI.xml", GUI::RegisterTypes, GUI::RegisterMembers },
        { "API/OpenGL/OpenGL.xml", OpenGL::RegisterTypes, OpenGL::RegisterMembers },
        { "API/QRCode/QRCode.xml", QRCode::RegisterTypes, QRCode::RegisterMembers },
        { "API/Console/Console.xml", Console::RegisterTypes, Console::RegisterMembers },
        { "API/Networking/Networking.xml", Networking::RegisterTypes, Networking::RegisterMembers },
        { "API/Audio/Audio.xml", Audio::RegisterTypes, Audio::RegisterMembers },
        { "API/Game/Game.xml", Game::RegisterTypes, Game::RegisterMembers },
        { "API/PhysicsBox2D/PhysicsBox2D.xml", PhysicsBox2D::RegisterTypes, PhysicsBox2D::RegisterMembers },
        { "API/PhysicsJolt/PhysicsJolt.xml", PhysicsJolt::RegisterTypes, PhysicsJolt::RegisterMembers },
        { "API/DatabaseMySQL/DatabaseMySQL.xml", DatabaseMySQL::RegisterTypes, DatabaseMySQL::RegisterMembers },
        { "API/TOTP/TOTP.xml", TOTP::RegisterTypes, TOTP::RegisterMembers },
        { "API/OpenAI/OpenAI.xml", OpenAI::RegisterTypes, OpenAI::RegisterMembers } });
    Root::MakeFormatPrototypes();
    static std::unique_ptr<QEN::Engine> engine = std::make_unique<QEN::Engine>();
    QEN::gEngine = engine.get();
    engine->RegisterType(QEN::gAPI->GetRoot());
    // The running project, without plug-in configurations: objects that look theirs up get the defaults.
    static QEN::StrongPtr<Root::Project> project = Root::Project::Func__New();
    Root::SystemInfo::Set_AppProject(project);
}

namespace detail {

inline void CollectClasses(const QEN::StrongPtr<Root::APINode>& node, std::vector<QEN::StrongPtr<Root::APINode>>& out)
{
    if (!node)
        return;
    for (const QEN::StrongPtr<Root::APINode>& child : node->Children) {
        if (!child)
            continue;
        if (child->Get_IsClass() && child->Func_New())
            out.push_back(child);
        CollectClasses(child, out);
    }
}

} // namespace detail

// The classes of the modules whose objects the player can make, in the description's order: what a stored form can
// ask for. Classes left out make objects that reach outside the process (windows, sockets, servers).
inline std::vector<QEN::StrongPtr<Root::APINode>> StoredClasses(
    std::initializer_list<const char*> modules, std::initializer_list<const char*> leftOut = {})
{
    std::vector<QEN::StrongPtr<Root::APINode>> classes;
    for (const char* module : modules)
        for (const QEN::StrongPtr<Root::APINode>& node : QEN::gAPI->GetRoot()->Children)
            if (node && node->Name == module)
                detail::CollectClasses(node, classes);
    std::vector<QEN::StrongPtr<Root::APINode>> kept;
    for (const QEN::StrongPtr<Root::APINode>& type : classes) {
        bool left = false;
        for (const char* uri : leftOut)
            left = left || type->GetURI() == uri;
        if (!left)
            kept.push_back(type);
    }
    return kept;
}

// Classes whose stored form is bytes only: writing them as text is a broken invariant.
inline bool IsBinaryOnly(const Root::APINode& type)
{
    return type.GetURI() == "Networking.RFNetworkFiles";
}

// QEN_FUZZ_WRITE_SEEDS=FOLDER: the stored forms of a fresh object of every class are written there (the first byte
// as the target reads it), so that the corpus starts from forms the player itself writes.
inline void WriteClassSeeds(const std::vector<QEN::StrongPtr<Root::APINode>>& classes)
{
    const char* folder = std::getenv("QEN_FUZZ_WRITE_SEEDS");
    if (!folder)
        return;
    for (size_t i = 0; i < classes.size(); ++i) {
        QEN::StrongPtr<QEN::Abstract> object = classes[i]->Func_New();
        if (!object)
            continue;
        String bytes;
        QEN::SerialBinaryWrite binary(&bytes);
        object->Serialize(&binary);
        const String name = classes[i]->GetURI();
        std::ofstream(std::string(folder) + "/seed-" + name + "-binary", std::ios::binary)
            << char(0) << char(i) << bytes;
        if (IsBinaryOnly(*classes[i]))
            continue;
        const String xml = Root::Text::Func_WriteXMLObject(object, true);
        std::ofstream(std::string(folder) + "/seed-" + name + "-xml", std::ios::binary) << char(3) << char(i) << xml;
    }
}

// The first byte chooses the form (bit 0: XML, else bytes; bit 1: an XML form names its class; bit 2: that class may
// be any, as a resource's document names it), the second the class (modulo the classes); the rest is the stored form.
inline void ReadStoredForm(const std::vector<QEN::StrongPtr<Root::APINode>>& classes, const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1 << 20) || classes.empty())
        return;
    const QEN::StrongPtr<Root::APINode>& type = classes[data[1] % classes.size()];
    String text = Text(data + 2, size - 2);
    QEN::StrongPtr<QEN::Abstract> object;
    if (data[0] & 1) {
        const bool anyClass = (data[0] & 6) == 6;
        object = Root::Text::Func_ReadXMLObject(text, anyClass ? QEN::gAPI->mAbstract : type, (data[0] & 2) != 0);
    } else {
        object = type->Func_New();
        if (object) {
            QEN::SerialBinaryRead reader(&text);
            object->Serialize(&reader);
        }
    }
    if (!object)
        return;
    QEN::StrongPtr<QEN::Abstract> clone = object->AbstractClone();
    const QEN::StrongPtr<Root::APINode> objectType = Root::NodeOf(object->GetType(false));
    if (objectType && objectType->Get_EqualFunction() && clone)
        objectType->Get_EqualFunction()(object.Ptr(), clone.Ptr());
    // Stored again as the player stores what it read, in bytes (a text form it never writes: some formats refuse
    // one), and what was written read back into a fresh object.
    String written;
    QEN::SerialBinaryWrite writer(&written);
    object->Serialize(&writer);
    if (QEN::StrongPtr<QEN::Abstract> again = type->Func_New()) {
        QEN::SerialBinaryRead reader(&written);
        again->Serialize(&reader);
    }
    Root::SystemInfo::UnresolvedResources.Clear();
}

} // namespace QENFuzz
