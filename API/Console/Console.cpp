// The console's reads and writes go through the C and C++ standard streams, which follow descriptors 0 and 1 when the
// terminal layer puts the console there.
#include "API/Console/Console.h"

#include "API/Root/system/SystemInfo.h"
#include "Base/Log.h"
#include "Platform/Terminal.h"

#include <cstdio>
#include <iostream>

namespace Console {

namespace {

Platform::ConsoleBinding g_binding;

// An end of input typed on a terminal ends one read only; the next read waits for input again.
void ForgetEndOfInput()
{
    std::cin.clear();
    std::clearerr(stdin);
}

} // namespace

void PluginStart(const QEN::StrongPtr<Config>&)
{
    std::cout.flush();
    if (Platform::BindConsole(g_binding))
        ForgetEndOfInput();
}

void PluginStop()
{
    std::cout.flush();
    Platform::UnbindConsole(g_binding);
    ForgetEndOfInput();
}

bool PluginValidate(const QEN::StrongPtr<Config>&)
{
    if (!g_binding.Bound())
        return true;
    QEN::LogError("Cannot launch multiple native consoles.");
    return false;
}

void Clear()
{
    std::cout << "\x1b[H\x1b[2J" << std::flush;
}

void Write(const String& text, bool newline)
{
    std::cout << text;
    if (newline)
        std::cout << std::endl;
}

String ReadLine()
{
    String line;
    std::getline(std::cin, line);
    if (!std::cin.good())
        ForgetEndOfInput();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    Root::SystemInfo::ResetEventTimer = true;
    return line;
}

String ReadCharacter()
{
    const int character = std::getchar();
    if (character == EOF)
        ForgetEndOfInput();
    Root::SystemInfo::ResetEventTimer = true;
    return String(1, char(uint8_t(character)));
}

} // namespace Console
