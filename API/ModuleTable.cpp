// The table of the modules other than Root, the one export of the module library the player loads on demand; the
// order is the order in which start-up registers them.
#include "Engine/ModuleTable.h"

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
#include "API/TOTP/TOTPModule.h"

#include <iterator>

// Gives the caller a pointer to the first module row and writes the number of rows through count,
// which is written without a check and so must point at valid storage. No registration function
// runs here; the rows only hold their addresses, for the caller to run later. C linkage keeps the
// symbol name unmangled, and default visibility keeps it exported even where the build hides
// symbols, so it can be looked up by name.
extern "C" __attribute__((visibility("default"))) const QEN::ModuleRegistration* QenModuleTable(size_t* count)
{
    // Static, so the returned pointer outlives the call. Only the Networking row gives a fourth
    // entry; in the other rows that member takes its default.
    static const QEN::ModuleRegistration table[] = {
        { "GUI", GUI::RegisterTypes, GUI::RegisterMembers },
        { "OpenGL", OpenGL::RegisterTypes, OpenGL::RegisterMembers },
        { "QRCode", QRCode::RegisterTypes, QRCode::RegisterMembers },
        { "Console", Console::RegisterTypes, Console::RegisterMembers },
        { "Networking", Networking::RegisterTypes, Networking::RegisterMembers, Networking::RegisterProjectMembers },
        { "Audio", Audio::RegisterTypes, Audio::RegisterMembers },
        { "Game", Game::RegisterTypes, Game::RegisterMembers },
        { "PhysicsBox2D", PhysicsBox2D::RegisterTypes, PhysicsBox2D::RegisterMembers },
        { "PhysicsJolt", PhysicsJolt::RegisterTypes, PhysicsJolt::RegisterMembers },
        { "DatabaseMySQL", DatabaseMySQL::RegisterTypes, DatabaseMySQL::RegisterMembers },
        { "TOTP", TOTP::RegisterTypes, TOTP::RegisterMembers },
        { "OpenAI", OpenAI::RegisterTypes, OpenAI::RegisterMembers },
    };
    *count = std::size(table);
    return table;
}
