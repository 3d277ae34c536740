// The parameter streams of the Game module's native callers, which also arrive from the network: each step's kind is
// the next byte of the stream, then the value records, record arrays, handle arrays and held objects the Game
// callers take are read as their generated callers read them. The first byte chooses pointer swizzling.
#include "GameFuzzTree.h"

#include "API/Game/ActorLayer.h"
#include "API/Game/ActorPose.h"
#include "API/Game/Camera.h"
#include "API/Game/ConfigCanvas.h"
#include "API/Game/Input.h"
#include "API/Game/Keybind.h"
#include "API/Game/Location.h"
#include "API/Game/PhysicsForce.h"
#include "API/Game/PhysicsShape.h"
#include "API/Game/RenderGroup.h"
#include "API/Game/Scene.h"
#include "API/Game/Shape.h"
#include "API/Game/View.h"
#include "Base/StreamMemory.h"
#include "Engine/GlueStream.h"

namespace {

template <class T> void Read(Root::Stream& stream)
{
    (void)QEN::Glue::ReadStreamArgument<T>(stream);
}

template <class T> void ReadHeld(Root::Stream& stream, QEN::Array<QEN::StrongPtr<QEN::Abstract>>& kept)
{
    QEN::StrongPtr<T> object = QEN::Glue::StreamValue<T>::Read(stream);
    QENFuzz::UseGameObject(object, QENFuzz::StoreAgain::Binary);
    kept.push_back(object);
}

template <class T> void ReadHandles(Root::Stream& stream, QEN::Array<QEN::StrongPtr<QEN::Abstract>>& kept)
{
    for (const QEN::StrongPtr<T>& object : QEN::Glue::ReadStreamArgument<QEN::Array<QEN::StrongPtr<T>>>(stream))
        kept.push_back(object);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseGameTree();
    if (size == 0 || size > (1 << 20))
        return 0;
    Root::Stream::sInflateLimit = 1 << 24;
    Root::StreamMemory stream(QENFuzz::Text(data + 1, size - 1));
    stream.Set_Flags(data[0] & 1);
    // Objects read earlier stay alive, as a caller holding them would keep them.
    QEN::Array<QEN::StrongPtr<QEN::Abstract>> kept;
    for (int step = 0; step < 64 && stream.Get_Seek() < stream.Get_Size(); ++step) {
        switch (stream.Func_ReadByte() % 24) {
        case 0:
            Read<Game::HologramParameters>(stream);
            break;
        case 1:
            Read<Game::ConfigCanvas>(stream);
            break;
        case 2:
            Read<Game::ActorLayer>(stream);
            break;
        case 3:
            Read<Game::Location>(stream);
            break;
        case 4:
            Read<Game::PhysicsShape>(stream);
            break;
        case 5:
            Read<QEN::Array<Game::ActorLayer>>(stream);
            break;
        case 6:
            Read<QEN::Array<Game::ActorPose>>(stream);
            break;
        case 7:
            Read<QEN::Array<Game::ConfigCanvas>>(stream);
            break;
        case 8:
            Read<QEN::Array<Game::Input>>(stream);
            break;
        case 9:
            Read<QEN::Array<Game::PhysicsForce>>(stream);
            break;
        case 10:
            Read<QEN::Array<Game::RenderGroup>>(stream);
            break;
        case 11:
            Read<QEN::Array<Game::SpriteSequenceKeyColor>>(stream);
            break;
        case 12:
            Read<QEN::Array<Game::SpriteSequenceKeyOrientation>>(stream);
            break;
        case 13:
            Read<QEN::Array<Game::SpriteSequenceKeyPosition>>(stream);
            break;
        case 14:
            Read<QEN::Array<Game::SpriteSequenceKeyScale>>(stream);
            break;
        case 15:
            ReadHandles<Game::Keybind>(stream, kept);
            break;
        case 16:
            ReadHandles<Game::Object>(stream, kept);
            break;
        case 17:
            ReadHandles<Game::Shape>(stream, kept);
            break;
        case 18:
            ReadHandles<Game::SpriteAsset>(stream, kept);
            break;
        case 19:
            ReadHandles<Game::View>(stream, kept);
            break;
        case 20:
            ReadHeld<Game::Camera>(stream, kept);
            break;
        case 21: {
            QEN::StrongPtr<Game::Scene> scene = QEN::Glue::ReadStreamArgument<QEN::StrongPtr<Game::Scene>>(stream);
            QENFuzz::UseGameObject(scene, QENFuzz::StoreAgain::Binary);
            kept.push_back(scene);
            break;
        }
        case 22:
            kept.push_back(stream.Func_ReadObject());
            break;
        case 23:
            stream.Set_Seek(stream.Func_ReadInt());
            break;
        }
    }
    for (const QEN::StrongPtr<QEN::Abstract>& object : kept)
        QENFuzz::UseGameObject(object, QENFuzz::StoreAgain::Binary);
    QENFuzz::ForgetGameCaches();
    return 0;
}
