// The registration of one module other than Root, the one export of that module's library, which the player loads on
// demand. The library is built once per module, with QEN_MODULE_<Name> naming the module; it stands above every
// module it can name, and nothing includes it.
#include "Engine/ModuleTable.h"

#define QEN_MODULE_EXPORT(name)                                                                                        \
    extern "C" __attribute__((visibility("default"))) const QEN::ModuleRegistration* QenModule_##name()                \
    {                                                                                                                  \
        static const QEN::ModuleRegistration registration { #name, name::RegisterTypes, name::RegisterMembers,         \
            QEN_MODULE_PROJECT_STEP(name) };                                                                           \
        return &registration;                                                                                          \
    }
#define QEN_MODULE_PROJECT_STEP(name) nullptr

#if defined(QEN_MODULE_GUI)
#include "API/GUI/GUIModule.h"
QEN_MODULE_EXPORT(GUI)
#elif defined(QEN_MODULE_OpenGL)
#include "API/OpenGL/OpenGLModule.h"
QEN_MODULE_EXPORT(OpenGL)
#elif defined(QEN_MODULE_QRCode)
#include "API/QRCode/QRCodeModule.h"
QEN_MODULE_EXPORT(QRCode)
#elif defined(QEN_MODULE_Console)
#include "API/Console/ConsoleModule.h"
QEN_MODULE_EXPORT(Console)
#elif defined(QEN_MODULE_Networking)
#include "API/Networking/NetworkingModule.h"
// The one module with a step for the project's own API: its network functions.
#undef QEN_MODULE_PROJECT_STEP
#define QEN_MODULE_PROJECT_STEP(name) name::RegisterProjectMembers
QEN_MODULE_EXPORT(Networking)
#elif defined(QEN_MODULE_Audio)
#include "API/Audio/AudioModule.h"
QEN_MODULE_EXPORT(Audio)
#elif defined(QEN_MODULE_Game)
#include "API/Game/GameModule.h"
QEN_MODULE_EXPORT(Game)
#elif defined(QEN_MODULE_PhysicsBox2D)
#include "API/PhysicsBox2D/PhysicsBox2DModule.h"
QEN_MODULE_EXPORT(PhysicsBox2D)
#elif defined(QEN_MODULE_PhysicsJolt)
#include "API/PhysicsJolt/PhysicsJoltModule.h"
QEN_MODULE_EXPORT(PhysicsJolt)
#elif defined(QEN_MODULE_DatabaseMySQL)
#include "API/DatabaseMySQL/DatabaseMySQLModule.h"
QEN_MODULE_EXPORT(DatabaseMySQL)
#elif defined(QEN_MODULE_TOTP)
#include "API/TOTP/TOTPModule.h"
QEN_MODULE_EXPORT(TOTP)
#elif defined(QEN_MODULE_OpenAI)
#include "API/OpenAI/OpenAIModule.h"
QEN_MODULE_EXPORT(OpenAI)
#else
#error "ModuleExport.cpp is built once per module, with QEN_MODULE_<Name> defined"
#endif
