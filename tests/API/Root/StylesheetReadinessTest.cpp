// Stylesheet readiness over a stand-in stylesheet resource: placeholders resolved by URI, formats converted, and
// applications run at once or from the queued wait callback once the stylesheet has finished loading.
#include "API/Root/StylesheetReadiness.h"
#include "Base/Array.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using QEN::StrongPtr;
using QEN::WeakPtr;

// Declared ahead because World holds pointers to sheets while Sheet's static functions use World
// through g_world.
class Sheet;

struct Format : QEN::Abstract {
    QEN_OBJECT(Format)
};

// The project's resources by URI, and the wait callbacks the engine would hold.
struct World {
    // Func_FindURI searches this map first and falls back to placeholders. Adding a sheet here is
    // how a test makes the real stylesheet appear.
    std::map<String, StrongPtr<Sheet>> resources;
    std::map<String, StrongPtr<Sheet>> placeholders;
    struct Wait {
        String file;
        int32_t line;
        std::function<bool()> condition;
        std::function<void()> action;
    };
    std::vector<Wait> waits;
    // Counts the calls of Func_FindURI, so a test can show that a resolved reference causes no
    // further look-up.
    int32_t lookups = 0;

    // One frame of the wait queue: every wait whose condition holds runs its action once and leaves.
    void Tick()
    {
        // The index advances only when a wait stays, because erasing moves the next wait into
        // position i.
        for (size_t i = 0; i < waits.size();) {
            if (waits[i].condition()) {
                // The action is copied out first, since erasing destroys the stored one. It runs
                // after the erase, so a wait that it adds cannot disturb the removal.
                std::function<void()> action = waits[i].action;
                waits.erase(waits.begin() + i);
                action();
            } else {
                ++i;
            }
        }
    }
};
// Sheet's look-up and wait functions are static and cannot reach the fixture, so they go through
// this pointer. It is set only while a test runs.
World* g_world = nullptr;

class Sheet : public QEN::Abstract, public Root::StylesheetReadiness<Sheet> {
    QEN_OBJECT(Sheet)
public:
    String uri;
    // Non-null marks the sheet as a placeholder; Make sets it only on request.
    StrongPtr<QEN::Abstract> UnresolvedDomain;
    QEN::Array<StrongPtr<Format>> Formats;
    bool finished = true;
    // When false, Func_ConvertFormat creates nothing, which imitates a stylesheet without a usable
    // format.
    bool convertible = true;

    String GetURI() const override { return uri; }
    bool Get_Finished() const { return finished; }
    StrongPtr<Format> Func_FindFormat(const WeakPtr<Root::APINode>&) const
    {
        // The requested type is ignored: the first format answers for any type, and null means
        // there is none.
        return Formats.empty() ? nullptr : Formats[0];
    }
    StrongPtr<Format> Func_ConvertFormat(const WeakPtr<Root::APINode>& type, bool create)
    {
        // At most one format is created, and only with create set. A sheet that already has one
        // keeps it, so repeated calls return the same object.
        if (Formats.empty() && create && convertible)
            Formats.push_back(QEN::NewPtr<Format>());
        return Func_FindFormat(type);
    }
    static StrongPtr<QEN::Abstract> Func_FindURI(
        const String& uri, const StrongPtr<Root::APINode>&, const StrongPtr<QEN::Abstract>&)
    {
        ++g_world->lookups;
        auto found = g_world->resources.find(uri);
        if (found != g_world->resources.end())
            return found->second;
        // A URI found in neither map makes at() throw, so a test must register the placeholder
        // before anything looks it up.
        return g_world->placeholders.at(uri);
    }
    static void AddWaitCallback(
        const char* file, int32_t line, std::function<bool()> condition, std::function<void()> action)
    {
        // The file and line are stored unchanged so that a test can check that the caller's
        // position reaches the wait.
        g_world->waits.push_back({ file, line, std::move(condition), std::move(action) });
    }

    static StrongPtr<Sheet> Make(const String& uri, bool placeholder)
    {
        StrongPtr<Sheet> sheet = QEN::NewPtr<Sheet>();
        sheet->uri = uri;
        if (placeholder)
            sheet->UnresolvedDomain = QEN::NewPtr<QEN::Abstract>();
        return sheet;
    }
};

class StylesheetReadiness : public ::testing::Test {
protected:
    void SetUp() override { g_world = &world; }
    void TearDown() override { g_world = nullptr; }

    World world;
    WeakPtr<Root::APINode> formatType;
    int32_t applied = 0;
    // Counts how often the stylesheet would be applied. It captures the fixture, which outlives
    // the waits because world is its member.
    std::function<void()> apply = [this] { ++applied; };
};

TEST_F(StylesheetReadiness, ALoadedStylesheetIsAppliedBeforeWhenReadyReturns)
{
    StrongPtr<Sheet> sheet = Sheet::Make("Project.Style", false);
    WeakPtr<Sheet> reference = sheet;
    // The sheet is resolved and finished, so the action runs inside the call, with no wait queued
    // and no look-up made.
    EXPECT_TRUE(Sheet::WhenReady(__FILE__, __LINE__, formatType, reference, true, apply));
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(world.waits.empty());
    EXPECT_EQ(world.lookups, 0);
}

TEST_F(StylesheetReadiness, APlaceholderIsReboundAndAppliedWhenTheRealStylesheetHasLoaded)
{
    StrongPtr<Sheet> placeholder = Sheet::Make("Project.Style", true);
    placeholder->Formats.push_back(QEN::NewPtr<Format>());
    placeholder->finished = false;
    world.placeholders["Project.Style"] = placeholder;
    WeakPtr<Sheet> reference = placeholder;
    ASSERT_TRUE(Sheet::WhenReady("Style.lua", 12, formatType, reference, true, apply));
    // The look-up can only return the placeholder so far, so the reference stays on it while the
    // wait is queued.
    EXPECT_EQ(reference.lock(), placeholder);
    ASSERT_EQ(world.waits.size(), 1u);
    EXPECT_EQ(world.waits[0].file, "Style.lua");
    EXPECT_EQ(world.waits[0].line, 12);

    // Three frames follow. In the first no real sheet exists, in the second it is found but still
    // loading, and in the third it has finished and the action runs once.
    world.Tick();
    EXPECT_EQ(applied, 0);
    StrongPtr<Sheet> real = Sheet::Make("Project.Style", false);
    real->finished = false;
    world.resources["Project.Style"] = real;
    world.Tick();
    EXPECT_EQ(applied, 0);
    // The real sheet began without formats, so this one was created by the waiting condition,
    // before loading had finished.
    EXPECT_EQ(real->Formats.size(), 1u);
    real->finished = true;
    world.Tick();
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(world.waits.empty());
}

TEST_F(StylesheetReadiness, NothingIsScheduledWithoutAStylesheetOrItsFormats)
{
    // Each of the four cases returns false and queues nothing: an empty reference, an expired one,
    // a sheet that cannot be converted, and a call without create.
    WeakPtr<Sheet> empty;
    EXPECT_FALSE(Sheet::WhenReady(__FILE__, __LINE__, formatType, empty, true, apply));
    StrongPtr<Sheet> gone = Sheet::Make("Project.Gone", false);
    WeakPtr<Sheet> expired = gone;
    gone.reset();
    EXPECT_FALSE(Sheet::WhenReady(__FILE__, __LINE__, formatType, expired, true, apply));
    StrongPtr<Sheet> noFormats = Sheet::Make("Project.Plain", false);
    noFormats->convertible = false;
    WeakPtr<Sheet> reference = noFormats;
    EXPECT_FALSE(Sheet::WhenReady(__FILE__, __LINE__, formatType, reference, true, apply));
    // Without create nothing is converted, so there is no format to apply either.
    noFormats->convertible = true;
    EXPECT_FALSE(Sheet::WhenReady(__FILE__, __LINE__, formatType, reference, false, apply));
    EXPECT_EQ(applied, 0);
    EXPECT_TRUE(world.waits.empty());
}

TEST_F(StylesheetReadiness, ResolveAndConvertGivesNullWhileStillUnresolved)
{
    StrongPtr<Sheet> placeholder = Sheet::Make("Project.Style", true);
    world.placeholders["Project.Style"] = placeholder;
    WeakPtr<Sheet> reference = placeholder;
    // While the look-up still returns a placeholder the result is null, even though create is set,
    // and the reference is kept rather than cleared.
    EXPECT_EQ(Sheet::ResolveAndConvert(formatType, reference, true), nullptr);
    EXPECT_EQ(reference.lock(), placeholder);
    Sheet::ResolveReference(reference);
    EXPECT_EQ(reference.lock(), placeholder);

    StrongPtr<Sheet> real = Sheet::Make("Project.Style", false);
    world.resources["Project.Style"] = real;
    // Once the real sheet is registered, one call both moves the reference to it and returns its
    // newly created format.
    StrongPtr<Format> format = Sheet::ResolveAndConvert(formatType, reference, true);
    EXPECT_EQ(reference.lock(), real);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format, real->Formats[0]);
}

TEST_F(StylesheetReadiness, ResolveReferenceRebindsOnlyToAResolvedStylesheet)
{
    StrongPtr<Sheet> placeholder = Sheet::Make("Project.Style", true);
    world.placeholders["Project.Style"] = placeholder;
    StrongPtr<Sheet> real = Sheet::Make("Project.Style", false);
    world.resources["Project.Style"] = real;
    WeakPtr<Sheet> reference = placeholder;
    Sheet::ResolveReference(reference);
    EXPECT_EQ(reference.lock(), real);
    // The second call finds the reference already resolved and must leave the look-up count
    // unchanged.
    const int32_t lookups = world.lookups;
    Sheet::ResolveReference(reference);
    EXPECT_EQ(world.lookups, lookups);
}

TEST_F(StylesheetReadiness, AStylesheetDestroyedWhileWaitingEndsTheWaitWithoutApplying)
{
    StrongPtr<Sheet> sheet = Sheet::Make("Project.Style", false);
    sheet->finished = false;
    WeakPtr<Sheet> reference = sheet;
    ASSERT_TRUE(Sheet::WhenReady(__FILE__, __LINE__, formatType, reference, true, apply));
    ASSERT_EQ(world.waits.size(), 1u);
    // The test holds the only strong reference, so the queued wait does not keep the sheet alive
    // and the reset below destroys it.
    EXPECT_EQ(sheet.UseCount(), 1);
    sheet.reset();
    // With the sheet gone the condition must hold, otherwise the wait would stay queued for good.
    // The action then has to notice the loss and apply nothing.
    world.Tick();
    EXPECT_TRUE(world.waits.empty());
    EXPECT_EQ(applied, 0);
}

} // namespace
