// The string- and symbol-keyed maps: miss values, replacement, case-sensitive keys, weak entries and equality.
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/MapStringBool.h"
#include "API/Root/variant/MapStringFloat.h"
#include "API/Root/variant/MapStringInt.h"
#include "API/Root/variant/MapStringPointer.h"
#include "API/Root/variant/MapStringString.h"
#include "API/Root/variant/MapStringVariant.h"
#include "API/Root/variant/MapStringWeak.h"
#include "API/Root/variant/MapSymbolInt.h"

#include <gtest/gtest.h>

#include <cmath>

// Each test builds its own maps and drives them through Set, Get, Exists and Get_Size, so no state
// passes between tests. Get answers a missing key with a default instead of failing, which is why
// Exists is needed to tell a stored default from no entry. The two ownership tests drop a local
// strong handle and then look at what the map still holds.
TEST(MapStringInt, MissReadsMinusOneAndOnlyExistsTellsThemApart)
{
    Root::MapStringInt map;
    EXPECT_EQ(map.Get("absent"), -1);
    map.Set("set", -1);
    EXPECT_EQ(map.Get("set"), -1);
    EXPECT_TRUE(map.Exists("set"));
    EXPECT_FALSE(map.Exists("absent"));
    EXPECT_EQ(map.Get_Size(), 1);
}

TEST(MapStringInt, KeysAreCaseSensitiveAndExact)
{
    Root::MapStringInt map;
    map.Set("Name", 1);
    map.Set("name", 2);
    map.Set("a", 3);
    // The trailing space makes this a separate key; keys are not trimmed.
    map.Set("a ", 4);
    EXPECT_EQ(map.Get_Size(), 4);
    // Setting an existing key replaces its value, so the size stays at 4.
    map.Set("Name", 5);
    EXPECT_EQ(map.Get_Size(), 4);
    EXPECT_EQ(map.Get("Name"), 5);
    EXPECT_EQ(map.Get("name"), 2);
}

TEST(MapStringInt, EqualityIgnoresInsertionOrder)
{
    Root::MapStringInt a;
    Root::MapStringInt b;
    for (int i = 0; i < 20; ++i)
        a.Set(std::to_string(i), i);
    for (int i = 19; i >= 0; --i)
        b.Set(std::to_string(i), i);
    EXPECT_TRUE(a == b);
    // Both maps still have the same 20 keys; only the value under "3" differs, 4 against 3.
    b.Set("3", 4);
    EXPECT_FALSE(a == b);
}

TEST(MapStringFloat, MissValuesOfTheFamily)
{
    EXPECT_EQ(Root::MapStringBool().Get("x"), false);
    EXPECT_EQ(Root::MapStringFloat().Get("x"), 0.0f);
    EXPECT_EQ(Root::MapStringString().Get("x"), "");
    EXPECT_FALSE(Root::MapStringPointer().Get("x"));
    EXPECT_FALSE(Root::MapStringWeak().Get("x").lock());
    EXPECT_TRUE(Root::MapStringVariant().Get("x").IsEmpty());
    EXPECT_EQ(Root::MapSymbolInt().Get(7), -1);
    Root::MapStringInt map;
    // A read that misses must not insert the key, as operator[] of std::map would.
    map.Get("x");
    EXPECT_EQ(map.Get_Size(), 0);
}

TEST(MapStringFloat, NaNValuesAreNeverEqual)
{
    Root::MapStringFloat a;
    Root::MapStringFloat b;
    // NAN compares unequal even to itself, so equal keys are not enough here.
    a.Set("x", NAN);
    b.Set("x", NAN);
    EXPECT_FALSE(a == b);
}

TEST(MapStringWeak, EntryOfADestroyedObjectExistsButReadsEmpty)
{
    Root::MapStringWeak map;
    {
        QEN::StrongPtr<Root::APINode> node = Root::APINode::Func__New();
        map.Set("node", node);
        EXPECT_EQ(map.Get("node").lock(), node);
    }
    EXPECT_TRUE(map.Exists("node"));
    EXPECT_FALSE(map.Get("node").lock());
    // The expired entry still counts until it is removed.
    EXPECT_EQ(map.Get_Size(), 1);
}

TEST(MapStringPointer, KeepsItsObjectAliveUntilTheEntryGoes)
{
    Root::MapStringPointer map;
    QEN::WeakPtr<Root::APINode> watch;
    {
        QEN::StrongPtr<Root::APINode> node = Root::APINode::Func__New();
        // A weak handle sees the object without keeping it alive, so after the scope only the
        // map's entry can.
        watch = node;
        map.Set("node", node);
    }
    EXPECT_TRUE(watch.lock());
    map.Clear();
    EXPECT_FALSE(watch.lock());
}
