// The parameter streams of the Game module's native callers, which also arrive from the network: each step's kind is
// the next byte of the stream, then the value records, record arrays, handle arrays and held objects the Game
// callers take are read as their generated callers read them. The first byte chooses pointer swizzling.
#include "GameFuzzTree.h"

#include "API/Game/input/Input.h"
#include "API/Game/input/Keybind.h"
#include "API/Game/objects/ActorLayer.h"
#include "API/Game/objects/ActorPose.h"
#include "API/Game/objects/Camera.h"
#include "API/Game/objects/Location.h"
#include "API/Game/physics/PhysicsForce.h"
#include "API/Game/physics/PhysicsShape.h"
#include "API/Game/physics/Shape.h"
#include "API/Game/plugin/ConfigCanvas.h"
#include "API/Game/scene/RenderGroup.h"
#include "API/Game/scene/Scene.h"
#include "API/Game/view/View.h"
#include "API/Root/variant/StreamMemory.h"
#include "Engine/Lua/GlueStream.h"

namespace {

using QENFuzz::Kept;
using Step = void (*)(Root::StreamMemory& stream, Kept& kept);

template <class T> void Read(Root::StreamMemory& stream, Kept&)
{
    (void)QEN::Glue::ReadStreamArgument<T>(stream);
}

// An object held by value: the configuration's camera.
template <class T> void ReadHeld(Root::StreamMemory& stream, Kept& kept)
{
    kept.push_back(QEN::Glue::StreamValue<T>::Read(stream));
}

template <class T> void ReadHandle(Root::StreamMemory& stream, Kept& kept)
{
    kept.push_back(QEN::Glue::ReadStreamArgument<QEN::StrongPtr<T>>(stream));
}

template <class T> void ReadHandles(Root::StreamMemory& stream, Kept& kept)
{
    for (const QEN::StrongPtr<T>& object : QEN::Glue::ReadStreamArgument<QEN::Array<QEN::StrongPtr<T>>>(stream))
        kept.push_back(object);
}

void ReadObject(Root::StreamMemory& stream, Kept& kept)
{
    kept.push_back(stream.Func_ReadObject());
}

void Seek(Root::StreamMemory& stream, Kept&)
{
    stream.Set_Seek(stream.Func_ReadInt());
}

const Step kSteps[] = {
    &Read<Game::HologramParameters>,
    &Read<Game::ConfigCanvas>,
    &Read<Game::ActorLayer>,
    &Read<Game::Location>,
    &Read<Game::PhysicsShape>,
    &Read<QEN::Array<Game::ActorLayer>>,
    &Read<QEN::Array<Game::ActorPose>>,
    &Read<QEN::Array<Game::ConfigCanvas>>,
    &Read<QEN::Array<Game::Input>>,
    &Read<QEN::Array<Game::PhysicsForce>>,
    &Read<QEN::Array<Game::RenderGroup>>,
    &Read<QEN::Array<Game::SpriteSequenceKeyColor>>,
    &Read<QEN::Array<Game::SpriteSequenceKeyOrientation>>,
    &Read<QEN::Array<Game::SpriteSequenceKeyPosition>>,
    &Read<QEN::Array<Game::SpriteSequenceKeyScale>>,
    &ReadHandles<Game::Keybind>,
    &ReadHandles<Game::Object>,
    &ReadHandles<Game::Shape>,
    &ReadHandles<Game::SpriteAsset>,
    &ReadHandles<Game::View>,
    &ReadHeld<Game::Camera>,
    &ReadHandle<Game::Scene>,
    &ReadObject,
    &Seek,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseGameTree();
    if (size > (1 << 20))
        return 0;
    QENFuzz::WalkStreamSteps(data, size, std::size(kSteps), [](size_t kind, Root::StreamMemory& stream, Kept& kept) {
        const size_t before = kept.size();
        kSteps[kind](stream, kept);
        // What a step read is used as the player uses it, before later steps can reach it.
        for (size_t i = before; i < kept.size(); ++i)
            QENFuzz::UseGameObject(kept[i], QENFuzz::StoreAgain::Binary);
    });
    QENFuzz::ForgetGameCaches();
    return 0;
}
