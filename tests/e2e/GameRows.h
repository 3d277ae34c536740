// Rows of a project script for the end-to-end tests of the Game module: each row is a small Lua body run in a
// protected call of its own between two log marks, so that a failing row cannot hide the next, and the log between
// the marks is checked against what the row expects.
#pragma once

#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace QENTest {

struct Row {
    const char* name;
    std::string code; // the body of a function; its result is logged
    std::string result;
    std::vector<std::string> logged; // lines the row logs, in order, each as often as it is listed
};

// The script: "say" and a table "found" of the resources by name, the prelude, then the rows, then the quit.
inline std::string RowsScript(const std::vector<Row>& rows, const std::string& prelude = "")
{
    std::string script = "local function say(text) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, "
                         "Root.LogLevel.Info, text)) end\n"
                         "local found = {}\nlocal resources = Root.SystemInfo.Resources\n"
                         "for i = 1, #resources do local entry = resources[i] if entry then found[entry.Name] = entry "
                         "end end\n"
        + prelude;
    for (const Row& row : rows)
        script += "say(" + LuaQuoted(std::string("row ") + row.name + " begins")
            + ")\nlocal ok, result = pcall(function() " + row.code + " end)\nsay("
            + LuaQuoted(std::string("row ") + row.name + ": ")
            + " .. (ok and tostring(result) or ('error ' .. tostring(result))))\n";
    return script + "Root.Quit()\n";
}

// What the log holds from the row's first mark to the end of its result line; empty when a mark is missing.
inline std::string RowPart(const std::string& log, const Row& row)
{
    const size_t begin = log.find(std::string("App [Info] row ") + row.name + " begins");
    if (begin == std::string::npos)
        return {};
    const size_t end = log.find(std::string("App [Info] row ") + row.name + ": ", begin);
    if (end == std::string::npos)
        return {};
    const size_t lineEnd = log.find('\n', end);
    return log.substr(begin, lineEnd == std::string::npos ? std::string::npos : lineEnd + 1 - begin);
}

inline size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Every row ran, gave its result and logged what it lists, each line as often as listed; a row that lists nothing
// logged no warning or error.
inline void ExpectRows(const std::string& log, const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string part = RowPart(log, row);
        ASSERT_FALSE(part.empty()) << log;
        EXPECT_NE(part.find(std::string("row ") + row.name + ": " + row.result + "\n"), std::string::npos) << part;
        EXPECT_EQ(MissingInOrder(part, row.logged), "") << part;
        for (const std::string& line : row.logged)
            EXPECT_EQ(Occurrences(part, line), size_t(std::count(row.logged.begin(), row.logged.end(), line)))
                << line << "\n"
                << part;
        if (row.logged.empty())
            for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
                EXPECT_EQ(part.find(level), std::string::npos) << part;
    }
}

} // namespace QENTest
