// Declaring, reading and querying command-line and resource-file options.
#include "Engine/OptionParser.h"

#include "Base/Files.h"

#include <cstdio>

namespace QEN {

namespace {

// The parser talks to the person who started the program, on the standard output stream.
void Print(const String& text)
{
    // The text is written by its length and not as a format, so a percent sign from an argument is
    // printed as it is. The flush after it makes the message show at once, even when the stream is
    // buffered.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Only spaces are cut; tabs and other white space stay. For "  a b " the first kept index is 2 and
// the last is 4, which gives the 3 characters "a b". Text of nothing but spaces becomes empty.
String TrimBlanks(const String& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == String::npos)
        return String();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// A lookup passes the kind that both sources accept and the kind of the source being read. An
// option meant for the file alone is thus not found on the command line, nor the other way round.
bool IsKind(OptionKind kind, OptionKind a, OptionKind b)
{
    return kind == a || kind == b;
}

} // namespace

OptionParser::OptionParser()
    : OptionParser(10, 10)
{
}

// The capacities only reserve room and set no limit; a negative one counts as zero.
OptionParser::OptionParser(int nameCapacity, int characterCapacity)
{
    m_names.reserve(static_cast<size_t>(nameCapacity > 0 ? nameCapacity : 0));
    m_characters.reserve(static_cast<size_t>(characterCapacity > 0 ? characterCapacity : 0));
}

// Each call takes one slot, and the name and the character of an option share it: after a first
// Declare of "help" with 'h', both lead to slot 0, so either spelling sets the same value. A
// character that is ignored still uses up its slot number.
void OptionParser::Declare(const String* name, char character, OptionKind kind)
{
    const int slot = m_slotCount++;
    if (name)
        m_names.push_back(Declared { *name, '0', kind, slot });
    if (name && character == 0)
        return;
    if (!m_posixStyle) {
        if (m_verbose)
            Print(String("Ignoring the option character \"") + character + "\" ( POSIX options are turned off )\n");
        return;
    }
    m_characters.push_back(Declared { String(), character, kind, slot });
}

// The store is sized once, on first use, so all options must be declared before anything is
// processed or queried. Later calls keep what is there: command line and resource file fill the
// same slots, and the one processed last wins. An empty slot means the option was not given.
bool OptionParser::MakeValueStore()
{
    if (m_slotCount == 0)
        return false;
    if (!m_storeMade) {
        m_values.assign(static_cast<size_t>(m_slotCount), std::nullopt);
        m_storeMade = true;
    }
    return true;
}

// The kind is part of the match, so a name declared once as a flag and once as a value is told
// apart by what the caller asks for. The result is a slot, or -1.
int OptionParser::FindName(const String& name, OptionKind a, OptionKind b) const
{
    for (const Declared& declared : m_names) {
        if (declared.name == name && IsKind(declared.kind, a, b))
            return declared.slot;
    }
    return -1;
}

int OptionParser::FindCharacter(char character, OptionKind a, OptionKind b) const
{
    // Free character entries hold '0', so '0' never names an option.
    if (character == '0')
        return -1;
    for (const Declared& declared : m_characters) {
        if (declared.character == character && IsKind(declared.kind, a, b))
            return declared.slot;
    }
    return -1;
}

void OptionParser::Report(const String& text)
{
    if (m_verbose)
        Print(text);
}

// Only the pointer is kept, so the argument array must outlive the parsing and later calls of
// GetArgument. Entry 0 is the program's name, which is why options need a count above 1.
void OptionParser::UseCommandArgs(int count, char** texts)
{
    m_argumentCount = count;
    m_arguments = texts;
    m_commandSet = true;
    m_applicationName = count > 0 && texts[0] ? texts[0] : "";
    if (count > 1)
        m_hasOptions = true;
}

void OptionParser::ProcessCommandArgs(int count, char** texts)
{
    UseCommandArgs(count, texts);
    ProcessCommandArgs();
}

void OptionParser::ProcessCommandArgs(int count, char** texts, int maxArguments)
{
    m_maxPlain = maxArguments;
    ProcessCommandArgs(count, texts);
}

// The limit is stored, so it also holds for later calls that give none.
void OptionParser::ProcessCommandArgs(int maxArguments)
{
    m_maxPlain = maxArguments;
    ProcessCommandArgs();
}

void OptionParser::ProcessCommandArgs()
{
    if (!m_commandSet || !MakeValueStore())
        return;
    // Zero means no limit: the plain arguments can never reach the full count, since entry 0 is
    // not among them.
    if (m_maxPlain == 0)
        m_maxPlain = m_argumentCount;
    // Plain arguments are collected afresh on each run, while option values from earlier runs
    // stay.
    m_plain.clear();
    for (int i = 1; i < m_argumentCount; ++i) {
        const String argument = m_arguments[i] ? m_arguments[i] : "";
        const bool last = i == m_argumentCount - 1;
        // The slot of an option that still waits for its value, or -1. With "--" as the long
        // prefix, "--size 5" leaves the slot of "size" here.
        int pending = -1;
        // The long prefix is tested first because it may begin with the short one: "--size" would
        // otherwise be read as an option after a single "-".
        if (!m_longPrefix.empty() && argument.compare(0, m_longPrefix.size(), m_longPrefix) == 0)
            pending = ParseLong(argument.substr(m_longPrefix.size()));
        else if (!argument.empty() && argument[0] == m_prefix)
            pending = m_posixStyle ? ParseCharacters(argument.substr(1)) : ParseLong(argument.substr(1));
        else if (static_cast<int>(m_plain.size()) < m_maxPlain)
            m_plain.push_back(i);
        else {
            Report("Ignoring extra argument: " + argument + "\n");
            PrintAutoUsage();
        }
        // The next argument is taken as the value whatever it looks like, even with a prefix, and
        // stepping i keeps it out of the plain arguments. An option that comes last has no value
        // to take and its slot is left alone.
        if (pending >= 0 && !last)
            m_values[static_cast<size_t>(pending)] = String(m_arguments[++i] ? m_arguments[i] : "");
    }
}

// Returns the slot that needs the next argument as its value, or -1 when the option is settled or
// unknown. "size=5" is settled here with the value "5"; "size" alone returns its slot.
int OptionParser::ParseLong(const String& text)
{
    const size_t equals = text.find('=');
    // An equals sign in first place leaves no name before it, so such text is looked up whole.
    if (equals != String::npos && equals != 0) {
        const String name = text.substr(0, equals);
        const int valueSlot = FindName(name, OptionKind::Value, OptionKind::CommandValue);
        const int flagSlot = FindName(name, OptionKind::Flag, OptionKind::CommandFlag);
        if (valueSlot >= 0)
            m_values[static_cast<size_t>(valueSlot)] = text.substr(equals + 1);
        else if (flagSlot >= 0)
            m_values[static_cast<size_t>(flagSlot)] = String("true");
        else {
            Report("Unknown command argument option : " + name + "\n");
            Report("Unknown command argument option : " + text + "\n");
            PrintAutoUsage();
        }
        return -1;
    }
    if (const int flagSlot = FindName(text, OptionKind::Flag, OptionKind::CommandFlag); flagSlot >= 0) {
        m_values[static_cast<size_t>(flagSlot)] = String("true");
        return -1;
    }
    if (const int valueSlot = FindName(text, OptionKind::Value, OptionKind::CommandValue); valueSlot >= 0)
        return valueSlot;
    Report("Unknown command argument option : " + text + "\n");
    PrintAutoUsage();
    return -1;
}

// Reads a group of one-letter options. With a flag 'v' and a value option 'o', "vo=out" sets 'v',
// then skips the "=" and stores "out" for 'o'. A value option ends the group, since the rest of
// the text is its value; an unknown letter is reported and the reading goes on.
int OptionParser::ParseCharacters(const String& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char character = text[i];
        if (const int flagSlot = FindCharacter(character, OptionKind::Flag, OptionKind::CommandFlag); flagSlot >= 0) {
            m_values[static_cast<size_t>(flagSlot)] = String("true");
            continue;
        }
        const int valueSlot = FindCharacter(character, OptionKind::Value, OptionKind::CommandValue);
        if (valueSlot < 0) {
            Report(String("Unknown command argument option : ") + character + "\n");
            PrintAutoUsage();
            continue;
        }
        // Nothing follows the letter, so the caller must take the value from the next argument.
        if (i + 1 == text.size())
            return valueSlot;
        size_t start = i + 1;
        while (start < text.size() && (text[start] == ' ' || text[start] == '='))
            ++start;
        m_values[static_cast<size_t>(valueSlot)] = text.substr(start);
        return -1;
    }
    return -1;
}

void OptionParser::UseResourceFile(const String& name)
{
    m_fileName = name;
    m_fileSet = true;
}

bool OptionParser::ProcessResourceFile(const String& name)
{
    UseResourceFile(name);
    return ProcessResourceFile();
}

// True tells that the file was there and its text was gone through, not that every line named a
// known option. A folder of that name counts as no file.
bool OptionParser::ProcessResourceFile()
{
    if (!m_fileSet || !MakeValueStore())
        return false;
    if (!PathExists(m_fileName) || IsFolder(m_fileName))
        return false;
    ProcessResourceText(ReadFileBytes(m_fileName, 0, 0x7FFFFFFF));
    return true;
}

void OptionParser::ProcessResourceText(const String& text)
{
    if (!MakeValueStore())
        return;
    size_t start = 0;
    // A last line without its line feed is not a line yet.
    for (size_t end = text.find('\n'); end != String::npos; end = text.find('\n', start)) {
        ProcessFileLine(text.substr(start, end - start));
        start = end + 1;
    }
}

void OptionParser::ProcessFileLine(const String& line)
{
    if (!line.empty() && line[0] == '#')
        return;
    // A value line needs a colon with text on both sides, so "a:b" is the shortest one. Everything
    // else is looked up as a flag, such as a line with just "verbose".
    const bool flagLine
        = line.size() <= 2 || line.front() == ':' || line.back() == ':' || line.find(':') == String::npos;
    if (flagLine) {
        const String flag = TrimBlanks(line);
        // The length decides the list: one letter is sought among the characters, anything longer
        // among the names.
        const int slot = flag.size() == 1 ? FindCharacter(flag[0], OptionKind::Flag, OptionKind::FileFlag)
                                          : FindName(flag, OptionKind::Flag, OptionKind::FileFlag);
        if (slot >= 0)
            m_values[static_cast<size_t>(slot)] = String("true");
        else
            Report("Unknown option in resourcefile : " + flag + "\n");
        return;
    }
    // The first colon splits the line, so a value may hold more of them: "path: C:/x" gives "path"
    // and "C:/x".
    const size_t colon = line.find(':');
    const String name = TrimBlanks(line.substr(0, colon));
    const String value = TrimBlanks(line.substr(colon + 1));
    const int slot = name.size() == 1 ? FindCharacter(name[0], OptionKind::Value, OptionKind::FileValue)
                                      : FindName(name, OptionKind::Value, OptionKind::FileValue);
    if (slot >= 0)
        m_values[static_cast<size_t>(slot)] = value;
    else
        Report("Unknown option in resourcefile : " + name + "\n");
}

// Null means that the name is unknown or that its option was not given. The text belongs to the
// store, so the pointer holds only until that slot is set again. The kind is not looked at: the
// first entry of the name answers.
const char* OptionParser::GetValue(const String& name)
{
    if (!MakeValueStore())
        return nullptr;
    for (const Declared& declared : m_names) {
        if (declared.name == name)
            return m_values[static_cast<size_t>(declared.slot)] ? m_values[static_cast<size_t>(declared.slot)]->c_str()
                                                                : nullptr;
    }
    return nullptr;
}

const char* OptionParser::GetValue(char character)
{
    if (!MakeValueStore() || character == '0')
        return nullptr;
    for (const Declared& declared : m_characters) {
        if (declared.character == character)
            return m_values[static_cast<size_t>(declared.slot)] ? m_values[static_cast<size_t>(declared.slot)]->c_str()
                                                                : nullptr;
    }
    return nullptr;
}

// A flag is stored as the text "true", so a value option that was given exactly that text also
// counts as set.
bool OptionParser::GetFlag(const String& name)
{
    const char* value = GetValue(name);
    return value && String(value) == "true";
}

bool OptionParser::GetFlag(char character)
{
    const char* value = GetValue(character);
    return value && String(value) == "true";
}

// The index counts plain arguments only, and m_plain maps it to a place in the argument array. For
// "prog a -v b" with a flag 'v', m_plain is {1, 3} and index 1 gives "b".
const char* OptionParser::GetArgument(int index) const
{
    if (index < 0 || index >= GetArgumentCount())
        return nullptr;
    return m_arguments[m_plain[static_cast<size_t>(index)]];
}

void OptionParser::PrintUsage()
{
    if (!m_usagePending)
        return;
    // Cleared before printing, so a command line with several unknown options shows the usage once
    // and not after each of them.
    m_usagePending = false;
    String text = "\n";
    for (const String& line : m_usage)
        text += line + "\n";
    Print(text + "\n");
}

void OptionParser::PrintAutoUsage()
{
    if (m_autoUsage)
        PrintUsage();
}

} // namespace QEN
