// One API tree per test program: building the tree from the descriptions and registering its types and members is
// most of what an API test case costs (under the sanitizers several tenths of a second a case), so the fixtures
// build it once and hand the same tree to every case that asks for the same recipe.
//
// A case gets the tree as the build left it: after every case the tree is compared with a fingerprint taken when it
// was built (its shape and every field a node carries, caches aside), and a tree the case changed is dropped, so the
// next case builds a fresh one. Between cases QEN::gAPI is null, as it was when each case built its own, and a case
// of a suite that does not share the tree finds it destroyed. A sharing fixture calls UseSharedApiTree in its SetUp,
// ReleaseSharedApiTree in its TearDown and ShareApiTreeInThisSuite in its SetUpTestSuite.
// QEN_TEST_FRESH_API_TREE=1 builds a tree for every case (to tell a fault of the sharing from one of the code), and
// QEN_TEST_API_TREE_REPORT=1 names the cases that changed the tree.
#pragma once

#include "API/Root/script/Callback.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/GlueRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QENTest {

namespace detail {

// A multiply-and-rotate mix over the fields of every node, in tree order, a word at a time (the walk runs after
// every case, uninstrumented code included, so it stays cheap).
class TreeHash {
public:
    void Word(uint64_t word)
    {
        m_value = (m_value ^ word) * 0x9E3779B97F4A7C15ull;
        m_value ^= m_value >> 29;
    }
    template <class T> void Value(const T& value)
    {
        static_assert(sizeof(T) <= sizeof(uint64_t));
        uint64_t word = 0;
        std::memcpy(&word, &value, sizeof value);
        Word(word);
    }
    void Text(const String& text) { Word(std::hash<std::string_view>()(std::string_view(text))); }
    template <class Handle> void Identity(const Handle& handle) { Value(static_cast<const void*>(handle.Block())); }
    uint64_t Get() const { return m_value; }

private:
    uint64_t m_value = 0;
};

inline void HashVariantShape(TreeHash& hash, const Root::Variant& value)
{
    hash.Value(value.Flags);
    hash.Identity(value.Type);
    hash.Text(value.TypeURI);
    hash.Value(value.IsEmpty());
}

inline void HashNode(TreeHash& hash, const Root::APINode& node)
{
    hash.Value(static_cast<const void*>(&node));
    hash.Value(node.NodeType);
    hash.Value(node.Visibility);
    hash.Value(node.Children.size());
    for (const QEN::StrongPtr<Root::APINode>& child : node.Children)
        hash.Identity(child);
    hash.Identity(node.Parent);
    hash.Text(node.Name);
    hash.Value(node.Flags);
    hash.Value(node.NetworkFlags);
    hash.Value(node.GeneratedFlags);
    hash.Value(node.EditorFlags);
    hash.Identity(node.Type);
    hash.Text(node.TypeURI);
    hash.Text(node.Default);
    hash.Value(node.TickCallInterval);
    hash.Value(node.NetworkFunctionID);
    hash.Value(node.Difficulty);
    hash.Identity(node.CloneSource);
    hash.Identity(node.CloneDestination);
    hash.Value(node.ScripterCaller);
    hash.Value(node.LuaCaller);
    hash.Value(node.LuaSetter);
    hash.Value(node.Caller);
    hash.Value(node.GeneratedFunctions.Size());
    if (node.GeneratedFunctions.HasStorage()) {
        for (uint32_t i = 0; i < node.GeneratedFunctions.Size(); ++i)
            hash.Identity(node.GeneratedFunctions.Get(int32_t(i)));
    }
    hash.Value(node.Expanded);
    hash.Value(node.ErrorLevel);
    hash.Value(node.ScopeIndex);
    hash.Value(node.Spawned);
    hash.Value(node.mMeta != nullptr);
    hash.Value(node.Get_NewFunction());
    hash.Value(node.Get_CopyFunction());
    hash.Value(node.Get_EqualFunction());
    hash.Value(node.Get_SerializeFunction());
    hash.Value(node.Get_FindURI());
    hash.Value(node.Get_ReleaseFunction());
    hash.Value(node.HasRarities());
    if (!node.HasRarities())
        return;
    // The concrete-alias texts are a cache, and the user-structure copies only keep blocks handed out alive.
    for (const String* text : { &node.Get_SerialDefault(), &node.Get_Alias(), &node.Get_MAlias(), &node.Get_Section(),
             &node.Get_Category(), &node.Get_Description(), &node.Get_MDescription(), &node.Get_Union() })
        hash.Text(*text);
    hash.Value(node.Get_GeneratedFunctionURIs().size());
    for (const String& uri : node.Get_GeneratedFunctionURIs())
        hash.Text(uri);
    HashVariantShape(hash, node.Get_DefaultObject());
    hash.Identity(node.Get_Icon());
    hash.Identity(node.Get_SpawnFunction());
    hash.Identity(node.Get_BranchesScript());
    hash.Identity(node.Get_GetterScript());
    hash.Identity(node.Get_SetterScript());
    hash.Identity(node.Get_EnumScript());
    hash.Identity(node.Get_Script());
    hash.Identity(node.Get_UnresolvedDomain());
}

// The tree and the builder's own handles of the intrinsic types.
inline uint64_t Fingerprint(const QEN::ApiBuilder& api)
{
    TreeHash hash;
    for (const QEN::StrongPtr<Root::APINode>* handle :
        { &api.mRootNode, &api.mByte, &api.mShort, &api.mInt, &api.mLong, &api.mFloat, &api.mDouble, &api.mBool,
            &api.mString, &api.mLocalizedString, &api.mAbstract, &api.mResource, &api.mStream, &api.mStreamMemory })
        hash.Identity(*handle);
    const Root::APINode* root = api.mRootNode.Ptr();
    for (const Root::APINode* node = root; node;) {
        HashNode(hash, *node);
        const QEN::StrongPtr<Root::APINode>* next = QEN::ApiBuilder::NextHandle(*node);
        node = next ? next->Ptr() : nullptr;
    }
    return hash.Get();
}

inline bool EnvironmentSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0;
}

struct SharedTree {
    std::string recipe;
    std::unique_ptr<QEN::ApiBuilder> api;
    uint64_t fingerprint = 0;
    // The registration totals the build left, which a case reading them would have seen after its own build.
    QEN::GlueTotals totals;
    // The ticks the registration added (module ticks): fixtures clear the tick list after each case.
    std::vector<Root::Callback> ticks;
    // The recipe of the tree gAPI holds now, while a case uses it.
    bool inUse = false;
    // The suites whose cases share the tree.
    std::set<std::string> suites;

    void Drop()
    {
        ticks.clear();
        api.reset();
    }
};

// Keeps the tree for the cases of the sharing suites only: before a case of any other suite it is destroyed, as it
// was after every case before, so that type handles bound to it are dead to that case as they were. At the end of
// the program it goes while everything its nodes' destructors reach is still whole (statics made after it would be
// destroyed first at exit).
class DropSharedTree : public ::testing::EmptyTestEventListener {
public:
    explicit DropSharedTree(SharedTree& shared)
        : m_shared(shared)
    {
    }
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        if (!m_shared.suites.count(test.test_suite_name()))
            m_shared.Drop();
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { m_shared.Drop(); }

private:
    SharedTree& m_shared;
};

inline SharedTree& Shared()
{
    static SharedTree shared;
    static const bool listening = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new DropSharedTree(shared));
        return true;
    }();
    (void)listening;
    return shared;
}

inline void MarkSuiteSharing(SharedTree& shared)
{
    if (const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite())
        shared.suites.insert(suite->name());
}

} // namespace detail

// For a sharing fixture's SetUpTestSuite: the suite's cases share the tree from its first case on (without it, from
// its second, as the first case's set-up marks the suite).
inline void ShareApiTreeInThisSuite()
{
    detail::MarkSuiteSharing(detail::Shared());
}

// Makes QEN::gAPI the program's tree of recipe: the one kept from an earlier case when that case asked for the same
// recipe and left it as built, otherwise a new one made by build (which sets QEN::gAPI and registers what the recipe
// names). Returns true when build ran. Either way QEN::Abstract::sType names the tree's Abstract node, the glue
// registration totals are the ones the build left, and the ticks the build registered are registered.
inline bool UseSharedApiTree(const std::string& recipe, const std::function<void()>& build)
{
    detail::SharedTree& shared = detail::Shared();
    detail::MarkSuiteSharing(shared);
    const bool fresh = detail::EnvironmentSet("QEN_TEST_FRESH_API_TREE");
    bool built = false;
    if (shared.api && shared.recipe == recipe && !fresh) {
        QEN::gAPI = std::move(shared.api);
        const_cast<QEN::GlueTotals&>(QEN::GlueRegistrationTotals()) = shared.totals;
        for (const Root::Callback& tick : shared.ticks)
            Root::SystemInfo::Func_RegisterTick(tick);
    } else {
        shared.Drop();
        const size_t ticksBefore = Root::SystemInfo::GetTicks().size();
        build();
        built = true;
        const QEN::Array<Root::Callback>& ticks = Root::SystemInfo::GetTicks();
        shared.ticks.assign(ticks.begin() + std::min(ticksBefore, ticks.size()), ticks.end());
        shared.recipe = recipe;
        shared.fingerprint = QEN::gAPI ? detail::Fingerprint(*QEN::gAPI) : 0;
        shared.totals = QEN::GlueRegistrationTotals();
    }
    shared.inUse = true;
    if (QEN::gAPI) {
        Root::APINode::SetTreeRoot(QEN::gAPI->GetRoot());
        QEN::Abstract::sType = QEN::gAPI->mAbstract;
    }
    return built;
}

// Ends a case's use of the shared tree: takes QEN::gAPI back (leaving it null) and keeps it for the next case when
// it is as it was built; a changed tree is destroyed here, as every case's tree used to be. Without a shared tree in
// use it destroys QEN::gAPI.
inline void ReleaseSharedApiTree()
{
    detail::SharedTree& shared = detail::Shared();
    if (!shared.inUse) {
        // A tree the case built for itself.
        QEN::gAPI.reset();
        return;
    }
    shared.inUse = false;
    std::unique_ptr<QEN::ApiBuilder> api = std::move(QEN::gAPI);
    if (!api)
        return;
    if (detail::Fingerprint(*api) != shared.fingerprint) {
        if (detail::EnvironmentSet("QEN_TEST_API_TREE_REPORT")) {
            const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
            std::fprintf(stderr, "api tree: %s.%s changed the shared tree (%s)\n", test ? test->test_suite_name() : "?",
                test ? test->name() : "?", shared.recipe.c_str());
        }
        shared.ticks.clear();
        return;
    }
    shared.api = std::move(api);
}

} // namespace QENTest
