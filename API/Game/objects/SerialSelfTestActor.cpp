// Root.TestSerial's step on Game classes: the getter walks into element 1 of an actor's Layers and reads the sprite
// the layer holds by a weak handle.
#include "API/Game/objects/SerialSelfTestActor.h"

#include "API/Game/objects/Actor.h"
#include "API/Game/sprites/Sprite.h"
#include "API/Root/selftests/SelfTests.h"
#include "API/Root/variant/Variant.h"
#include "Base/CheckPointer.h"
#include "Base/PropertyGetter.h"

#include <any>
#include <memory>

namespace Game {

namespace {

constexpr int32_t kActorLayerStep = 15;

// The objects of the step and the value its serializer left. The layers hold the sprites weakly: these handles
// keep them alive for the walk.
struct GameSerialTest {
    QEN::StrongPtr<Sprite> spriteA;
    QEN::StrongPtr<Sprite> spriteB;
    QEN::StrongPtr<Actor> actor;
    Root::Variant variant;
};

const Root::SelfTestRow<GameSerialTest> kActorLayerRows[] = {
    { [](const GameSerialTest& t) { return t.variant.Get_Pointer() == QEN::StrongPtr<QEN::Abstract>(t.spriteB); },
        "Failed assertion: serial.mVariant.Get_Pointer() == spriteB" },
};

void RunActorLayerStep(GameSerialTest& test)
{
    test.spriteA = Sprite::Func__New();
    test.spriteB = Sprite::Func__New();
    test.actor = Actor::Func__New();
    Actor& actor = *QEN::CheckPointer(test.actor);
    actor.Layers.push_back(ActorLayer(test.spriteA, 5, Root::ColorHDR(1, 1, 1, 1), -1));
    actor.Layers.push_back(ActorLayer(test.spriteB, 3, Root::ColorHDR(1, 1, 1, 1), -1));
    QEN::PropertyGetter serial({ "Layers", "Sprite" }, { 1, -1 });
    actor.Serialize(&serial);
    const auto* held = std::any_cast<Root::Variant>(&serial.mVariant);
    test.variant = held ? *held : Root::Variant();
}

class GameSerialSteps : public Root::SerialSelfTestSteps {
public:
    bool RunStep(int32_t step) override
    {
        if (step != kActorLayerStep)
            return false;
        RunActorLayerStep(m_test);
        Root::CheckSelfTestRows<GameSerialTest>(m_test, kActorLayerRows);
        return true;
    }

private:
    GameSerialTest m_test;
};

std::unique_ptr<Root::SerialSelfTestSteps> MakeGameSerialSteps()
{
    return std::make_unique<GameSerialSteps>();
}

} // namespace

void InstallSerialSelfTestSteps()
{
    Root::SetSerialSelfTestSteps(Root::SerialSelfTestModule::Game, &MakeGameSerialSteps);
}

} // namespace Game
