// The IO systems Assimp reads a model through during one import; they live in the importer that owns them.
#pragma once

#include "API/OpenGL/ModelImport.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>

#include <functional>
#include <map>
#include <set>

namespace Assimp {
class Importer;
} // namespace Assimp

namespace OpenGL {

using ModelOpenCallback = std::function<Assimp::IOStream*(const char* file, const char* mode)>;

// Files on disk: opening goes through the callback, everything else is the disk behaviour of the base.
class ModelFileIOSystem final : public Assimp::DefaultIOSystem {
public:
    void SetOpen(ModelOpenCallback open) { m_open = std::move(open); }
    Assimp::IOStream* Open(const char* file, const char* mode = "rb") override;
    // The base's own opening, for the callback.
    Assimp::IOStream* DiskOpen(const char* file, const char* mode) { return DefaultIOSystem::Open(file, mode); }

private:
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
    // Destroys the stream object, not the bytes it reads.
    void Close(Assimp::IOStream* stream) override;

private:
    std::function<bool(const char*)> m_exists;
    ModelOpenCallback m_open;
};

// What one import lets Assimp's readers open: files within the size bound and, for the readers that rely on their
// format's rules, files that pass its check (ModelImportChecks.h). A refused file is not opened, and the import fails
// with the first refusal.
class ModelFileGuard {
public:
    // The guard outlives the importer, whose streams report to it when they close.
    explicit ModelFileGuard(const String& mainName)
        : m_mainName(mainName)
    {
    }
    // The importer whose chosen reader decides which checks a file gets.
    void Watch(const Assimp::Importer& importer) { m_importer = &importer; }
    // The stream, or null (closed through the system) when the file is refused.
    Assimp::IOStream* Admit(Assimp::IOSystem& system, Assimp::IOStream* stream, const char* file);
    // Why the first refused file was, with its name; empty while none was.
    const String& Refusal() const { return m_refusal; }

private:
    enum class Reader { Other, Ply, Collada, Obj, Off, Gltf, Fbx, Ac3d, X, Bvh, X3d, Xgl, OpenGex, B3d, Smd, Ase, Stl };
    Reader CurrentReader() const;
    String Check(Reader reader, bool isMain, Assimp::IOStream& stream);

    const Assimp::Importer* m_importer = nullptr;
    String m_mainName;
    // A zipped COLLADA main file as the reader gets it instead, written again from the checked entries.
    String m_archive;
    // The main file's streams the reader holds open.
    std::set<Assimp::IOStream*> m_openMain;
    std::map<String, String> m_checked;
    String m_refusal;
};

Assimp::IOStream* OpenModelDiskFile(
    ModelFileIOSystem& system, ModelImportSource& source, const char* file, const char* mode);
Assimp::IOStream* OpenModelMemoryFile(ModelImportSource& source, const char* file, const char* mode);

} // namespace OpenGL
