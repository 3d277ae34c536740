// The model reader's own parts: the IO systems Assimp reads a model through during one read, what they admit, and
// the answer written from the scene. They live in the reader's program (or a test program), never in the player.
#pragma once

#include "API/OpenGL/ModelReader/ModelReader.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

struct aiScene;
struct aiTexture;

namespace Assimp {
class Importer;
} // namespace Assimp

namespace OpenGL {

// The post-processing steps every model is read with.
constexpr unsigned kModelImportFlags = 0x01FF9ACF;
// Meshes are split at this many vertices, so that every index fits a signed 16-bit index.
constexpr int32_t kModelMeshVertexLimit = 32767;

using ModelOpenCallback = std::function<Assimp::IOStream*(const char* file, const char* mode)>;

// Files on disk: opening and the existence test go through the callbacks (the channel), everything else is the
// disk behaviour of the base.
class ModelFileIOSystem final : public Assimp::DefaultIOSystem {
public:
    void SetExists(std::function<bool(const char*)> exists) { m_exists = std::move(exists); }
    void SetOpen(ModelOpenCallback open) { m_open = std::move(open); }
    bool Exists(const char* file) const override;
    Assimp::IOStream* Open(const char* file, const char* mode = "rb") override;

private:
    std::function<bool(const char*)> m_exists;
    ModelOpenCallback m_open;
};

// Files in memory, found by name through the callbacks.
class ModelMemoryIOSystem final : public Assimp::IOSystem {
public:
    void SetExists(std::function<bool(const char*)> exists) { m_exists = std::move(exists); }
    void SetOpen(ModelOpenCallback open) { m_open = std::move(open); }
    bool Exists(const char* file) const override;
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char* file, const char* mode = "rb") override;
    // Destroys the stream object and its hold on the bytes.
    void Close(Assimp::IOStream* stream) override;

private:
    std::function<bool(const char*)> m_exists;
    ModelOpenCallback m_open;
};

// What one read lets Assimp's readers open: files within the size bound and, for the readers that rely on their
// format's rules, files that pass its check (ModelImportChecks.h). A refused file is not opened, and the read fails
// with the first refusal.
class ModelFileGuard {
public:
    // The guard outlives the importer, whose streams report to it when they close.
    ModelFileGuard() = default;
    // The importer whose chosen reader decides which checks a file gets.
    void Watch(const Assimp::Importer& importer) { m_importer = &importer; }
    // The stream, or null (closed through the system) when the file is refused.
    Assimp::IOStream* Admit(Assimp::IOSystem& system, Assimp::IOStream* stream, const char* file, bool isMain);
    // A file the channel did not hand over for its size.
    void RefuseTooLarge(const char* file);
    // Why the first refused file was, and its name; an empty fault while none was.
    const ModelReadFailure& Refusal() const { return m_refusal; }

private:
    enum class Reader { Other, Ply, Collada, Obj, Off, Fbx, Ac3d, X, Bvh, OpenGex, Smd, Ase };
    Reader CurrentReader() const;
    std::string Check(Reader reader, bool isMain, Assimp::IOStream& stream);
    void Refuse(const std::string& fault, const std::string& file);

    const Assimp::Importer* m_importer = nullptr;
    // A zipped COLLADA main file as the reader gets it instead, written again from the checked entries.
    std::string m_archive;
    // The main file's streams the reader holds open.
    std::set<Assimp::IOStream*> m_openMain;
    std::map<std::string, std::string> m_checked;
    ModelReadFailure m_refusal;
};

// A read-only stream over bytes that it keeps alive (owned) or that outlive it.
Assimp::IOStream* NewModelFileStream(const ModelFileChannel::File& file);

// ---- The answer (ModelAnswerWriter.cpp) ----

// The scene as model records; the fault when the scene breaks what the records allow, else empty.
std::string WriteModelAnswer(const aiScene& scene, std::string& answer);
// One embedded texture as the answer stores it.
void WriteModelAnswerTexture(const aiTexture& texture, std::string& bytes);
// The embedded texture a material's texture name stands for ("*N", or the file name of one): its index, or -1.
int32_t FindEmbeddedTexture(const aiScene& scene, std::string_view name);

// ---- The read's own stack (ModelReaderStack.cpp, the reader's program only) ----

// Readers of nested formats, and the steps after them, recurse once per level: in the program a read runs on a stack
// of this size above a guard region, and a fault in the guard is answered with the refusal that names it, the
// program's last message; any other fault ends the program by its signal, as it would have.
constexpr size_t kModelReadStackBytes = size_t(64) << 20;
// The stack and the fault handler, made once; false when they cannot be had.
bool PrepareModelReadStack();
// Runs read on that stack and waits for it; an overflow sends lastWords (a whole message) on the socket and ends the
// program. False when no thread could run it.
bool RunOnModelReadStack(int socket, std::string lastWords, const std::function<void()>& read);

} // namespace OpenGL
