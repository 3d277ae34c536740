// A hand-made API tree and a sample class with every kind of member, for the serializer tests.
#pragma once

#include "Base/Abstract.h"
#include "Base/Array.h"
#include "Base/ObjectModelHooks.h"
#include "Base/Serial.h"
#include "Base/SerialHooks.h"
#include "Base/TypeName.h"
#include "Base/TypeNode.h"

#include <gtest/gtest.h>

#include <map>

namespace QENTest {

using QEN::Abstract;
using QEN::Array;
using QEN::StrongPtr;
using QEN::WeakPtr;

// Only what the serializers ask of a type node: name, kind, base type, place in the tree and a creator.
class TestNode : public QEN::TypeNode {
    QEN_OBJECT(TestNode)

public:
    String GetURI() const override;

    String Name;
    int32_t NodeType = 4;
    QEN::WeakPtr<TestNode> BaseType;
    QEN::WeakPtr<TestNode> Parent;
    QEN::Array<QEN::StrongPtr<TestNode>> Children;
    QEN::StrongPtr<QEN::Abstract> (*Create)() = nullptr;
    String Default;

protected:
    TestNode() = default;
};

// A script is only held and compared here.
class TestScript : public QEN::Abstract {
    QEN_OBJECT(TestScript)

protected:
    TestScript() = default;
};

// A structure value with its own Serialize.
struct Point {
    int32_t x = 0;
    int32_t y = 0;

    void Serialize(QEN::Serial* serial)
    {
        serial->Serialize("X", &x, 0);
        serial->Serialize("Y", &y, 0);
    }
    bool operator==(const Point& other) const = default;
};

class Shape : public Abstract {
    QEN_OBJECT(Shape)

protected:
    Shape() = default;
};

class Circle : public Shape {
    QEN_OBJECT(Circle)

public:
    void Serialize(QEN::Serial* serial) override
    {
        serial->SetThis(this);
        serial->Serialize("Radius", &radius, 1.0f);
    }
    float radius = 1.0f;

protected:
    Circle() = default;
};

class Square : public Shape {
    QEN_OBJECT(Square)

public:
    void Serialize(QEN::Serial* serial) override
    {
        serial->SetThis(this);
        serial->Serialize("Side", &side, 0);
    }
    int32_t side = 0;

protected:
    Square() = default;
};

extern const QEN::StringArray g_kindNames;
extern const QEN::StringArray g_optionNames;

// One member of every kind that generated Serialize bodies use.
class Sample : public Abstract {
    QEN_OBJECT(Sample)

public:
    void Serialize(QEN::Serial* serial) override;

    bool flag = false;
    uint8_t byte = 0;
    int16_t small = 0;
    int32_t number = 0;
    bool numberOverride = false;
    int64_t big = 0;
    float single = 0;
    double real = 0;
    String text;
    int32_t kind = 0;
    int32_t options = 0;
    int64_t wideOptions = 0;
    Array<bool> bools;
    Array<uint8_t> bytes;
    Array<int16_t> shorts;
    Array<int32_t> ints;
    Array<int64_t> longs;
    Array<float> floats;
    Array<double> doubles;
    Array<String> texts;
    Point point;
    Array<Point> points;
    StrongPtr<Sample> child;
    WeakPtr<Sample> peer;
    Array<StrongPtr<Sample>> children;
    StrongPtr<Shape> shape;
    Array<StrongPtr<Shape>> shapes;
    WeakPtr<QEN::TypeNode> typeRef;

protected:
    Sample() = default;
};

// Installs the hooks over a small tree (Test.Sample, Test.Shape, Test.Circle, Test.Square, Test.Other)
// while it lives.
class TestTree {
public:
    TestTree();
    ~TestTree();

    StrongPtr<QENTest::TestNode> Find(const String& uri) const;
    StrongPtr<QENTest::TestNode> Add(const StrongPtr<QENTest::TestNode>& parent, const String& name, int32_t nodeType,
        const StrongPtr<QENTest::TestNode>& baseType = {});

    StrongPtr<QENTest::TestNode> root;
    StrongPtr<QENTest::TestNode> abstractType;
    StrongPtr<QENTest::TestNode> apiNodeType;
    StrongPtr<QENTest::TestNode> sampleType;
    StrongPtr<QENTest::TestNode> shapeType;
    StrongPtr<QENTest::TestNode> circleType;
    StrongPtr<QENTest::TestNode> squareType;
    StrongPtr<QENTest::TestNode> otherType;
    StrongPtr<QENTest::TestNode> scriptType;
    std::map<String, StrongPtr<QENTest::TestNode>> unresolved;

private:
    QEN::ObjectModelHooks m_previousObjectHooks;
    QEN::SerialHooks m_previousSerialHooks;
};

// A sample with every member set away from its default, an owned child, children and shapes.
StrongPtr<Sample> MakeFullSample(const TestTree& tree);
// Compares every member that the serializers store (the weak peer is not stored by value).
void ExpectSameSample(const Sample& expected, const Sample& actual);

// Reads the file a test wrote, whole.
String ReadFile(const String& path);
// Runs a shell command and gives its exit status and standard output.
int RunCommand(const String& command, String* output = nullptr);

} // namespace QENTest

QEN_READABLE_TYPE_NAME(QENTest::Point, "struct QENTest::Point")
