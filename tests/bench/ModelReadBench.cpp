// Not a test: one model file read from memory again and again, by Assimp in the model reader's program (as the player
// reads) or linked into this process, each read's answer then read by the player's reader; the fastest read's wall
// time in milliseconds. scripts/bench runs both ways on the same file.
// Usage: qen_bench_model <reader program> <file> child|process <reads> -> "<milliseconds>"
#include "API/OpenGL/ModelImport.h"
#include "API/OpenGL/ModelReaderChild.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// The file under its own name and nothing else, as a packed model without auxiliary files.
class OneFile final : public OpenGL::ModelFileChannel {
public:
    OneFile(std::string name, std::string bytes)
        : m_name(std::move(name))
        , m_bytes(std::move(bytes))
    {
    }
    bool Exists(const std::string& name) override { return name == m_name; }
    File Open(const std::string& name, const std::string&) override
    {
        File file;
        if (name != m_name)
            return file;
        file.status = Opened::File;
        file.isMain = true;
        file.bytes = m_bytes;
        return file;
    }

private:
    std::string m_name;
    std::string m_bytes;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: qen_bench_model <reader program> <file> child|process <reads>\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string path = argv[2];
    const std::string name = path.substr(path.rfind('/') + 1);
    OneFile files(name, bytes.str());
    const bool child = std::strcmp(argv[3], "child") == 0;
    const int reads = std::max(1, std::atoi(argv[4]));
    double fastest = 1e30;
    for (int i = 0; i < reads; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::string answer;
        OpenGL::ModelReadFailure failure;
        const bool read = child
            ? OpenGL::RunModelReaderChild(argv[1], name, OpenGL::ModelSourceKind::Memory, files, answer, failure)
            : OpenGL::ReadModelAnswer(name, OpenGL::ModelSourceKind::Memory, files, answer, failure);
        OpenGL::ModelAnswerContent content;
        String fault;
        if (!read || !OpenGL::ParseModelAnswer(answer, content, fault)) {
            std::fprintf(stderr, "the read failed: %s%s\n", failure.fault.c_str(), fault.c_str());
            return 1;
        }
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        fastest = std::min(fastest, took.count());
    }
    std::printf("%.3f\n", fastest);
    return 0;
}
