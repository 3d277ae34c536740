// The hand-made API tree behind the serializer tests.
#include "SerialTestObjects.h"

#include "Base/Log.h"

#include <cstdio>
#include <fstream>
#include <sstream>

String QENTest::TestNode::GetURI() const
{
    QEN::StrongPtr<TestNode> parent = Parent.lock();
    if (parent && parent->Parent)
        return parent->GetURI() + "." + Name;
    return Name;
}

namespace QENTest {

const QEN::StringArray g_kindNames = { "None", "First", "Second" };
const QEN::StringArray g_optionNames = { "A", "B", "C" };

void Sample::Serialize(QEN::Serial* serial)
{
    static const Point defaultPoint;
    serial->SetThis(this);
    serial->Serialize("Flag", &flag, false);
    serial->Serialize("Byte", &byte, uint8_t(0));
    serial->Serialize("Small", &small, int16_t(0));
    serial->Serialize("Number", &number, 0);
    serial->SerializeOverride("Number", &numberOverride);
    serial->Serialize("Big", &big, int64_t(0));
    serial->Serialize("Single", &single, 0.0f);
    serial->Serialize("Real", &real, 0.0);
    serial->Serialize("Text", &text, String());
    serial->Serialize("Kind", g_kindNames, &kind, 0);
    serial->SerializeFlags("Options", g_optionNames, &options, 0);
    serial->SerializeFlags("WideOptions", g_optionNames, &wideOptions, int64_t(0));
    serial->Serialize("Bools", &bools);
    serial->Serialize("Bytes", &bytes);
    serial->Serialize("Shorts", &shorts);
    serial->Serialize("Ints", &ints);
    serial->Serialize("Longs", &longs);
    serial->Serialize("Floats", &floats);
    serial->Serialize("Doubles", &doubles);
    serial->Serialize("Texts", &texts);
    serial->SerializeMember("Point", &point, &defaultPoint);
    serial->SerializeConnection("Points", &points);
    serial->SerializePointer("Child", &child, sType.lock(), nullptr, false);
    serial->SerializePointer("Peer", &peer, sType.lock(), false);
    serial->SerializeChildren("Children", &children, sType.lock(), nullptr);
    // The pattern generated for a member of dynamic type.
    if (!(serial->IsSkippingDefaults() && !shape)) {
        int32_t count = 1;
        serial->Begin("Shape", &count, false, true);
        StrongPtr<Abstract> object = shape;
        if (serial->GetSkipDepth() == 0 && count != 0)
            serial->SerializeDynamic("Shape", &object, Shape::sType.lock(), String());
        if (count == 0)
            object.reset();
        shape = QEN::detail::HandleAs<Shape>(object);
        serial->End("Shape", true);
    }
    serial->SerializeDynamicChildren("Shapes", &shapes);
    serial->SerializeAPINode("TypeRef", &typeRef, String(), false);
}

namespace {

TestTree* g_tree = nullptr;

StrongPtr<Abstract> NewSample()
{
    StrongPtr<Sample> sample = QEN::NewPtr<Sample>();
    sample->Constructor();
    sample->PostInit();
    return sample;
}

StrongPtr<Abstract> NewCircle()
{
    return QEN::NewPtr<Circle>();
}

StrongPtr<Abstract> NewSquare()
{
    return QEN::NewPtr<Square>();
}

StrongPtr<QENTest::TestNode> Descend(StrongPtr<QENTest::TestNode> node, const QEN::StringArray& names)
{
    for (const String& name : names) {
        StrongPtr<QENTest::TestNode> next;
        for (const StrongPtr<QENTest::TestNode>& child : node->Children) {
            if (child->Name == name)
                next = child;
        }
        if (!next)
            return {};
        node = next;
    }
    return node;
}

QEN::StringArray SplitDots(const String& text)
{
    QEN::StringArray parts;
    std::stringstream stream(text);
    String part;
    while (std::getline(stream, part, '.'))
        parts.push_back(part);
    return parts;
}

StrongPtr<QENTest::TestNode> FindURI(const String& uri, const StrongPtr<Abstract>&)
{
    return g_tree->Find(uri);
}

// The test tree makes every type node, so each one is a TestNode.
StrongPtr<QENTest::TestNode> Own(const StrongPtr<QEN::TypeNode>& node)
{
    return QEN::StaticCast<QENTest::TestNode>(node);
}

StrongPtr<QENTest::TestNode> AsNode(const StrongPtr<Abstract>& object)
{
    if (!dynamic_cast<QENTest::TestNode*>(object.Ptr()))
        return {};
    return QEN::StaticCast<QENTest::TestNode>(object);
}

} // namespace

TestTree::TestTree()
{
    g_tree = this;
    root = QEN::NewPtr<QENTest::TestNode>();
    root->Name = "Root";
    root->NodeType = 0;
    StrongPtr<QENTest::TestNode> test = Add(root, "Test", 2);
    abstractType = Add(root, "Abstract", 4);
    apiNodeType = Add(root, "APINode", 4, abstractType);
    sampleType = Add(test, "Sample", 4, abstractType);
    sampleType->Create = &NewSample;
    shapeType = Add(test, "Shape", 4, abstractType);
    circleType = Add(test, "Circle", 4, shapeType);
    circleType->Create = &NewCircle;
    squareType = Add(test, "Square", 4, shapeType);
    squareType->Create = &NewSquare;
    otherType = Add(test, "Other", 4, abstractType);
    scriptType = Add(root, "Script", 4, abstractType);
    scriptType->Create = [] { return StrongPtr<Abstract>(QEN::NewPtr<QENTest::TestScript>()); };
    QENTest::TestScript::sType = scriptType;
    Add(sampleType, "Number", 5);
    Add(sampleType, "Child", 5)->Default = "null";
    Add(sampleType, "Argument", 8);

    Abstract::sType = abstractType;
    QENTest::TestNode::sType = apiNodeType;
    Sample::sType = sampleType;
    Shape::sType = shapeType;
    Circle::sType = circleType;
    Square::sType = squareType;

    QEN::ObjectModelHooks objectHooks;
    objectHooks.APINodeType = &QENTest::TestNode::sType;
    objectHooks.TypeURI = [](const StrongPtr<QEN::TypeNode>& type) { return type->GetURI(); };
    objectHooks.FindType = [](const String& uri) { return StrongPtr<QEN::TypeNode>(g_tree->Find(uri)); };
    m_previousObjectHooks = QEN::SetObjectModelHooks(objectHooks);

    QEN::SerialHooks hooks;
    hooks.FindURI = [](const String& uri, const StrongPtr<Abstract>& domain) {
        return StrongPtr<QEN::TypeNode>(FindURI(uri, domain));
    };
    hooks.FindInTree = [](const StrongPtr<Abstract>& context, const QEN::StringArray& names) {
        StrongPtr<QENTest::TestNode> node = AsNode(context);
        while (node && node->Parent)
            node = node->Parent.lock();
        return StrongPtr<QEN::TypeNode>(node ? Descend(node, names) : StrongPtr<QENTest::TestNode>());
    };
    hooks.CallFindURI = [](const StrongPtr<QEN::TypeNode>&, const String& uri, const StrongPtr<Abstract>&) {
        return StrongPtr<Abstract>(g_tree->Find(uri));
    };
    hooks.IsA = [](const StrongPtr<QEN::TypeNode>& type, const StrongPtr<QEN::TypeNode>& base) {
        for (StrongPtr<QENTest::TestNode> node = Own(type); node; node = node->BaseType.lock()) {
            if (node == base)
                return true;
        }
        return false;
    };
    hooks.NodeType = [](const StrongPtr<QEN::TypeNode>& node) { return Own(node)->NodeType; };
    hooks.New = [](const StrongPtr<QEN::TypeNode>& type) {
        if (Own(type)->Create)
            return Own(type)->Create();
        QEN::Log(
            QEN::LogProcess::E_Engine, QEN::LogLevel::E_Warning, "Cannot create instance of class: " + type->GetURI());
        return StrongPtr<Abstract>();
    };
    hooks.FindMember = [](const StrongPtr<QEN::TypeNode>& type, const String& name) {
        return StrongPtr<QEN::TypeNode>(type ? Descend(Own(type), { name }) : StrongPtr<QENTest::TestNode>());
    };
    hooks.HasDefault = [](const StrongPtr<QEN::TypeNode>& member) {
        return !Own(member)->Default.empty() && Own(member)->Default != "null";
    };
    hooks.ObjectAsNode = [](const StrongPtr<Abstract>& object) { return StrongPtr<QEN::TypeNode>(AsNode(object)); };
    hooks.ScriptType = &QENTest::TestScript::sType;
    hooks.NewScript = [] { return StrongPtr<Abstract>(QEN::NewPtr<QENTest::TestScript>()); };
    hooks.ObjectAsScript = [](const StrongPtr<Abstract>& object) {
        return StrongPtr<Abstract>(QEN::detail::HandleAs<QENTest::TestScript>(object));
    };
    m_previousSerialHooks = QEN::SetSerialHooks(hooks);
}

TestTree::~TestTree()
{
    QEN::SetSerialHooks(m_previousSerialHooks);
    QEN::SetObjectModelHooks(m_previousObjectHooks);
    g_tree = nullptr;
}

StrongPtr<QENTest::TestNode> TestTree::Add(const StrongPtr<QENTest::TestNode>& parent, const String& name,
    int32_t nodeType, const StrongPtr<QENTest::TestNode>& base)
{
    StrongPtr<QENTest::TestNode> node = QEN::NewPtr<QENTest::TestNode>();
    node->Name = name;
    node->NodeType = nodeType;
    node->BaseType = base;
    node->Parent = parent;
    parent->Children.push_back(node);
    return node;
}

StrongPtr<QENTest::TestNode> TestTree::Find(const String& uri) const
{
    if (uri.empty() || uri == "void")
        return {};
    if (StrongPtr<QENTest::TestNode> node = Descend(root, SplitDots(uri)))
        return node;
    StrongPtr<QENTest::TestNode>& node = const_cast<TestTree*>(this)->unresolved[uri];
    if (!node) {
        node = QEN::NewPtr<QENTest::TestNode>();
        node->Name = uri;
        node->NodeType = 12;
    }
    return node;
}

StrongPtr<Sample> MakeFullSample(const TestTree& tree)
{
    StrongPtr<Sample> sample = QEN::StaticCast<Sample>(NewSample());
    sample->flag = true;
    sample->byte = 200;
    sample->small = -300;
    sample->number = 123456;
    sample->numberOverride = true;
    sample->big = -(int64_t(1) << 40);
    sample->single = 1.25f;
    sample->real = 0.1;
    sample->text = "h\xc3\xa9llo <&> \"quoted\"";
    sample->kind = 2;
    sample->options = 5;
    sample->wideOptions = 6;
    sample->bools = { true, false, true };
    sample->bytes = { 0, 1, 254, 255 };
    sample->shorts = { -1, 2 };
    sample->ints = { 7, -8, 9 };
    sample->longs = { int64_t(1) << 50 };
    sample->floats = { 0.5f, -3.75f };
    sample->doubles = { 1e300, -0.3 };
    sample->texts = { "first", "", "third" };
    sample->point = { 3, -4 };
    sample->points = { { 1, 2 }, { 0, 0 }, { 5, 6 } };
    sample->child = QEN::StaticCast<Sample>(NewSample());
    sample->child->number = 42;
    sample->child->numberOverride = true;
    sample->child->text = "child";
    for (int i = 0; i < 2; ++i) {
        StrongPtr<Sample> element = QEN::StaticCast<Sample>(NewSample());
        element->number = 100 + i;
        element->numberOverride = true;
        sample->children.push_back(element);
    }
    StrongPtr<Circle> circle = QEN::NewPtr<Circle>();
    circle->radius = 2.5f;
    sample->shape = circle;
    StrongPtr<Square> square = QEN::NewPtr<Square>();
    square->side = 7;
    sample->shapes = { square, QEN::NewPtr<Circle>() };
    sample->typeRef = tree.squareType;
    return sample;
}

void ExpectSameSample(const Sample& expected, const Sample& actual)
{
    EXPECT_EQ(actual.flag, expected.flag);
    EXPECT_EQ(actual.byte, expected.byte);
    EXPECT_EQ(actual.small, expected.small);
    EXPECT_EQ(actual.number, expected.number);
    EXPECT_EQ(actual.numberOverride, expected.numberOverride);
    EXPECT_EQ(actual.big, expected.big);
    EXPECT_EQ(actual.single, expected.single);
    EXPECT_EQ(actual.real, expected.real);
    EXPECT_EQ(actual.text, expected.text);
    EXPECT_EQ(actual.kind, expected.kind);
    EXPECT_EQ(actual.options, expected.options);
    EXPECT_EQ(actual.wideOptions, expected.wideOptions);
    EXPECT_EQ(actual.bools, expected.bools);
    EXPECT_EQ(actual.bytes, expected.bytes);
    EXPECT_EQ(actual.shorts, expected.shorts);
    EXPECT_EQ(actual.ints, expected.ints);
    EXPECT_EQ(actual.longs, expected.longs);
    EXPECT_EQ(actual.floats, expected.floats);
    EXPECT_EQ(actual.doubles, expected.doubles);
    EXPECT_EQ(actual.texts, expected.texts);
    EXPECT_EQ(actual.point, expected.point);
    EXPECT_EQ(actual.points, expected.points);
    EXPECT_EQ(actual.typeRef.lock(), expected.typeRef.lock());
    ASSERT_EQ(bool(actual.child), bool(expected.child));
    if (expected.child) {
        SCOPED_TRACE("child");
        ExpectSameSample(*expected.child, *actual.child);
    }
    ASSERT_EQ(actual.children.size(), expected.children.size());
    for (size_t i = 0; i < expected.children.size(); ++i) {
        SCOPED_TRACE("children " + std::to_string(i));
        ExpectSameSample(*expected.children[i], *actual.children[i]);
    }
    auto sameShape = [](const StrongPtr<Shape>& a, const StrongPtr<Shape>& b) {
        ASSERT_EQ(bool(a), bool(b));
        if (!a)
            return;
        ASSERT_EQ(a->GetType().lock(), b->GetType().lock());
        if (auto* circle = dynamic_cast<Circle*>(a.Ptr()))
            EXPECT_EQ(circle->radius, static_cast<Circle*>(b.Ptr())->radius);
        if (auto* square = dynamic_cast<Square*>(a.Ptr()))
            EXPECT_EQ(square->side, static_cast<Square*>(b.Ptr())->side);
    };
    sameShape(expected.shape, actual.shape);
    ASSERT_EQ(actual.shapes.size(), expected.shapes.size());
    for (size_t i = 0; i < expected.shapes.size(); ++i)
        sameShape(expected.shapes[i], actual.shapes[i]);
}

String ReadFile(const String& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

int RunCommand(const String& command, String* output)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        if (output)
            output->append(buffer, read);
    }
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace QENTest
