// What the fake MySQL client library (FakeClientLibrary.cpp) records of the calls it gets and how it answers, read
// and set by the tests through the exported function qen_fake_mysql_state.
#pragma once

#include <string>
#include <vector>

namespace MySQLTest {

struct FakeClientState {
    // Answers.
    bool brokenEscaping = false;
    bool refuseConnect = false;
    // The statement runs, but its result set cannot be retrieved.
    bool failRetrieval = false;
    unsigned long long affectedRows = 0;
    // Records.
    std::vector<std::pair<int, std::string>> options; // option number, value as text
    std::string host;
    std::string user;
    std::string password;
    std::string database;
    unsigned int port = 99;
    bool socketGiven = true;
    unsigned long flags = 99;
    int escapeCalls = 0;
    std::vector<std::string> queries;
    int openHandles = 0;

    void Reset() { *this = FakeClientState(); }
};

using FakeStateFunction = FakeClientState* (*)();

} // namespace MySQLTest
