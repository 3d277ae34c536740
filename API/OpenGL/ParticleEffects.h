// OpenGL::ParticleEffects: the narrow face of a particle-effect library: the calls that model import, model drawing
// and the views' particle pass make, and nothing more. No such library is available here, so the only
// implementation loads nothing, makes no renderer and no manager, and its default operations do nothing; tests
// install their own.
#pragma once

#include "API/Root/values/Color.h"
#include "API/Root/values/Vector3.h"
#include "Base/String.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OpenGL::ParticleEffects {

// An instance handle of a manager; -1 when nothing was played.
using Handle = int32_t;
constexpr Handle kNoInstance = -1;
// Instances one manager has room for.
constexpr int32_t kManagerInstances = 8000;

// A loaded effect; shared ownership stands for the library's reference count.
class Effect {
public:
    virtual ~Effect() = default;
};

// Reads one file the library asked for.
class FileReader {
public:
    virtual ~FileReader() = default;
    // The count read, or 0 when the read would pass the end (nothing is copied then).
    virtual size_t Read(void* buffer, size_t size) = 0;
    virtual void Seek(int64_t position) = 0;
    virtual int64_t GetPosition() const = 0;
    virtual int64_t GetLength() const = 0;
};

// Opens the files of one effect; never writes.
class FileInterface {
public:
    virtual ~FileInterface() = default;
    virtual std::unique_ptr<FileReader> OpenRead(const std::u16string& path) = 0;
    std::unique_ptr<FileReader> TryOpenRead(const std::u16string& path) { return OpenRead(path); }
};

// A 4 x 4 matrix as the engine stores it: row after row, the translation in the fourth row.
using Matrix = std::array<float, 16>;

// The viewer of a layer, from which the instances of the layer are sorted.
struct LayerParameter {
    Root::Vector3 ViewerPosition;
    float DistanceBias = 0.0f;
};

// One step of a manager: the frames that pass, the seconds they stand for, and whether the instances step with it.
struct UpdateParameter {
    float DeltaFrame = 1.0f;
    float UpdateInterval = 0.0f;
    bool SyncUpdateInstances = true;
};

// The camera a layer is drawn for.
struct DrawParameter {
    int32_t CameraCullingMask = -1;
    float ZNear = 0.0f;
    float ZFar = 0.0f;
    Matrix ViewProjectionMatrix {};
    Root::Vector3 CameraPosition;
    Root::Vector3 CameraFrontDirection;
};

// Plays effect instances of one scene or view.
class Manager {
public:
    virtual ~Manager() = default;
    virtual Handle Play(const Effect& effect, const Root::Vector3& position) = 0;
    // Called once when the instance is removed, ended or stopped.
    virtual void SetRemovingCallback(Handle handle, std::function<void()> callback) = 0;
    virtual void Show(Handle handle) = 0;
    virtual void Stop(Handle handle) = 0;
    // Rows of a 4x3 matrix, the last row the translation.
    virtual void SetMatrix(Handle handle, const std::array<float, 12>& matrix) = 0;
    virtual void SetAllColor(Handle handle, const Root::Color& color) = 0;
    virtual void SetSpeed(Handle handle, float speed) = 0;
    virtual void SetLayerParameter(int32_t /*layer*/, const LayerParameter& /*parameter*/) { }
    virtual void Update(const UpdateParameter& /*parameter*/) { }
    // The instances behind distortion, then those in front of it, which sample the background.
    virtual void DrawBack(const DrawParameter& /*parameter*/) { }
    virtual void DrawFront(const DrawParameter& /*parameter*/) { }
};

// The library's renderer for the current GL context: the camera, the time, the brackets around the layer draws and
// the texture the front layer's distortion samples.
class EffectRenderer {
public:
    virtual ~EffectRenderer() = default;
    virtual void SetProjectionMatrix(const Matrix& /*matrix*/) { }
    virtual void SetCameraMatrix(const Matrix& /*matrix*/) { }
    virtual void SetTime(float /*seconds*/) { }
    virtual void BeginRendering() { }
    virtual void EndRendering() { }
    // A GL texture name; 0 takes the background away.
    virtual void SetBackground(uint32_t /*texture*/, bool /*hasMipmap*/) { }
};

class Library {
public:
    virtual ~Library() = default;
    // The renderer for the current GL context; false when there is none.
    virtual bool CreateRenderer() = 0;
    virtual void ReleaseRenderer() = 0;
    // The renderer CreateRenderer made; null while there is none.
    virtual EffectRenderer* GetRenderer() { return nullptr; }
    // A manager for that many instances with automatic flipping, given the renderer's sprite, ribbon, ring, track
    // and model renderers; null without a renderer.
    virtual std::shared_ptr<Manager> CreateManager(int32_t instances) = 0;
    // The effect of the file, read through files with its loaders; null when it is no effect.
    virtual std::shared_ptr<Effect> Load(FileInterface& files, const std::u16string& path) = 0;
};

// The manager slot of a scene or a view: its own, so a copy of its holder starts without one and an assignment
// keeps the one it has.
struct ManagerSlot {
    std::shared_ptr<Manager> manager;
    ManagerSlot() = default;
    ManagerSlot(const ManagerSlot&) { }
    ManagerSlot& operator=(const ManagerSlot&) { return *this; }
};

// The library in use; the one without effects unless another was installed.
Library& Current();
// Installs a library (null restores the one without effects); gives back the one it replaces.
std::unique_ptr<Library> Install(std::unique_ptr<Library> library);

} // namespace OpenGL::ParticleEffects
