// Child processes started with an argument vector, never through a shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// The arguments of a command line by the rules of the Windows C runtime: blanks separate, double
// quotes group, 2N backslashes before a quote give N and the quote acts, 2N+1 give N and a literal
// quote, and a doubled quote inside quotes is a literal quote. Other backslashes stay as they are.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Starts program (an absolute path) with the arguments (the first is the child's argv[0]) in the
// caller's environment and working folder; only the standard streams are inherited. The child's
// process id, or -1 when it could not be started.
int SpawnProcess(const std::string& program, const std::vector<std::string>& arguments);

// Gives up interest in a child: reaps it when it has ended already. It goes on running otherwise.
void ReleaseProcess(int processId);

// Waits without a time limit until the child has ended and reaps it.
void WaitForProcess(int processId);

// Puts a running child below normal priority, so that it never asks for a report of its own.
void LowerProcessPriority(int processId);

} // namespace Platform
