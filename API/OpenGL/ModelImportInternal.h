// The IO systems Assimp reads a model through during one import; they live in the importer that owns them.
#pragma once

#include "API/OpenGL/ModelImport.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>

#include <functional>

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

Assimp::IOStream* OpenModelDiskFile(
    ModelFileIOSystem& system, ModelImportSource& source, const char* file, const char* mode);
Assimp::IOStream* OpenModelMemoryFile(ModelImportSource& source, const char* file, const char* mode);

} // namespace OpenGL
