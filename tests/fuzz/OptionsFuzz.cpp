// The option parser over a command line and a resource file: options of every kind are declared, then the input
// (the first byte chooses which) is read as arguments split at zero bytes or as resource-file text.
#include "FuzzSupport.h"

#include "Engine/OptionParser.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    if (size == 0)
        return 0;
    QEN::OptionParser options(2, 2);
    if (data[0] & 2)
        options.NoPosixStyle();
    if (data[0] & 4)
        options.SetOptionPrefixCharacter('+');
    if (data[0] & 8)
        options.SetLongOptionPrefix("//");
    options.AddOption("log", 'l');
    options.SetOption("size", 's');
    options.SetCommandOption("mode", 'm');
    options.SetFileOption("path", 'p');
    options.SetCommandFlag("quiet", 'q');
    options.SetFileFlag("fast", 'f');
    options.SetOption('x');
    options.AddOption("verbose");
    const String input = QENFuzz::Text(data + 1, size - 1);
    // The parser keeps the argument array, as it keeps a process's: both live as long as it does.
    std::vector<String> texts { "qen" };
    std::vector<char*> arguments;
    if (data[0] & 1) {
        options.ProcessResourceText(input);
    } else {
        String rest = input;
        while (!rest.empty() && texts.size() < 64) {
            String first;
            QENFuzz::Split(rest, '\0', first, rest);
            texts.push_back(first);
        }
        for (String& text : texts)
            arguments.push_back(text.data());
        arguments.push_back(nullptr);
        options.ProcessCommandArgs(int(texts.size()), arguments.data(), int(data[0] >> 4));
    }
    for (const char* name : { "log", "size", "mode", "path", "quiet", "fast", "verbose" }) {
        options.GetValue(name);
        options.GetFlag(name);
    }
    for (char character : { 'l', 's', 'm', 'p', 'q', 'f', 'x' }) {
        options.GetValue(character);
        options.GetFlag(character);
    }
    for (int i = -1; i <= options.GetArgumentCount(); ++i)
        options.GetArgument(i);
    return 0;
}
