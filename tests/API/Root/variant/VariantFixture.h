// A small API tree for the variant tests: the intrinsic types, the variant's own types, an enumeration,
// a structure with constructors and a class, with the type handles the registration would set.
#pragma once

#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/MapStringVariant.h"
#include "API/Root/variant/Variant.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"

#include <gtest/gtest.h>

namespace VariantTesting {

// Supplies a type tree, parsed from this text, and the fixture that installs it in the global
// QEN::gAPI for each test. SetUp builds the tree, resolves the intrinsic types and then points the
// static type handles at its nodes, so variants can look up their types. Pair and the three
// functions set on its node let variants copy, release and compare a structure they know only as a
// void pointer. TearDown clears the same static state, since it would otherwise outlive the test.
inline const char* const Description = R"(<?xml version="1.0" encoding="UTF-8"?>
<namespace Name="Root">
    <type Name="byte" Flags="intrinsic"/>
    <type Name="short" Flags="intrinsic"/>
    <type Name="int" Flags="intrinsic"/>
    <type Name="Long" Flags="intrinsic"/>
    <type Name="float" Flags="intrinsic"/>
    <type Name="double" Flags="intrinsic"/>
    <type Name="bool" Flags="intrinsic"/>
    <type Name="String" Flags="intrinsic"/>
    <type Name="LocalizedString" Flags="intrinsic"/>
    <type Name="Abstract"/>
    <class Name="APINode" Type="Abstract"/>
    <class Name="Resource" Type="Abstract"/>
    <class Name="Thing" Type="Abstract"/>
    <class Name="MapStringVariant" Flags="struct"/>
    <class Name="Variant" Flags="struct"/>
    <enum Name="VariantType">
        <const Name="CPointer"/>
        <const Name="Various"/>
    </enum>
    <enum Name="Fill">
        <const Name="None"/>
        <const Name="Solid"/>
        <const Name="Hatched"/>
    </enum>
    <class Name="Pair" Flags="struct">
        <function>
            <arg Name="A" Type="int"/>
            <arg Name="B" Type="int"/>
        </function>
        <property Name="A" Type="int" Default="7"/>
        <property Name="B" Type="int" Default="8"/>
    </class>
</namespace>
)";

// The structure value of Root.Pair: two ints.
struct Pair {
    // A directly created Pair starts with zeros, unlike the defaults 7 and 8 that the description
    // declares for the same members.
    int32_t A = 0;
    int32_t B = 0;
};

class Fixture : public testing::Test {
protected:
    void SetUp() override
    {
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        m_root = QEN::gAPI->ReadPluginText(Description);
        // This must follow the parsing, which creates the nodes, and here it also precedes the
        // first lookup.
        QEN::gAPI->ResolveIntrinsics();
        QEN::Abstract::sType = QEN::gAPI->mAbstract;
        Root::APINode::sType = Find("Root.APINode");
        Root::MapStringVariant::sType = Find("Root.MapStringVariant");
        Root::Variant::sType = Find("Root.Variant");
        Root::VariantTypeNode = Find("Root.VariantType");
        QEN::StrongPtr<Root::APINode> pair = Find("Root.Pair");
        // A null source asks for a new Pair with zero members; otherwise the members are copied.
        // The caller receives a raw block that the release function below has to free.
        pair->Set_CopyFunction([](const void* source) -> void* {
            return source ? std::make_unique<Pair>(*static_cast<const Pair*>(source)).release()
                          : std::make_unique<Pair>().release();
        });
        // The temporary unique pointer takes the block over and deletes it at once as a Pair;
        // deleting it through the void pointer would be undefined.
        pair->Set_ReleaseFunction([](void* block) { std::unique_ptr<Pair>(static_cast<Pair*>(block)); });
        pair->Set_EqualFunction([](const void* a, const void* b) {
            const auto* x = static_cast<const Pair*>(a);
            const auto* y = static_cast<const Pair*>(b);
            return x->A == y->A && x->B == y->B;
        });
        Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
        // This flag is static, so a value left by an earlier test must not carry over.
        Root::Variant::ConstructionError = false;
    }

    void TearDown() override
    {
        // The static handles let go of their nodes before the builder itself is destroyed at the
        // end.
        Root::VariantTypeNode = nullptr;
        Root::Variant::sType.reset();
        Root::MapStringVariant::sType.reset();
        Root::APINode::sType.reset();
        QEN::Abstract::sType.reset();
        Root::SystemInfo::UnresolvedNodes.Clear();
        Root::SystemInfo::LaunchMode = Root::Enum_SystemLaunchMode::E_Client;
        QEN::gAPI.reset();
    }

    // Valid only between SetUp and TearDown, because it goes through the global builder.
    static QEN::StrongPtr<Root::APINode> Find(const String& uri) { return QEN::gAPI->Find(uri); }

    // True when the capture holds exactly one entry, at that level with that text.
    static testing::AssertionResult LoggedOnly(
        const QEN::LogCapture& capture, Root::Enum_LogLevel level, const String& text)
    {
        if (capture.Count() == 1 && capture.Contains(level, text))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "expected only \"" << text << "\"; log:\n" << capture.Text();
    }

    // Holds what parsing the description returned; TearDown leaves it alone, so it is released
    // with the fixture object, after the builder.
    QEN::StrongPtr<Root::APINode> m_root;
};

} // namespace VariantTesting
