// The listener: the module tick hands the position and the turned forward direction to the library, with a fixed up
// vector, read back through the library's own listener.
#include "AudioTestSupport.h"

#include "API/Root/system/SystemInfo.h"

#include <SFML/Audio/Listener.hpp>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cmath>

using namespace AudioTest;

using AudioListener = AudioApi;

namespace {

void ExpectVector(const sf::Vector3f& actual, const glm::vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5);
    EXPECT_NEAR(actual.y, expected.y, 1e-5);
    EXPECT_NEAR(actual.z, expected.z, 1e-5);
}

} // namespace

TEST_F(AudioListener, TurnsTheForwardDirectionByTheOrientationAndKeepsUpFixed)
{
    const float half = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Root::Vector4 orientation;
    } cases[] = {
        { "start value", Root::Vector4(0, 0, 0, 1) },
        { "quarter turn about Z", Root::Vector4(0, 0, half, half) },
        { "quarter turn about Y", Root::Vector4(0, half, 0, half) },
        { "half turn about Z", Root::Vector4(0, 0, 1, 0) },
        { "a third about the diagonal", Root::Vector4(0.5f, 0.5f, 0.5f, 0.5f) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Audio::ListenerOrientation = c.orientation;
        Audio::ListenerPosition = Root::Vector3(1, -2, 3);
        Audio::Func_Tick();
        // The oracle: GLM's rotation of the forward axis by the same quaternion.
        const glm::quat q(c.orientation.W, c.orientation.X, c.orientation.Y, c.orientation.Z);
        ExpectVector(sf::Listener::getDirection(), q * glm::vec3(1, 0, 0));
        ExpectVector(sf::Listener::getUpVector(), glm::vec3(0, 0, -1));
        ExpectVector(sf::Listener::getPosition(), glm::vec3(1, -2, 3));
    }
}

TEST_F(AudioListener, MovesOnlyWhenTheTickRuns)
{
    Audio::Func_Tick();
    ExpectVector(sf::Listener::getPosition(), glm::vec3(0, 0, 0));
    ExpectVector(sf::Listener::getDirection(), glm::vec3(1, 0, 0));
    Audio::ListenerPosition.Y = 7;
    ExpectVector(sf::Listener::getPosition(), glm::vec3(0, 0, 0));
    // The registration put the module tick in the tick list once; calling it applies the values.
    int ticks = 0;
    for (Root::Callback& callback : Root::SystemInfo::GetTicks()) {
        if (callback.DebugFunctionPath == "Audio.Tick") {
            ++ticks;
            EXPECT_EQ(callback.TickCallInterval, 0.0f);
            callback.Func_CallVoid();
        }
    }
    EXPECT_EQ(ticks, 1);
    ExpectVector(sf::Listener::getPosition(), glm::vec3(0, 7, 0));
    // The callback handed to scripts runs the same tick.
    Audio::ListenerPosition.Z = 2;
    Root::Callback tick = Audio::Func__Callback_Tick();
    tick.Func_CallVoid();
    ExpectVector(sf::Listener::getPosition(), glm::vec3(0, 7, 2));
}
