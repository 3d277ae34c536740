// Model drawing without a display: the repeat rule and key sampling tables, the compute pass with its bone matrices
// and priming, and the particle-model steps against a fake effect library and fake game hosts.
#include "API/OpenGL/ParticleEffectsHost.h"
#include "API/OpenGL/RFModel.h"
#include "API/OpenGL/RenderContext.h"
#include "API/OpenGL/Renderer.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "OpenGLTestTree.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <utility>
#include <vector>

using OpenGL::ModelNodeAnimationKeyVector3;
using OpenGL::ModelNodeAnimationKeyVector4;
using Root::Vector3;
using Root::Vector4;
using Phase = OpenGL::Renderer::Enum_RenderPhase;

namespace {

// ---- Repeat rule and sampling ----

TEST(ModelDrawRules, TheRepeatRuleFoldsTheTimeIntoTheAnimation)
{
    // Method 0 loops, 1 holds at the end and 2 swings back: time 3 in a clip of 2 is one past the
    // end, so it reads 4 - 3 = 1, and 5.5 is 1.5 into the second swing. A looped -5 keeps its sign
    // and gives -1. A duration of zero or less, or an unknown method such as 7, returns the time
    // unchanged.
    struct Case {
        int32_t method;
        double time;
        double duration;
        double expected;
    } cases[] = {
        { 0, 5, 2, 1 },
        { 0, -5, 2, -1 },
        { 0, 4, 2, 0 },
        { 1, 5, 2, 2 },
        { 1, 1.5, 2, 1.5 },
        { 2, 3, 2, 1 },
        { 2, 1, 2, 1 },
        { 2, 4, 2, 0 },
        { 2, 5.5, 2, 1.5 },
        { 0, 5, 0, 5 },
        { 2, 5, -1, 5 },
        { 7, 5, 2, 5 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(OpenGL::ApplyRepeatingMethod(c.method, c.time, c.duration), c.expected)
            << c.method << " " << c.time << " " << c.duration;
}

// The looped and oscillating times are fmod's to the bit, against the library's own for times of every size, near
// whole cycles and at quotients too large for a double to count.
TEST(ModelDrawRules, TheRepeatRuleFoldsTheTimeAsTheLibraryRemainderDoes)
{
    // The neighbours of 4.0 fall on either side of a whole cycle, where a rounded quotient would
    // pick the wrong one. The quotient of 1e300 and 1e-10 would be 1e310, beyond any double.
    // Infinity and NaN have NaN as their remainder.
    std::vector<std::pair<double, double>> pairs = {
        { 4.0, 2.0 },
        { std::nextafter(4.0, 0.0), 2.0 },
        { std::nextafter(4.0, 8.0), 2.0 },
        { 0.3, 0.1 },
        { 1e15, 0.1 },
        { 1e300, 1e-10 },
        { 1e-300, 4.9406564584124654e-324 },
        { 5.0, 1e308 },
        { 1e308, 1e308 },
        { std::numeric_limits<double>::infinity(), 2.0 },
        { std::nan(""), 2.0 },
        { -7.25, 2.0 },
        { 100.0, 1.0 / 3.0 },
    };
    // The fixed seed repeats the same pairs on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 2000; ++i) {
        // The added 0.5 keeps the duration above zero; the exponent runs from -20 to 19, for clips
        // from about a millionth to several hundred thousand.
        const double duration = std::ldexp(unit(random) + 0.5, int(random() % 40) - 20);
        // Up to nearly 2^59 cycles, past 2^53, from where a double can no longer hold every whole
        // number.
        const double cycles = std::ldexp(unit(random), int(random() % 60));
        // Every fourth time lies on or next to a whole number of cycles.
        double time = cycles * duration;
        // The steps take turns: i = 0 and 8 go just below the whole cycle, i = 4 and 12 just above
        // it.
        if (i % 4 == 0)
            time = std::nextafter(std::floor(cycles) * duration, i % 8 == 0 ? 0.0 : 1e300);
        pairs.emplace_back(time, duration);
    }
    // Comparing bits tells -0.0 from 0.0, which == does not. NaN has many bit patterns, so it is
    // tested with isnan instead.
    auto bits = [](double value) { return std::bit_cast<uint64_t>(value); };
    for (const auto& [time, duration] : pairs) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << time << " " << duration);
        const double loop = OpenGL::ApplyRepeatingMethod(0, time, duration);
        // A time already inside the clip must come back untouched. NaN fails both comparisons and
        // so goes on to fmod.
        const bool inside = time >= 0.0 && time < duration;
        const double expected = inside ? time : std::fmod(time, duration);
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(loop));
        else
            EXPECT_EQ(bits(loop), bits(expected));
        const double swing = OpenGL::ApplyRepeatingMethod(2, time, duration);
        const double folded = std::fmod(time, 2.0 * duration);
        // The swing has a period of two durations. For -7.25 and 2, fmod by 4 leaves -3.25, which
        // is below the duration and stays as it is: negative times are not mirrored.
        const double back = inside ? time : folded < duration ? folded : 2.0 * duration - folded;
        if (std::isnan(back))
            EXPECT_TRUE(std::isnan(swing));
        else
            EXPECT_EQ(bits(swing), bits(back));
    }
}

TEST(ModelDrawRules, KeysAreSampledBetweenTheirNeighboursAndHeldAtTheEnds)
{
    QEN::Array<ModelNodeAnimationKeyVector3> keys(2);
    keys[0].Time = 0, keys[0].Value = Vector3(0, 0, 0);
    keys[1].Time = 10, keys[1].Value = Vector3(10, 20, 0);
    struct Case {
        double time;
        Vector3 expected;
    } cases[] = { { 2.5, Vector3(2.5f, 5, 0) }, { 0, Vector3(0, 0, 0) }, { -3, Vector3(0, 0, 0) },
        { 10, Vector3(10, 20, 0) }, { 11, Vector3(10, 20, 0) } };
    for (const Case& c : cases) {
        // The fallback of nines matches no expected value, so it would show if it were returned
        // although keys exist. Time 2.5 is a quarter of the way from 0 to 10, hence (2.5, 5).
        const Vector3 value = OpenGL::SampleModelKeys(keys, c.time, Vector3(9, 9, 9));
        EXPECT_NEAR(value.X, c.expected.X, 1e-5) << c.time;
        EXPECT_NEAR(value.Y, c.expected.Y, 1e-5) << c.time;
    }
    // Only an empty key list yields the fallback.
    EXPECT_EQ(
        OpenGL::SampleModelKeys(QEN::Array<ModelNodeAnimationKeyVector3>(), 1, Vector3(1, 1, 1)), Vector3(1, 1, 1));
    // A quarter turn about Z, sampled half way: an eighth of a turn.
    QEN::Array<ModelNodeAnimationKeyVector4> turns(2);
    turns[0].Time = 0, turns[0].Value = Vector4(0, 0, 0, 1);
    // The values are quaternions with W last, so a quarter turn has Z = W = sin 45° = 0.707. Half
    // way, Z must be sin 22.5° = 0.383; averaging the components without normalising would give
    // 0.354.
    turns[1].Time = 2, turns[1].Value = Vector4(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
    const Vector4 half = OpenGL::SampleModelKeys(turns, 1, Vector4(0, 0, 0, 1));
    EXPECT_NEAR(half.Z, std::sin(M_PI / 8), 1e-5);
    EXPECT_NEAR(half.W, std::cos(M_PI / 8), 1e-5);
}

// ---- Passes on a renderer without a window ----

class ModelDrawFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The types have to be registered before the Func__New calls that make instances of them.
        QENTest::RegisterRootGUIAndOpenGL();
        m_renderer = OpenGL::Renderer::Func__New();
        m_context = OpenGL::RenderContext::Func__New();
    }

    void TearDown() override
    {
        // The host hooks and the installed library are globals; left set, they would carry one
        // test's fakes into the next.
        OpenGL::gParticleObjectHost = nullptr;
        OpenGL::gParticleViewHost = nullptr;
        OpenGL::ParticleEffects::Install(nullptr);
        // Context and renderer are released before the type tree they were made from is taken
        // down.
        m_context = nullptr;
        m_renderer = nullptr;
        Root::SystemInfo::GetTicks().clear();
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
    }

    QEN::StrongPtr<OpenGL::Renderer> m_renderer;
    QEN::StrongPtr<OpenGL::RenderContext> m_context;
};

// A root with one mesh node and a child that carries bone 0, moved by animation 0 from x 0 at 0 to x 10 at 10.
QEN::StrongPtr<OpenGL::RFModel> ArmModel()
{
    QEN::StrongPtr<OpenGL::RFModel> model = OpenGL::RFModel::Func__New();
    model->Meshes.emplace_back().BoneIndices = { 0 };
    model->Animations.emplace_back().Duration = 10;
    // With a frequency of 1, draw times and key times are the same numbers.
    model->Animations[0].Frequency = 1;
    // The default offset leaves a bone's final matrix equal to its node's global one, so the tests
    // can expect the same number in both.
    model->BoneDataOffset.assign(1, Root::Matrix4x4());
    model->BoneDataFinal.assign(1, Root::Matrix4x4());
    model->RootNode.MeshIndices = { 0 };
    OpenGL::ModelNode& arm = model->RootNode.Nodes.emplace_back();
    arm.Bone = 0;
    // The local offset is on y and the animated one on x, so a result shows which of the two
    // placed the node.
    arm.TransformationLocal.M42 = 7;
    arm.Animations.resize(1);
    arm.Animations[0].KeysPosition.resize(2);
    // The first key keeps its defaults, which serve as x 0 at time 0.
    arm.Animations[0].KeysPosition[1].Time = 10;
    arm.Animations[0].KeysPosition[1].Value = Vector3(10, 0, 0);
    return model;
}

TEST_F(ModelDrawFixture, AnimatedDrawsComputeEveryTimeAndUnanimatedOnesOnce)
{
    QEN::StrongPtr<OpenGL::RFModel> model = ArmModel();
    Root::Matrix4x4 world;
    // The world matrix has its own mark on z, and the draw must hand it back unchanged.
    world.M43 = 3;
    m_renderer->Set_MatrixWorld(world);
    // Loop: 12.5 at speed 1 is 2.5 into the clip of 10.
    OpenGL::DrawMeshModel(*m_context, *m_renderer, *model, 0, 12.5, 1, 0, {}, {});
    // An animated draw leaves the model unprimed, so the next draw computes the pose afresh.
    EXPECT_FALSE(model->Primed);
    EXPECT_NEAR(model->RootNode.Nodes[0].TransformationGlobal.M41, 2.5f, 1e-5);
    EXPECT_NEAR(model->BoneDataFinal[0].M41, 2.5f, 1e-5);
    EXPECT_EQ(m_renderer->Get_MatrixWorld(), world);
    // Speed 2 with Once: 6 * 2 = 12 is held at the end.
    OpenGL::DrawMeshModel(*m_context, *m_renderer, *model, 0, 6, 2, 1, {}, {});
    EXPECT_NEAR(model->BoneDataFinal[0].M41, 10.0f, 1e-5);

    // Without an animation the local transforms place the nodes, computed once.
    OpenGL::DrawMeshModel(*m_context, *m_renderer, *model, -1, 0, 1, 0, {}, {});
    // Animation -1 selects none; the pose from the local transforms is then kept and marked as
    // primed.
    EXPECT_TRUE(model->Primed);
    EXPECT_EQ(model->RootNode.Nodes[0].TransformationGlobal.M42, 7.0f);
    EXPECT_EQ(model->BoneDataFinal[0].M42, 7.0f);
    // A planted value that no computation here would give: it survives only if the node transforms
    // are left alone. Animation 5 is beyond the single one and counts as none.
    model->RootNode.Nodes[0].TransformationGlobal.M42 = 99;
    OpenGL::DrawMeshModel(*m_context, *m_renderer, *model, 5, 0, 1, 0, {}, {});
    EXPECT_EQ(model->RootNode.Nodes[0].TransformationGlobal.M42, 99.0f) << "a primed model is not computed again";
    // The bone matrix follows the planted 99, because it is built from the node again even when
    // the model is primed.
    EXPECT_EQ(model->BoneDataFinal[0].M42, 99.0f);
    // Clearing the flag forces a new computation, which replaces 99 with the local 7.
    model->Primed = false;
    OpenGL::DrawMeshModel(*m_context, *m_renderer, *model, 5, 0, 1, 0, {}, {});
    EXPECT_EQ(model->RootNode.Nodes[0].TransformationGlobal.M42, 7.0f);
}

TEST_F(ModelDrawFixture, BonesWithoutNodesAndMeshesOutsideTheModelDrawNothingAndStopNothing)
{
    QEN::StrongPtr<OpenGL::RFModel> model = ArmModel();
    model->RootNode.Nodes[0].Bone = -1;
    model->RootNode.MeshIndices = { 0, 3 };
    Root::Matrix4x4 marked;
    // The arm's transforms only move things, so their products keep M44 at 1; a 5 can only be the
    // mark left in place.
    marked.M44 = 5;
    model->BoneDataFinal[0] = marked;
    QEN::LogCapture log;
    OpenGL::DrawMeshModel(*m_context, *m_renderer, *model, 0, 1, 1, 0, {}, {});
    EXPECT_EQ(model->BoneDataFinal[0], marked) << "a bone no node carries keeps its matrix";
    // Index 3 is reported against the one mesh the model has, and the draw still returns normally.
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Invalid 'OpenGL.ModelMesh' array index: 3, size: 1"))
        << log.Text();
}

// ---- Particle models ----

struct Call {
    std::string name;
    int32_t handle;
};

// Stands in for the effect player: it records plays, shows and stops in order and lets a test end
// an instance by hand through Remove.
class FakeManager final : public OpenGL::ParticleEffects::Manager {
public:
    std::vector<Call> calls;
    std::map<int32_t, std::function<void()>> removals;
    // Handles count up from 100, clear of the marks -1 and -2 and of the track numbers; the test
    // relies on each play taking the next one.
    int32_t next = 100;
    std::array<float, 12> matrix {};
    float speed = 0;

    int32_t Play(const OpenGL::ParticleEffects::Effect&, const Vector3&) override
    {
        calls.push_back({ "play", next });
        return next++;
    }
    void SetRemovingCallback(int32_t handle, std::function<void()> callback) override
    {
        removals[handle] = std::move(callback);
    }
    void Show(int32_t handle) override { calls.push_back({ "show", handle }); }
    // Stopping runs the removal callback before Stop returns, so a rewind sees its entry marked
    // first and then overwritten by the new play.
    void Stop(int32_t handle) override
    {
        calls.push_back({ "stop", handle });
        Remove(handle);
    }
    // Only the latest matrix is kept, whichever instance it was meant for.
    void SetMatrix(int32_t, const std::array<float, 12>& m) override { matrix = m; }
    void SetAllColor(int32_t, const Root::Color&) override { }
    void SetSpeed(int32_t, float s) override { speed = s; }
    // The instance ends: its callback runs once.
    void Remove(int32_t handle)
    {
        auto found = removals.find(handle);
        if (found == removals.end())
            return;
        // The callback leaves the map before it runs, so it cannot run twice and may itself change
        // the map.
        std::function<void()> callback = std::move(found->second);
        removals.erase(found);
        callback();
    }
};

class FakeLibrary final : public OpenGL::ParticleEffects::Library {
public:
    // These pointers own nothing; each is valid only while a host holds the shared manager.
    std::vector<FakeManager*> made;
    bool CreateRenderer() override { return true; }
    void ReleaseRenderer() override { }
    std::shared_ptr<OpenGL::ParticleEffects::Manager> CreateManager(int32_t instances) override
    {
        // Pins the capacity that the drawing code asks for with each manager.
        EXPECT_EQ(instances, 8000);
        auto manager = std::make_shared<FakeManager>();
        made.push_back(manager.get());
        return manager;
    }
    std::shared_ptr<OpenGL::ParticleEffects::Effect> Load(
        OpenGL::ParticleEffects::FileInterface&, const std::u16string&) override
    {
        // Loading is not used here: the test gives its model an effect directly.
        return nullptr;
    }
};

class FakeHost final : public OpenGL::ParticleHost {
public:
    QEN::Array<OpenGL::ParticleEntry> entries;
    std::shared_ptr<OpenGL::ParticleEffects::Manager> manager;
    // Null means the host is in no scene.
    FakeHost* scene = nullptr;
    bool frozen = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    ~FakeHost() override { *alive = false; }
    QEN::Array<OpenGL::ParticleEntry>& ParticleEntries() override { return entries; }
    OpenGL::ParticleHost* ParticleScene() override { return scene; }
    bool ParticleFrozen() const override { return frozen; }
    std::shared_ptr<OpenGL::ParticleEffects::Manager>& ParticleManager() override { return manager; }
    // The returned function holds only a weak link to the flag, so a callback that outlives the
    // host gets null instead of a dangling pointer.
    std::function<OpenGL::ParticleHost*()> ParticleWeak() override
    {
        std::weak_ptr<bool> living = alive;
        return [this, living]() -> OpenGL::ParticleHost* { return living.lock() && *living.lock() ? this : nullptr; };
    }
};

OpenGL::ParticleHost* HostOf(void* object)
{
    // The pointer must have started as a FakeHost*; it is cast back to that type first and only
    // then converted to the base.
    return static_cast<FakeHost*>(object);
}

TEST_F(ModelDrawFixture, ParticleModelsPlayPerTrackRewindAndEndOnceInTheirScene)
{
    auto owned = std::make_unique<FakeLibrary>();
    // The reference is taken before Install receives the ownership, so the test can still look at
    // what the library made.
    FakeLibrary& library = *owned;
    OpenGL::ParticleEffects::Install(std::move(owned));
    OpenGL::gParticleObjectHost = &HostOf;
    OpenGL::gParticleViewHost = &HostOf;
    QEN::StrongPtr<OpenGL::RFModel> model = OpenGL::RFModel::Func__New();
    model->Effect = std::make_shared<OpenGL::ParticleEffects::Effect>();
    // Declared before the object, so it is destroyed after the object that points to it.
    FakeHost scene;
    FakeHost object;
    object.scene = &scene;
    m_renderer->CurrentDrawObject = &object;
    // The track is the index into the entries: track 3 grows the list to four, and the unused 0 to
    // 2 hold -1.
    m_renderer->CurrentSpriteTrack = 3;
    Root::Matrix4x4 world;
    world.M41 = 4, world.M12 = 0.5f;
    m_renderer->Set_MatrixWorld(world);

    // The shadow-map phase does nothing at all.
    m_renderer->CurrentPhase = Phase::E_ShadowMap;
    OpenGL::DrawParticleModel(*m_context, *m_renderer, *model, 1, 1, 1, {});
    EXPECT_TRUE(object.entries.empty());
    EXPECT_TRUE(library.made.empty());

    m_renderer->CurrentPhase = Phase::E_Draw;
    OpenGL::DrawParticleModel(*m_context, *m_renderer, *model, 1, 2, 1, {});
    ASSERT_EQ(object.entries.size(), 4u);
    EXPECT_EQ(object.entries[0].Handle, -1);
    ASSERT_EQ(library.made.size(), 1u);
    FakeManager& manager = *library.made[0];
    // The first draw makes the manager and stores it in the scene, not in the object.
    EXPECT_EQ(scene.manager.get(), &manager);
    EXPECT_EQ(object.entries[3].Handle, 100);
    // The entry keeps the draw's time as given, 1 and not 1 * 2; the speed goes to the manager
    // separately.
    EXPECT_EQ(object.entries[3].Time, 1.0f);
    // The matrix is passed as four rows of three: M12 lands at index 1, and M41, the first value
    // of the fourth row, at 3 * 3 = 9.
    EXPECT_EQ(manager.matrix[1], 0.5f);
    EXPECT_EQ(manager.matrix[9], 4.0f);
    EXPECT_EQ(manager.speed, 2.0f);
    // The next draw shows the same instance.
    OpenGL::DrawParticleModel(*m_context, *m_renderer, *model, 2, 1, 1, {});
    EXPECT_EQ(manager.calls.back().name, "show");
    // Time running backward stops it and plays it again.
    OpenGL::DrawParticleModel(*m_context, *m_renderer, *model, 0.5, 1, 1, {});
    ASSERT_GE(manager.calls.size(), 3u);
    // Time 0.5 lies behind the last draw's 2. The stop must come first, or the old instance would
    // run on beside the new one.
    EXPECT_EQ(manager.calls[manager.calls.size() - 2].name, "stop");
    EXPECT_EQ(manager.calls.back().name, "play");
    EXPECT_EQ(object.entries[3].Handle, 101);
    // A Once effect that ends is marked -2 and not played again until the time runs backward.
    manager.Remove(101);
    EXPECT_EQ(object.entries[3].Handle, -2);
    const size_t calls = manager.calls.size();
    OpenGL::DrawParticleModel(*m_context, *m_renderer, *model, 3, 1, 1, {});
    EXPECT_EQ(object.entries[3].Handle, -2);
    // Other calls are allowed here; only a new play would be wrong.
    for (size_t c = calls; c < manager.calls.size(); ++c)
        EXPECT_NE(manager.calls[c].name, "play");
    // Time 0 is behind the earlier draws, which lifts the -2 mark and takes the next handle, 102.
    OpenGL::DrawParticleModel(*m_context, *m_renderer, *model, 0, 1, 0, {});
    EXPECT_EQ(object.entries[3].Handle, 102);
    // A Loop effect that ends plays again at the next draw.
    manager.Remove(102);
    // The repeat method of the last draw decides the mark: -1 under Loop lets the next draw play,
    // -2 under Once holds it back.
    EXPECT_EQ(object.entries[3].Handle, -1);
    OpenGL::DrawParticleModel(*m_context, *m_renderer, *model, 1, 1, 0, {});
    EXPECT_EQ(object.entries[3].Handle, 103);
    // An object that moved to another scene is not marked.
    FakeHost other;
    // The scene changes before the instance ends, so the callback no longer finds the object where
    // the effect was started and leaves handle 103.
    object.scene = &other;
    manager.Remove(103);
    EXPECT_EQ(object.entries[3].Handle, 103);

    // A negative track plays nothing; without an object or view nothing happens.
    m_renderer->CurrentSpriteTrack = -1;
    // Counting the calls before both draws shows that neither reaches the manager, not even to
    // show an instance.
    const size_t before = manager.calls.size();
    OpenGL::DrawParticleModel(*m_context, *m_renderer, *model, 5, 1, 0, {});
    EXPECT_EQ(manager.calls.size(), before);
    m_renderer->CurrentSpriteTrack = 0;
    m_renderer->CurrentDrawObject = nullptr;
    OpenGL::DrawParticleModel(*m_context, *m_renderer, *model, 5, 1, 0, {});
    EXPECT_EQ(manager.calls.size(), before);

    // Outside any scene the current view plays the effect in its own manager, and it is never marked.
    FakeHost view;
    // The draw object is still null and the view has no scene, so the view is the host: it gets a
    // second manager and, for track 0, a single entry.
    m_renderer->CurrentView = &view;
    OpenGL::DrawParticleModel(*m_context, *m_renderer, *model, 1, 1, 0, {});
    ASSERT_EQ(library.made.size(), 2u);
    EXPECT_EQ(view.manager.get(), library.made[1]);
    ASSERT_EQ(view.entries.size(), 1u);
    const int32_t played = view.entries[0].Handle;
    library.made[1]->Remove(played);
    // The handle outlives its instance here, unlike in a scene, where the same ending under Loop
    // left -1.
    EXPECT_EQ(view.entries[0].Handle, played);
}

} // namespace
