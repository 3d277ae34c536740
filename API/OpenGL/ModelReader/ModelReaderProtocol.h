// The messages between the player and the model reader's program, over one stream socket: a kind byte, a u32
// little-endian length and that many bytes.
//   player -> reader  Request  u8 source kind, then the main file's name
//   reader -> player  Exists   a name                 player -> reader  Existence  u8 0 or 1
//   reader -> player  Open     u8 n, n bytes of mode, a name
//                                                     player -> reader  File       u8 status, u8 main, the bytes
//   reader -> player  Answer   the model answer (ModelAnswer.h), or Failure: u32 n, n bytes of fault, the file,
//                     or LastFailure: the same, after which the reader ends (the player keeps it for no other read)
// The reader asks one thing at a time and waits for its reply; an answer or a failure ends the exchange.
#pragma once

#include "API/OpenGL/ModelReader/ModelAnswer.h"
#include "API/OpenGL/ModelReader/ModelReader.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace OpenGL::ModelReaderProtocol {

enum class Kind : char {
    Request = 'R',
    Exists = 'E',
    Existence = 'e',
    Open = 'O',
    File = 'f',
    Answer = 'A',
    Failure = 'F',
    LastFailure = 'L',
};

constexpr size_t kHeaderBytes = 5;
// Every message but an answer and a file is a name or two.
constexpr uint32_t kSmallMessageLimit = 64 * 1024;
// The program's one argument, and the test-only fault it may be told to show in its environment.
constexpr const char* kReadArgument = "--read";
constexpr const char* kTestFaultVariable = "QEN_TEST_MODEL_READER_FAULT";

inline std::string Header(Kind kind, size_t length)
{
    std::string header(1, char(kind));
    ModelAnswer::Writer(header).Put(uint32_t(length));
    return header;
}

inline uint32_t PayloadLimit(Kind kind)
{
    if (kind == Kind::Answer)
        return uint32_t(ModelAnswer::kByteLimit);
    return kind == Kind::File ? uint32_t(ModelAnswer::kByteLimit) : kSmallMessageLimit;
}

} // namespace OpenGL::ModelReaderProtocol
