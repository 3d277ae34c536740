// Instance metadata: the property-path hash, copying and the override type.
#include "Base/InstanceMeta.h"

#include "Base/LogCapture.h"
#include "Base/ObjectModelHooks.h"

#include <gtest/gtest.h>

using QEN::InstanceMeta;
using QEN::LogCapture;
using QEN::PropertyPath;
using QEN::StrongPtr;

namespace {

// Tests instance metadata against a fake object model: MetaHookScope installs hooks that name one
// type and look it up by URI, while the globals here decide and count what a look-up finds. A test
// opens the scope first, sets an override type, and then watches copying, expiry or look-ups. The
// address of this int stands for a type node and is only compared, so no real node is needed.
int g_typeStorage;
int g_lookups = 0;
StrongPtr<QEN::TypeNode> g_findable;

StrongPtr<QEN::TypeNode> FakeType()
{
    // The empty deleter is required because the storage is static. Each call starts a separate
    // ownership, so one pointer can expire although the address stays the same.
    return StrongPtr<QEN::TypeNode>(reinterpret_cast<QEN::TypeNode*>(&g_typeStorage), [](void*) {});
}

// Hooks for the duration of one test.
class MetaHookScope {
public:
    MetaHookScope()
    {
        QEN::ObjectModelHooks hooks;
        hooks.TypeURI = [](const StrongPtr<QEN::TypeNode>&) -> String { return "Game.Enemy"; };
        hooks.FindType = [](const String& uri) {
            ++g_lookups;
            return uri == "Game.Enemy" ? g_findable : StrongPtr<QEN::TypeNode>();
        };
        // The previous hooks are kept so that the destructor can put them back; otherwise later
        // tests would run with the fake ones.
        m_previous = QEN::SetObjectModelHooks(hooks);
        g_lookups = 0;
    }
    ~MetaHookScope()
    {
        QEN::SetObjectModelHooks(m_previous);
        // Without this a type left by one test would be found by the next, which may expect a
        // failed look-up.
        g_findable.reset();
    }

private:
    QEN::ObjectModelHooks m_previous;
};

} // namespace

TEST(InstanceMeta, HashesPropertyPathsWithFnvAndTheGoldenRatioCombine)
{
    // Values computed with an independent Python implementation of the same formula.
    struct Case {
        PropertyPath path;
        uint32_t hash;
    };
    // Both order and numbers count: swapping "Items" and "X", or changing 2 to 3, gives another
    // hash. The empty path hashes to 0.
    const Case cases[] = {
        { {}, 0u },
        { { { "Position" }, { -1 } }, 1334837313u },
        { { { "Items", "X" }, { 2, -1 } }, 3284850507u },
        { { { "X", "Items" }, { 2, -1 } }, 891443926u },
        { { { "Items", "X" }, { 3, -1 } }, 4035176913u },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hash);
        EXPECT_EQ(QEN::HashPropertyPath(c.path), c.hash);
    }
}

TEST(InstanceMeta, CopyTakesValuesScriptsAndTypeButNotTheScriptGuard)
{
    MetaHookScope scope;
    StrongPtr<QEN::TypeNode> type = FakeType();
    InstanceMeta source;
    source.mValues["Health"] = 10;
    source.mFlag = true;
    source.SetOverrideType(type);
    source.mScriptGuard[type] = true;
    source.mPropertyScripts[PropertyPath { { "Health" }, { -1 } }] = nullptr;

    InstanceMeta copy(source);
    // The cast must name exactly int, the type the literal 10 was stored as, or it throws.
    EXPECT_EQ(std::any_cast<int>(copy.mValues.at("Health")), 10);
    EXPECT_TRUE(copy.mFlag);
    EXPECT_EQ(copy.mOverrideType, type);
    EXPECT_EQ(copy.mOverrideTypeURI, "Game.Enemy");
    EXPECT_EQ(copy.mPropertyScripts.size(), 1u);
    EXPECT_TRUE(copy.mScriptGuard.empty());

    InstanceMeta guarded;
    guarded.mScriptGuard[type] = true;
    guarded = source;
    EXPECT_EQ(guarded.mScriptGuard.size(), 1u);
}

TEST(InstanceMeta, ExpiredOverrideTypeIsFoundAgainByItsURI)
{
    MetaHookScope scope;
    InstanceMeta meta;
    {
        // This is the only strong pointer to the type, so leaving the block expires it while the
        // metadata keeps the URI.
        StrongPtr<QEN::TypeNode> oldTree = FakeType();
        meta.SetOverrideType(oldTree);
    }
    LogCapture capture;
    EXPECT_FALSE(meta.GetOverrideType());
    EXPECT_TRUE(capture.Contains(QEN::LogLevel::E_Warning, "Instance type expired: Game.Enemy"));
    EXPECT_FALSE(meta.GetOverrideType()); // asked again, warned again
    EXPECT_EQ(capture.Count(), 2u);

    g_findable = FakeType(); // the rebuilt tree has the class again
    EXPECT_EQ(meta.GetOverrideType(), g_findable);
    // Two failed look-ups and one successful make 3. The found type is then remembered and
    // g_findable keeps it alive, so the next call adds none.
    EXPECT_EQ(g_lookups, 3);
    meta.GetOverrideType();
    EXPECT_EQ(g_lookups, 3);
}

TEST(InstanceMeta, EmptyURIMeansNoLookUpAndNoWarning)
{
    MetaHookScope scope;
    InstanceMeta meta;
    meta.SetOverrideType(nullptr);
    LogCapture capture;
    EXPECT_FALSE(meta.GetOverrideType());
    EXPECT_EQ(g_lookups, 0);
    EXPECT_EQ(capture.Count(), 0u);
}
