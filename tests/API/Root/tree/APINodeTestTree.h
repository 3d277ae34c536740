// A small API tree read from hand-written descriptions, shared by the API node tests.
#pragma once

#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/LogCapture.h"
#include "Engine/ApiBuilder.h"

#include <gtest/gtest.h>

namespace APINodeTesting {

// The part of the Root module the tests lean on: intrinsic types, the Abstract type and the node class.
inline const char* const RootDescription = R"(<?xml version="1.0" encoding="UTF-8"?>
<namespace Name="Root">
    <type Name="byte" Flags="intrinsic"/>
    <type Name="int" Flags="intrinsic"/>
    <type Name="Long" Flags="intrinsic"/>
    <type Name="float" Flags="intrinsic"/>
    <type Name="double" Flags="intrinsic"/>
    <type Name="bool" Flags="intrinsic"/>
    <type Name="String" Flags="intrinsic"/>
    <type Name="LocalizedString" Flags="intrinsic"/>
    <type Name="Abstract"/>
    <class Name="APINode" Type="Abstract"/>
    <class Name="Value" Type="Abstract"/>
</namespace>
)";

// A module with a class, properties of several kinds, a method with a default argument, an enum, a flag
// set, a derived class, a reference to a class declared further down, and a constructor.
inline const char* const ShapesDescription = R"(<?xml version="1.0" encoding="UTF-8"?>
<namespace Name="Shapes" Description="Drawable shapes.">
    <enum Name="Fill">
        <const Name="None"/>
        <const Name="Solid"/>
        <const Name="Hatched"/>
    </enum>
    <flags Name="Edges">
        <const Name="Left"/>
        <const Name="Top"/>
        <const Name="Right"/>
    </flags>
    <class Name="Shape" Type="Abstract" Description="A drawable shape.">
        <function>
            <arg Name="Width" Type="float"/>
            <arg Name="Height" Type="float" Default="1.0"/>
        </function>
        <property Name="Width" Type="float" Default="1.0"/>
        <property Name="Label" Type="String" Alias="Caption"/>
        <property Name="Fill" Type="Shapes.Fill" Default="Shapes.Fill.Solid"/>
        <property Name="Edges" Type="Shapes.Edges" Default="Shapes.Edges.Left|Shapes.Edges.Top"/>
        <property Name="Owner" Flags="weak" Type="Shapes.Circle"/>
        <property Name="Count" Flags="static,readonly" Type="int" Visibility="runtime"/>
        <function Name="Resize" Type="bool" Difficulty="advanced">
            <arg Name="Width" Type="float"/>
            <arg Name="Height" Type="float" Default="1.0"/>
        </function>
        <event Name="Changed"/>
    </class>
    <class Name="Circle" Type="Shapes.Shape">
        <property Name="Radius" Type="float" TickCallInterval="0.02"/>
        <property Name="Center" Flags="override" Type="Shapes.Shape"/>
    </class>
    <class Name="Ring" Type="Shapes.Circle" NetworkFlags="client,ordered" EditorFlags="Property_AutoSelect"/>
</namespace>
)";

class Tree : public testing::Test {
protected:
    void SetUp() override
    {
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        m_root = QEN::gAPI->ReadPluginText(RootDescription);
        m_shapes = QEN::gAPI->ReadPluginText(ShapesDescription);
        QEN::gAPI->ResolveIntrinsics();
        // What the type registration does for the two classes the tree itself relies on.
        QEN::Abstract::sType = QEN::gAPI->mAbstract;
        QEN::StrongPtr<Root::APINode> nodeType = Find("Root.APINode");
        nodeType->Set_EqualFunction(&Root::APINode::EqualValues);
        Root::APINode::sType = nodeType;
    }

    void TearDown() override
    {
        Root::APINode::sType.reset();
        QEN::Abstract::sType.reset();
        Root::SystemInfo::UnresolvedNodes.Clear();
        QEN::gAPI.reset();
    }

    static QEN::StrongPtr<Root::APINode> Find(const String& uri) { return QEN::gAPI->Find(uri); }

    static QEN::StrongPtr<Root::APINode> NewNode(Root::Enum_APINodeType type, const String& name)
    {
        QEN::StrongPtr<Root::APINode> node = Root::APINode::Func__New();
        node->NodeType = int32_t(type);
        node->Name = name;
        return node;
    }

    QEN::StrongPtr<Root::APINode> m_root;
    QEN::StrongPtr<Root::APINode> m_shapes;
};

} // namespace APINodeTesting

// The suite of every API node test.
class APINode : public APINodeTesting::Tree { };
