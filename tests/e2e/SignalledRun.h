// A player run that the test sends a signal once its log holds a given line: the player's process is found by the
// folder it runs in.
#pragma once

#include "e2e/QenRun.h"

#include <functional>
#include <string>

namespace QENTest {

struct SignalledRun {
    QenResult result;
    bool ready = false; // the log held the line, and the signal went to the player
};

// Runs the player; once its log holds the line (waited for up to a minute), sends it the signal, then waits for its
// end.
SignalledRun RunAndSignal(QenRunOptions options, const std::string& readyLine, int signal);
// The same with what the test does once the line is there, given the player's process id and its log so far; ready
// tells whether act could do it.
SignalledRun RunAndAct(QenRunOptions options, const std::string& readyLine,
    const std::function<bool(int pid, const std::function<std::string()>& log)>& act);

// The process id of the player that runs in the folder, waited for up to the time given; 0 when none is found.
int PlayerProcessIn(const std::string& folder, int seconds);

// The last line of the text, without its line feed.
std::string LastLine(const std::string& text);

} // namespace QENTest
