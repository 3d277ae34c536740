// A text console for the process on a terminal: the controlling terminal, or a terminal window that a terminal
// program shows for a new pseudo-terminal. The console replaces the standard input and output descriptors while it is
// bound; standard error stays where it was.
#pragma once

#include <string>

namespace Platform {

// The two ends of a new pseudo-terminal; -1 and empty when it could not be made.
struct PseudoTerminal {
    int master = -1;
    int slave = -1;
    std::string slavePath;
};

// A new pseudo-terminal with both ends open (close-on-exec, neither becomes the controlling terminal).
bool OpenPseudoTerminal(PseudoTerminal& terminal);
void ClosePseudoTerminal(PseudoTerminal& terminal);

// The process's controlling terminal opened for reading and writing, or -1 when it has none.
int OpenControllingTerminal();

// The terminal program's slave-mode argument for a pseudo-terminal whose master it inherits as descriptor fd:
// "-S" + slave path + "/" + fd.
std::string TerminalSlaveArgument(const std::string& slavePath, int fd);

// The descriptor the terminal program finds the master on.
constexpr int kTerminalMasterDescriptor = 3;

// What the console took over from the process, to give it back.
struct ConsoleBinding {
    int console = -1;
    int savedInput = -1;
    int savedOutput = -1;
    // The terminal program showing the console window, or -1 for the controlling terminal.
    int terminalProcess = -1;
    bool Bound() const { return console >= 0; }
};

// Binds a console: the controlling terminal when there is one, else, when a display is set, a new pseudo-terminal
// shown by the terminal program (QEN_CONSOLE_TERMINAL, default "xterm"). False, with nothing changed, when neither
// works.
bool BindConsole(ConsoleBinding& binding);

// The new-window path alone: starts program (a name looked up on PATH, or a path) in slave mode on a new
// pseudo-terminal and returns the slave, the program's window-id line read and dropped; -1 when the program did not
// answer. processId receives the program's process.
int OpenTerminalWindow(const std::string& program, int& processId);

// Puts console on the standard input and output descriptors; the C streams are flushed and reset around the swap.
bool BindStandardStreams(int console, ConsoleBinding& binding);

// Gives the process its saved descriptors back, closes the console and lets a console window close. Harmless when
// nothing is bound.
void UnbindConsole(ConsoleBinding& binding);

} // namespace Platform
