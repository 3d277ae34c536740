// Options from the command line and from a resource file of "name : value" lines.
#pragma once

#include "Base/String.h"

#include <optional>
#include <vector>

namespace QEN {

// Where an option may be given and whether it takes a value.
enum class OptionKind : int {
    Value = 1, // value, command line and resource file
    CommandValue = 2, // value, command line only
    FileValue = 3, // value, resource file only
    Flag = 4, // flag, both
    CommandFlag = 5, // flag, command line only
    FileFlag = 6, // flag, resource file only
};

class OptionParser {
public:
    OptionParser();
    OptionParser(int nameCapacity, int characterCapacity);
    OptionParser(const OptionParser&) = delete;
    OptionParser& operator=(const OptionParser&) = delete;

    // Declarations; each call takes the next value slot, shared by a name and a character given together.
    void SetOption(const String& name) { Declare(&name, 0, OptionKind::Value); }
    void SetOption(char character) { Declare(nullptr, character, OptionKind::Value); }
    void SetOption(const String& name, char character) { Declare(&name, character, OptionKind::Value); }
    void SetCommandOption(const String& name) { Declare(&name, 0, OptionKind::CommandValue); }
    void SetCommandOption(char character) { Declare(nullptr, character, OptionKind::CommandValue); }
    void SetCommandOption(const String& name, char c) { Declare(&name, c, OptionKind::CommandValue); }
    void SetFileOption(const String& name) { Declare(&name, 0, OptionKind::FileValue); }
    void SetFileOption(char character) { Declare(nullptr, character, OptionKind::FileValue); }
    void SetFileOption(const String& name, char c) { Declare(&name, c, OptionKind::FileValue); }
    void AddOption(const String& name) { Declare(&name, 0, OptionKind::Flag); }
    void AddOption(char character) { Declare(nullptr, character, OptionKind::Flag); }
    void AddOption(const String& name, char character) { Declare(&name, character, OptionKind::Flag); }
    void SetCommandFlag(const String& name) { Declare(&name, 0, OptionKind::CommandFlag); }
    void SetCommandFlag(char character) { Declare(nullptr, character, OptionKind::CommandFlag); }
    void SetCommandFlag(const String& name, char c) { Declare(&name, c, OptionKind::CommandFlag); }
    void SetFileFlag(const String& name) { Declare(&name, 0, OptionKind::FileFlag); }
    void SetFileFlag(char character) { Declare(nullptr, character, OptionKind::FileFlag); }
    void SetFileFlag(const String& name, char c) { Declare(&name, c, OptionKind::FileFlag); }

    // Settings.
    void SetVerbose() { m_verbose = true; }
    void AutoUsagePrint(bool on) { m_autoUsage = on; }
    void NoPosixStyle() { m_posixStyle = false; }
    void SetOptionPrefixCharacter(char prefix) { m_prefix = prefix; }
    void SetLongOptionPrefix(const String& prefix) { m_longPrefix = prefix.substr(0, 2); }
    void AddUsage(const String& line) { m_usage.push_back(line); }

    // Sources.
    void UseCommandArgs(int count, char** texts);
    void ProcessCommandArgs(int count, char** texts);
    void ProcessCommandArgs(int count, char** texts, int maxArguments);
    void ProcessCommandArgs(int maxArguments);
    void ProcessCommandArgs();
    void UseResourceFile(const String& name);
    bool ProcessResourceFile(const String& name);
    bool ProcessResourceFile();
    // Processes resource-file text already in memory.
    void ProcessResourceText(const String& text);

    // Queries: null or the stored text; a flag is set when its text is exactly "true".
    const char* GetValue(const String& name);
    const char* GetValue(char character);
    bool GetFlag(const String& name);
    bool GetFlag(char character);
    const char* GetArgument(int index) const;
    int GetArgumentCount() const { return static_cast<int>(m_plain.size()); }
    bool HasOptions() const { return m_hasOptions; }
    bool HasCommandLine() const { return m_commandSet; }
    bool HasResourceFile() const { return m_fileSet; }
    bool IsPosixStyle() const { return m_posixStyle; }

    // Prints the usage lines once per parser; the automatic form only when automatic usage is on.
    void PrintUsage();
    void PrintAutoUsage();

private:
    struct Declared {
        String name;
        char character = '0';
        OptionKind kind = OptionKind::Value;
        int slot = -1;
    };

    void Declare(const String* name, char character, OptionKind kind);
    bool MakeValueStore();
    // The slot of the first name or character of one of the kinds, or -1.
    int FindName(const String& name, OptionKind a, OptionKind b) const;
    int FindCharacter(char character, OptionKind a, OptionKind b) const;
    // Returns the slot of a value option that takes the next argument, or -1.
    int ParseLong(const String& text);
    int ParseCharacters(const String& text);
    void ProcessFileLine(const String& line);
    void Report(const String& text);

    int m_argumentCount = 0;
    char** m_arguments = nullptr;
    String m_fileName;
    String m_applicationName;
    std::vector<int> m_plain;
    int m_maxPlain = 0;
    std::vector<Declared> m_names;
    std::vector<Declared> m_characters;
    std::vector<std::optional<String>> m_values;
    int m_slotCount = 0;
    bool m_storeMade = false;
    std::vector<String> m_usage;
    bool m_commandSet = false;
    bool m_fileSet = false;
    bool m_posixStyle = true;
    bool m_verbose = false;
    bool m_usagePending = true;
    bool m_hasOptions = false;
    bool m_autoUsage = false;
    char m_prefix = '-';
    String m_longPrefix = "--";
};

} // namespace QEN
