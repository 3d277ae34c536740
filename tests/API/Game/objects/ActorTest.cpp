// Game::Actor without drawing: the pose calls with their speed, duration, limit and counter rules, the pause of a
// script while a layer's sprite loads, the layers' bounding box, copies, the stored form and Root.TestSerial's step.
#include "ActorFixture.h"

#include "API/Root/project/Project.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/script/CCallback.h"
#include "API/Root/script/InstanceModel.h"
#include "API/Root/script/Script.h"
#include "API/Root/script/WaitCallback.h"
#include "API/Root/selftests/SelfTests.h"
#include "API/Root/selftests/SelfTestsInternal.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/LogCapture.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "Engine/Lua/ScriptContext.h"

#include <climits>
#include <cmath>

namespace {

using namespace GameTest;
using Level = Root::Enum_LogLevel;
using Game::ActorPose;

class ActorModel : public ActorFixture {
protected:
    // A script context for the calls that scripts make, as the engine has while a script runs.
    void EnterScript()
    {
        m_context = std::make_unique<QEN::ScriptContext>(QEN::ScriptContext::Create(m_engine.get()));
        m_engine->mContext = m_context.get();
    }
    void TearDown() override
    {
        if (m_engine)
            m_engine->mContext = nullptr;
        m_context.reset();
        ActorFixture::TearDown();
    }

    // The sprite "Hero": one tile of box (0, 0, 0, 1, 2, 3) with a "walk" pose of that duration.
    static QEN::StrongPtr<Game::Sprite> HeroSprite(const QEN::StrongPtr<Game::SpriteData>& data, float walkDuration)
    {
        QEN::StrongPtr<Game::SpriteTile> tile = AddTile(data);
        tile->BoundingBox = Root::Box(0, 0, 0, 1, 2, 3);
        AddSequence(AddPose(tile, "walk"), 0)->Parent.lock()->SequenceDuration = walkDuration;
        QEN::StrongPtr<Game::Sprite> sprite = MakeSprite(data);
        sprite->Name = "Hero";
        return sprite;
    }

    std::unique_ptr<QEN::ScriptContext> m_context;
};

} // namespace

TEST_F(ActorModel, PlayPoseWorksOutSpeedAndCycleLength)
{
    EnterScript();
    QEN::StrongPtr<Game::SpriteData> data = Data();
    QEN::StrongPtr<Game::SpriteTile> tile = AddTile(data);
    AddSequence(AddPose(tile, "run"), 0)->Parent.lock()->SequenceDuration = 1.0f;
    QEN::StrongPtr<Game::Sprite> sprite = MakeSprite(data);
    struct Case {
        const char* name;
        float speed, playTime;
        int32_t limit;
        float storedSpeed, duration;
    };
    const Case cases[] = {
        // Play time 0: the speed as given; a limit asks the sprite for the cycle length.
        { "run", 1.0f, 0.0f, 0, 1.0f, 0.0f },
        { "run", 1.0f, 0.0f, 1, 1.0f, 1.0f },
        { "run", -2.0f, 0.0f, -1, -2.0f, 1.0f },
        // Speed 0 with a play time: one cycle takes the play time.
        { "run", 0.0f, 2.0f, 0, 0.5f, 1.0f },
        { "run", 0.0f, 4.0f, 3, 0.25f, 1.0f },
        // Speed and play time: the play time is the cycle length when a limit is set.
        { "run", 2.0f, 0.5f, 3, 2.0f, 0.5f },
        { "run", 2.0f, 0.5f, 0, 2.0f, 0.0f },
        // A name no sprite pose carries: duration 0 (and speed 0 / play time for speed 0).
        { "fly", 1.0f, 0.0f, 2, 1.0f, 0.0f },
        { "fly", 0.0f, 2.0f, 0, 0.0f, 0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.name) + " " + std::to_string(c.speed) + " " + std::to_string(c.playTime) + " "
            + std::to_string(c.limit));
        QEN::StrongPtr<Game::Actor> actor = MakeActor({ Layer(sprite, 0) });
        actor->Func_PlayPose(c.name, c.speed, c.playTime, c.limit, 0.25f, 0.75f);
        ASSERT_EQ(actor->Poses.size(), 1u);
        const ActorPose& pose = actor->Poses[0];
        EXPECT_EQ(pose.Name, c.name);
        EXPECT_FLOAT_EQ(pose.Speed, c.storedSpeed);
        EXPECT_FLOAT_EQ(pose.Duration, c.duration);
        EXPECT_EQ(pose.Limit, c.limit);
        EXPECT_EQ(pose.Time, 0.25f);
        EXPECT_EQ(pose.EndTime, 0.75f);
        EXPECT_EQ(pose.Counter, 0);
    }
    EXPECT_FALSE(m_context->mPause);
}

TEST_F(ActorModel, PlayPoseUpdatesTheNewestEntryOfTheNameAndDropsOlderOnes)
{
    EnterScript();
    struct Case {
        const char* name;
        std::vector<String> before;
        std::vector<String> after;
        size_t updated; // index in after
    };
    const Case cases[] = {
        { "new name appended", { "idle" }, { "idle", "walk" }, 1 },
        { "one entry restarts", { "walk", "idle" }, { "walk", "idle" }, 0 },
        { "two entries: the newer stays", { "idle", "walk", "idle" }, { "walk", "idle" }, 1 },
        { "three entries: both older go", { "idle", "jump", "idle", "idle", "walk" }, { "jump", "idle", "walk" }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::StrongPtr<Game::Actor> actor = Game::Actor::Func__New();
        for (size_t i = 0; i < c.before.size(); ++i) {
            ActorPose pose(c.before[i], 3.0f, 9.0f, 4, 1.0f, 2.0f);
            pose.Counter = int32_t(i) + 7;
            actor->Poses.push_back(pose);
        }
        const String name = c.after[c.updated];
        // The counter of the entry that is updated: the newest of its name.
        int32_t counter = 0;
        for (size_t i = 0; i < c.before.size(); ++i)
            if (c.before[i] == name)
                counter = int32_t(i) + 7;
        actor->Func_PlayPose(name, 1.5f, 0.0f, 0, 0.5f, 0.0f);
        std::vector<String> names;
        for (const ActorPose& pose : actor->Poses)
            names.push_back(pose.Name);
        EXPECT_EQ(names, c.after);
        const ActorPose& updated = actor->Poses[c.updated];
        EXPECT_EQ(updated.Speed, 1.5f);
        EXPECT_EQ(updated.Time, 0.5f);
        EXPECT_EQ(updated.Limit, 0);
        EXPECT_EQ(updated.Duration, 0.0f);
        EXPECT_EQ(updated.Counter, counter);
    }
}

TEST_F(ActorModel, StopPoseRemovesEveryEntryOfTheName)
{
    QEN::StrongPtr<Game::Actor> actor = Game::Actor::Func__New();
    for (const char* name : { "walk", "idle", "walk", "jump" })
        actor->Poses.push_back(ActorPose(name));
    actor->Func_StopPose("run");
    EXPECT_EQ(actor->Poses.size(), 4u);
    actor->Func_StopPose("walk");
    ASSERT_EQ(actor->Poses.size(), 2u);
    EXPECT_EQ(actor->Poses[0].Name, "idle");
    EXPECT_EQ(actor->Poses[1].Name, "jump");
}

// Pose timing against a second formula: the tick at which each pose ends, found by stepping the time in double
// precision and testing the rules as they read.
TEST_F(ActorModel, TheTickAdvancesPosesAndEndsThemByLimitAndEndTime)
{
    Root::SystemInfo::TickInterval = 0.25;
    struct Case {
        const char* name;
        float speed;
        int32_t limit;
        float endTime, duration;
        int endTick; // 0: still playing after 40 ticks
    };
    const Case cases[] = {
        { "jump: one cycle of 1 s", 1.0f, 1, 0.0f, 1.0f, 4 },
        { "hit: speed 2, cycles of 0.5 s, three of them", 2.0f, 3, 0.0f, 0.5f, 3 },
        { "two cycles, then half a cycle more", 1.0f, 2, 0.5f, 1.0f, 10 },
        { "no limit: ends half-way into the first cycle", 1.0f, 0, 0.5f, 1.0f, 2 },
        { "no limit, no duration: ends at the end time", 1.0f, 0, 0.75f, 0.0f, 3 },
        { "plays until stopped", 1.0f, 0, 0.0f, 1.0f, 0 },
        { "plays until stopped without a duration", 1.0f, 0, 0.0f, 0.0f, 0 },
        { "a negative limit never ends", 1.0f, -1, 0.0f, 1.0f, 0 },
        { "a limit without a duration never ends", 1.0f, 2, 0.0f, 0.0f, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::StrongPtr<Game::Actor> actor = Game::Actor::Func__New();
        actor->Poses.push_back(ActorPose(c.name, c.speed, 0.0f, c.limit, c.endTime, c.duration));
        actor->Poses.push_back(ActorPose("forever", 1.0f, 0.0f, 0, 0.0f, 0.0f));
        double time = 0;
        int ended = 0;
        for (int tick = 1; tick <= 40 && !ended; ++tick) {
            actor->Func_Tick();
            time = double(float(double(c.speed) * 0.25 + time));
            const float quotient = float(time) / c.duration;
            const int32_t counter = std::isfinite(quotient) ? int32_t(std::floor(double(quotient))) : INT32_MIN;
            const bool gone = ((c.endTime != 0 && c.limit == 0) || (c.limit > 0 && counter >= c.limit))
                && (c.endTime == 0 || float(time) - float(counter) * c.duration >= c.endTime);
            ASSERT_EQ(actor->Poses.size(), gone ? 1u : 2u) << "tick " << tick;
            if (gone) {
                ended = tick;
                break;
            }
            EXPECT_EQ(actor->Poses[0].Time, float(time));
            EXPECT_EQ(actor->Poses[0].Counter, counter);
        }
        EXPECT_EQ(ended, c.endTick);
        // The other pose was ticked every time and its successor kept its place.
        EXPECT_EQ(actor->Poses.back().Name, "forever");
        EXPECT_EQ(actor->Poses.back().Counter, INT32_MIN);
    }
}

TEST_F(ActorModel, FrozenActorsKeepTheirPoseTimes)
{
    Root::SystemInfo::TickInterval = 0.25;
    QEN::StrongPtr<Game::Scene> scene = MakeScene("s", nullptr);
    QEN::StrongPtr<Game::Actor> actor = Game::Actor::Func__New();
    scene->Func__Add_Children(actor);
    actor->Poses.push_back(ActorPose("walk", 1.0f, 0.0f, 0, 0.0f, 1.0f));
    scene->Frozen = true;
    actor->Func_Tick();
    EXPECT_EQ(actor->Poses[0].Time, 0.0f);
    scene->Frozen = false;
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Server;
    actor->Func_Tick();
    EXPECT_EQ(actor->Poses[0].Time, 0.0f);
    Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
    actor->Func_Tick();
    EXPECT_EQ(actor->Poses[0].Time, 0.25f);
    // The Object part ticked every time.
    EXPECT_FLOAT_EQ(actor->Time, 0.75f);
}

namespace {

QEN::WeakPtr<Game::Scene> g_dropper;
int g_dropped = 0;
// A Ticked handler that takes every child out of the scene, the only owner of the actor ticking.
void DropSceneChildren(QEN::StrongPtr<Root::Instance>, QEN::StrongPtr<QEN::Abstract>)
{
    ++g_dropped;
    if (QEN::StrongPtr<Game::Scene> scene = g_dropper.lock())
        scene->Children.clear();
}

} // namespace

TEST_F(ActorModel, AnActorDroppedByItsTickedHandlerFinishesItsTickAndThenGoes)
{
    Root::SystemInfo::TickInterval = 0.25;
    QEN::StrongPtr<Game::Scene> scene = MakeScene("s", nullptr);
    g_dropper = scene;
    g_dropped = 0;
    QEN::WeakPtr<Game::Actor> watched;
    {
        QEN::StrongPtr<Game::Actor> actor = Game::Actor::Func__New();
        actor->Poses.push_back(ActorPose("walk", 1.0f, 0.0f, 0, 0.0f, 1.0f));
        actor->WritableEventHolder(Game::Object::kEventTicked)
            = Root::Script::Func__New(int32_t(Root::Enum_ScriptLanguage::E_Internal),
                reinterpret_cast<Root::Script::InternalFunction>(&DropSceneChildren), "");
        scene->Func__Add_Children(actor);
        watched = actor;
    }
    // A second actor without a handler ticks beside it; the first one's handler takes it out too.
    QEN::StrongPtr<Game::Actor> plain = Game::Actor::Func__New();
    plain->Poses.push_back(ActorPose("walk", 1.0f, 0.0f, 0, 0.0f, 1.0f));
    scene->Func__Add_Children(plain);
    ASSERT_TRUE(watched.lock());
    scene->Func_Tick();
    EXPECT_EQ(g_dropped, 1);
    EXPECT_FALSE(watched.lock()) << "gone once its tick ended";
    EXPECT_TRUE(scene->Children.empty());
    EXPECT_EQ(plain->Poses[0].Time, 0.0f) << "not ticked after it left the scene";
    plain->Func_Tick();
    EXPECT_EQ(plain->Poses[0].Time, 0.25f);
    g_dropper.reset();
}

TEST_F(ActorModel, PoseDurationComesFromThePlayingEntryElseTheLongestSpritePose)
{
    EnterScript();
    QEN::StrongPtr<Game::SpriteData> data = Data();
    QEN::StrongPtr<Game::SpriteTile> first = AddTile(data);
    QEN::StrongPtr<Game::SpriteTile> second = AddTile(data);
    AddSequence(AddPose(first, "walk"), 0);
    first->Poses.back()->SequenceDuration = 1.5f;
    // A pose with neither sequences nor shapes does not count.
    AddPose(first, "walk")->SequenceDuration = 9.0f;
    AddSequence(AddPose(second, "walk"), 0);
    second->Poses.back()->SequenceDuration = 2.0f;
    // A negative sequence duration means the longest key time.
    QEN::StrongPtr<Game::SpriteSequence> keyed = AddSequence(AddPose(second, "jump"), 0);
    keyed->Parent.lock()->SequenceDuration = -1.0f;
    keyed->Tracks[0]->KeysPosition.push_back(Game::SpriteSequenceKeyPosition(3.25f, Root::Vector3(1, 0, 0)));
    QEN::StrongPtr<Game::Sprite> sprite = MakeSprite(data);
    QEN::StrongPtr<Game::Sprite> gone = MakeSprite(Data());
    struct Case {
        const char* name;
        std::vector<Game::ActorLayer> layers;
        std::vector<ActorPose> poses;
        float duration;
    };
    const Case cases[] = {
        { "walk", { Layer(sprite, 0) }, {}, 1.5f },
        { "walk", { Layer(sprite, 0), Layer(sprite, 1) }, {}, 2.0f },
        { "jump", { Layer(sprite, 1) }, {}, 3.25f },
        { "walk", { Layer(sprite, 5), Layer(sprite, -1) }, {}, 0.0f },
        { "run", { Layer(sprite, 0) }, {}, 0.0f },
        // The oldest playing entry with a duration answers without a sprite.
        { "walk", {},
            { ActorPose("walk", 1, 0, 0, 0, 0.0f), ActorPose("walk", 1, 0, 0, 0, 2.5f),
                ActorPose("walk", 1, 0, 0, 0, 4.0f) },
            2.5f },
        { "walk", { Layer(sprite, 0) }, { ActorPose("walk", 1, 0, 0, 0, 0.0f) }, 1.5f },
        { "walk", { Layer(gone, 0), Layer(sprite, 0) }, {}, 1.5f },
    };
    gone.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.name) + " " + std::to_string(c.layers.size()) + " " + std::to_string(c.poses.size()));
        QEN::StrongPtr<Game::Actor> actor = MakeActor(c.layers);
        actor->Poses.assign(c.poses.begin(), c.poses.end());
        EXPECT_FLOAT_EQ(actor->Func_GetPoseDuration(c.name), c.duration);
    }
    EXPECT_FALSE(m_context->mPause);
}

TEST_F(ActorModel, ASpriteStillLoadingAnswersZeroAndPausesTheCall)
{
    EnterScript();
    QEN::StrongPtr<Game::SpriteData> data = Data();
    AddSequence(AddPose(AddTile(data), "walk"), 0)->Parent.lock()->SequenceDuration = 2.0f;
    QEN::StrongPtr<Game::Sprite> sprite = MakeSprite(data);
    QEN::StrongPtr<Root::RFMemoryFiles> loading = Root::RFMemoryFiles::Func__New();
    loading->Status = Root::Enum_ResourceFormatStatus::E_Pending;
    sprite->AddFormat(loading);
    QEN::StrongPtr<Game::Actor> actor = MakeActor({ Layer(sprite, 0) });
    EXPECT_EQ(actor->Func_GetPoseDuration("walk"), 0.0f);
    EXPECT_TRUE(m_context->mPause);
    // PlayPose asks for the duration (a limit), finds the pause and stores nothing.
    m_context->mPause = false;
    actor->Func_PlayPose("walk", 1.0f, 0.0f, 1);
    EXPECT_TRUE(m_context->mPause);
    EXPECT_TRUE(actor->Poses.empty());
    // Without a limit nothing is asked, but a pause already set still stores nothing.
    actor->Func_PlayPose("walk");
    EXPECT_TRUE(actor->Poses.empty());
    loading->Status = Root::Enum_ResourceFormatStatus::E_Success;
    m_context->mPause = false;
    actor->Func_PlayPose("walk", 1.0f, 0.0f, 1);
    EXPECT_FALSE(m_context->mPause);
    ASSERT_EQ(actor->Poses.size(), 1u);
    EXPECT_EQ(actor->Poses[0].Duration, 2.0f);
}

// A project is read before all its resources are: a layer that names a sprite read later holds a placeholder, and so
// does the clone a running scene is made of. The actor finds the sprite when it needs the layer's tile; until then
// the layer counts for nothing and stops nothing.
TEST_F(ActorModel, ALayersSpriteNamedBeforeItIsReadIsFoundWhenTheActorNeedsIt)
{
    EnterScript();
    UseProject({});
    QEN::StrongPtr<Game::SpriteData> data = Data();
    QEN::StrongPtr<Game::Sprite> sprite = HeroSprite(data, 0.6f);
    QEN::StrongPtr<Game::Actor> read = Game::Actor::Func__New();
    Root::SystemInfo::Set_AppProject(nullptr);
    {
        QEN::LogCapture log;
        QEN::SerialXMLRead reader;
        reader.SetDomain(m_project);
        reader.Parse("<Game.Actor><Layers Sprite=\"Hero\"/></Game.Actor>");
        read->Serialize(&reader);
        EXPECT_EQ(log.Count(), 0u) << log.Text();
    }
    Root::SystemInfo::Set_AppProject(m_project);
    ASSERT_EQ(read->Layers.size(), 1u);
    ASSERT_TRUE(read->Layers[0].Sprite.lock() && read->Layers[0].Sprite.lock()->Is_Placeholder());
    QEN::StrongPtr<Game::Actor> clone = QEN::StaticCast<Game::Actor>(read->AbstractClone());
    {
        QEN::LogCapture log;
        EXPECT_EQ(clone->Get_BoundingBox(), Root::Box());
        EXPECT_EQ(clone->Func_GetPoseDuration("walk"), 0.0f);
        EXPECT_FALSE(m_context->mPause);
        EXPECT_TRUE(log.Contains(Level::E_Warning, "Missing domain for unresolved resource: Hero")) << log.Text();
    }
    m_project->Resources.push_back(sprite);
    QEN::LogCapture log;
    EXPECT_FLOAT_EQ(clone->Func_GetPoseDuration("walk"), 0.6f);
    EXPECT_EQ(clone->Layers[0].Sprite.lock(), sprite);
    EXPECT_EQ(clone->Get_BoundingBox(), Root::Box(0, 0, 0, 1, 2, 3));
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST(ActorModelDeathTest, PoseCallsOutsideAScriptStop)
{
    EXPECT_EXIT(
        {
            QEN::gEngine = nullptr;
            Game::Actor::Func__New()->Func_PlayPose("walk");
            std::exit(0);
        },
        testing::ExitedWithCode(1), "Fatal\\] Failed assertion: gEngine");
    EXPECT_EXIT(
        {
            QEN::Engine engine;
            QEN::gEngine = &engine;
            Game::Actor::Func__New()->Func_PlayPose("walk");
            std::exit(0);
        },
        testing::ExitedWithCode(1), "Fatal\\] Failed assertion: gEngine->mContext");
}

TEST_F(ActorModel, TheBoundingBoxJoinsTheLayersTilesOnceAndKeepsIt)
{
    QEN::StrongPtr<Game::SpriteData> data = Data();
    QEN::StrongPtr<Game::SpriteTile> plain = AddTile(data);
    plain->BoundingBox = Root::Box(0, 0, 0, 1, 2, 3);
    QEN::StrongPtr<Game::SpriteTile> far = AddTile(data);
    far->BoundingBox = Root::Box(4, -1, 0, 1, 1, 1);
    QEN::StrongPtr<Game::SpriteTile> turning = AddTile(data);
    turning->BoundingBox = Root::Box(1, 2, 3, 2, 4, 6);
    turning->DirectionRotateGraphic = 4;
    QEN::StrongPtr<Game::SpriteTile> broken = AddTile(data);
    broken->BoundingBox = Root::Box(0, 0, 0, -1, -1, -1);
    QEN::StrongPtr<Game::Sprite> sprite = MakeSprite(data);
    // The turning tile's cube: the box scaled by the square root of 2 about its centre (2, 4, 6), half sizes
    // (1, 2, 3) becoming (1.41, 2.83, 4.24); the largest bound is 6 + 4.24.
    const float m = 6.0f + 3.0f * std::sqrt(2.0f);
    struct Case {
        const char* name;
        std::vector<Game::ActorLayer> layers;
        Root::Box box;
    };
    const Case cases[] = {
        { "no layers", {}, Root::Box() },
        { "one tile", { Layer(sprite, 0) }, Root::Box(0, 0, 0, 1, 2, 3) },
        { "union", { Layer(sprite, 0), Layer(sprite, 1) }, Root::Box(0, -1, 0, 5, 3, 3) },
        { "out of range skipped", { Layer(sprite, 9), Layer(sprite, 1) }, Root::Box(4, -1, 0, 1, 1, 1) },
        { "turning graphic", { Layer(sprite, 2) }, Root::Box(-m, -m, -m, 2 * m, 2 * m, 2 * m) },
        { "a tile without its box empties it", { Layer(sprite, 0), Layer(sprite, 3), Layer(sprite, 1) }, Root::Box() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::StrongPtr<Game::Actor> actor = MakeActor(c.layers);
        const Root::Box box = actor->Get_BoundingBox();
        EXPECT_FLOAT_EQ(box.X, c.box.X);
        EXPECT_FLOAT_EQ(box.Y, c.box.Y);
        EXPECT_FLOAT_EQ(box.Z, c.box.Z);
        EXPECT_FLOAT_EQ(box.Width, c.box.Width);
        EXPECT_FLOAT_EQ(box.Height, c.box.Height);
        EXPECT_FLOAT_EQ(box.Depth, c.box.Depth);
    }
    // The box stays while the layers change, until an empty box is stored.
    QEN::StrongPtr<Game::Actor> actor = MakeActor({ Layer(sprite, 0) });
    EXPECT_EQ(actor->Get_BoundingBox(), Root::Box(0, 0, 0, 1, 2, 3));
    actor->Layers = { Layer(sprite, 1) };
    EXPECT_EQ(actor->Get_BoundingBox(), Root::Box(0, 0, 0, 1, 2, 3));
    actor->Set_BoundingBox(Root::Box());
    EXPECT_EQ(actor->Get_BoundingBox(), Root::Box(4, -1, 0, 1, 1, 1));
}

TEST_F(ActorModel, ALayerOnAPlaceholderSpriteShowsTheSpriteItStandsFor)
{
    // A scene read with its project names its sprites before the project holds them: the layers keep placeholders,
    // which stand for the sprite of that name once the project has it, and for nothing while it does not.
    EnterScript();
    QEN::StrongPtr<Game::SpriteData> data = Data();
    QEN::StrongPtr<Game::Sprite> sprite = HeroSprite(data, 1.5f);
    QEN::StrongPtr<Root::Project> project = Root::Project::Func__New();
    auto placeholderFor = [&](const char* name) {
        QEN::StrongPtr<Game::Sprite> placeholder = Game::Sprite::Func__New();
        placeholder->Name = name;
        placeholder->UnresolvedDomain = project;
        return placeholder;
    };
    project->Resources.push_back(sprite);
    struct Case {
        const char* name;
        QEN::StrongPtr<Game::Sprite> sprite;
        Root::Box box;
        float duration;
        bool data;
    };
    const Case cases[] = {
        { "the sprite itself", sprite, Root::Box(0, 0, 0, 1, 2, 3), 1.5f, true },
        { "a placeholder the project resolves", placeholderFor("Hero"), Root::Box(0, 0, 0, 1, 2, 3), 1.5f, true },
        { "a placeholder still missing", placeholderFor("Villain"), Root::Box(), 0.0f, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::StrongPtr<Game::Actor> actor = MakeActor({ Layer(c.sprite, 0) });
        EXPECT_EQ(actor->Get_BoundingBox(), c.box);
        EXPECT_FLOAT_EQ(actor->Func_GetPoseDuration("walk"), c.duration);
        EXPECT_EQ(c.sprite->Data(), c.data ? data : nullptr);
        // The placeholder itself stays empty: nothing was loaded into it.
        EXPECT_FALSE(c.sprite != sprite && c.sprite->Get_Object());
    }
    EXPECT_FALSE(m_context->mPause);
    project->Resources.clear();
    Root::SystemInfo::UnresolvedResources = Root::MapStringPointer();
}

TEST_F(ActorModel, CopiesEqualityAndStoredForm)
{
    QEN::StrongPtr<Game::Config> config = UseProject({});
    QEN::StrongPtr<Game::Sprite> sprite = MakeSprite(Data());
    sprite->Name = "Hero";
    m_project->Resources.push_back(sprite);
    QEN::StrongPtr<Game::Actor> actor
        = MakeActor({ Layer(sprite, 2), Game::ActorLayer(sprite, 0, Root::ColorHDR(0.5f, 1, 1, 1), 3) });
    actor->TintColor = Root::ColorHDR(1, 0, 0, 1);
    actor->TintSpecular = Root::ColorHDR(0, 0, 1, 1);
    actor->Poses = { ActorPose("walk", 2.0f, 0.5f, 3, 0.25f, 1.0f) };
    actor->Poses[0].Counter = 4;
    actor->Name = "Bob";

    QEN::StrongPtr<Game::Actor> clone = QEN::StaticCast<Game::Actor>(actor->AbstractClone());
    EXPECT_EQ(Root::NodeOf(clone->GetType(false)).Ptr(), QEN::gAPI->Find("Game.Actor").Ptr());
    EXPECT_TRUE(*clone == *actor);
    clone->Layers[1].Attachment = 4;
    EXPECT_FALSE(*clone == *actor);
    clone->Overwrite(actor);
    EXPECT_TRUE(*clone == *actor);

    QEN::SerialXMLWrite writer;
    actor->Serialize(&writer);
    String text;
    writer.Print(text);
    for (const char* present : { "TintColor", "TintSpecular", "<Layers", "Sprite=", "Tile=\"2\"", "Attachment=\"3\"",
             "<Poses", "Name=\"walk\"", "Counter=\"4\"", "EndTime=" })
        EXPECT_NE(text.find(present), String::npos) << present << "\n" << text;
    QEN::StrongPtr<Game::Actor> read = Game::Actor::Func__New();
    QEN::SerialXMLRead reader;
    reader.SetDomain(m_project);
    reader.Parse(text);
    read->Serialize(&reader);
    EXPECT_TRUE(*read == *actor) << text;
    EXPECT_EQ(read->Layers[0].Sprite.lock().Ptr(), sprite.Ptr());
    EXPECT_EQ(read->Name, "Bob");
    m_project->Resources.clear();
    (void)config;
}

// Root.TestSerial's step 15 as the player runs it: the registration installed it, and the whole test passes.
TEST_F(ActorModel, TheSerialSelfTestWalksIntoALayersSprite)
{
    std::unique_ptr<Root::SerialSelfTestSteps> steps
        = Root::detail::MakeModuleSerialSteps(Root::SerialSelfTestModule::Game);
    ASSERT_TRUE(steps);
    QEN::LogCapture log;
    for (int32_t step = 1; step <= 18; ++step)
        EXPECT_EQ(steps->RunStep(step), step == 15) << step;
    QEN::StrongPtr<Root::APINode> node = QEN::gAPI->Find("Root.TestSerial");
    ASSERT_TRUE(node && node->ScripterCaller);
    Root::StreamMemory parameters;
    node->Func_Call(parameters, nullptr);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}
