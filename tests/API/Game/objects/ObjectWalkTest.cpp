// The walks over object trees whose arrays share objects, list one twice or lead round a ring (as member copies can
// make them): each tick of the tree ticks every object once, a draw draws an object at each place an array lists it
// and walks its children once, and the matrix, clone, listing and release walks end, checked against a plain walk
// over the arrays written here. The usual tree keeps its order.
#include "GameObjectFixture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace GameTest;
using ObjectPtr = QEN::StrongPtr<Game::Object>;

// Every tick and draw of these objects, in order.
std::vector<std::string>& Ticked()
{
    static std::vector<std::string> names;
    return names;
}

std::vector<std::string>& Drawn()
{
    static std::vector<std::string> names;
    return names;
}

class Counted : public Game::Object {
public:
    static QEN::StrongPtr<Counted> Make(const String& name)
    {
        QEN::StrongPtr<Counted> object = QEN::NewPtr<Counted>();
        object->Name = name;
        return object;
    }
    void Func_Tick() override
    {
        Ticked().push_back(Name);
        Game::Object::Func_Tick();
    }
    void Func_DrawProcess(const QEN::StrongPtr<Game::Scene>& scene) override
    {
        Drawn().push_back(Name);
        Game::Object::Func_DrawProcess(scene);
    }
};

using Objects = std::map<std::string, QEN::StrongPtr<Counted>>;

// Links the holder's array as given, without the tree operations' checks (a member copy does the same); a child keeps
// the parent it has, so that the parent links stay a tree.
void List(Game::Object& holder, const std::vector<Game::Object*>& children)
{
    holder.Children.clear();
    for (Game::Object* child : children) {
        holder.Children.push_back(child->GetThis().lock());
        if (!child->Parent.lock())
            child->Parent = holder.GetThis();
    }
}

struct Shape {
    const char* what;
    std::function<void(Game::Scene& scene, Objects& objects)> build;
};

Game::Object* Made(Objects& objects, const std::string& name)
{
    QEN::StrongPtr<Counted>& object = objects[name];
    if (!object)
        object = Counted::Make(name);
    return object.Ptr();
}

void Diamond(Game::Scene& scene, Objects& objects, int levels)
{
    auto x = [&](int i) { return Made(objects, "X" + std::to_string(i)); };
    auto y = [&](int i) { return Made(objects, "Y" + std::to_string(i)); };
    List(scene, { x(0), y(0) });
    for (int i = 0; i + 1 < levels; ++i) {
        List(*x(i), { x(i + 1), y(i + 1) });
        List(*y(i), { x(i + 1), y(i + 1) });
    }
}

const Shape kShapes[] = {
    { "a tree",
        [](Game::Scene& scene, Objects& o) {
            List(scene, { Made(o, "A"), Made(o, "E") });
            List(*o["A"], { Made(o, "B"), Made(o, "C") });
            List(*o["C"], { Made(o, "D") });
        } },
    { "a child listed twice",
        [](Game::Scene& scene, Objects& o) {
            List(scene, { Made(o, "A") });
            List(*o["A"], { Made(o, "B"), o["B"].Ptr() });
            List(*o["B"], { Made(o, "C") });
        } },
    { "a child two objects list",
        [](Game::Scene& scene, Objects& o) {
            List(scene, { Made(o, "A"), Made(o, "B") });
            List(*o["A"], { Made(o, "C") });
            List(*o["B"], { o["C"].Ptr() });
            List(*o["C"], { Made(o, "D") });
        } },
    { "a diamond of 30 levels", [](Game::Scene& scene, Objects& o) { Diamond(scene, o, 30); } },
    { "a ring of two",
        [](Game::Scene& scene, Objects& o) {
            List(scene, { Made(o, "A") });
            List(*o["A"], { Made(o, "B") });
            List(*o["B"], { o["A"].Ptr(), Made(o, "C") });
        } },
    { "an object its own child",
        [](Game::Scene& scene, Objects& o) {
            List(scene, { Made(o, "A") });
            List(*o["A"], { o["A"].Ptr(), Made(o, "B") });
        } },
    { "a ring back to the scene",
        [](Game::Scene& scene, Objects& o) {
            List(scene, { Made(o, "A") });
            List(*o["A"], { Made(o, "B") });
            o["B"]->Children.push_back(QEN::StrongPtr<Game::Object>(scene.GetThis().lock()));
        } },
};

// The plain walk the counts are checked against: every object the arrays reach, once, and how often the arrays of
// those objects (the root's too) list each one.
struct Reach {
    std::set<const Game::Object*> reached;
    std::map<std::string, size_t> listed;
};

Reach ReachOf(Game::Object& root)
{
    Reach reach;
    std::vector<Game::Object*> pending { &root };
    std::set<const Game::Object*> walked { &root };
    while (!pending.empty()) {
        Game::Object* holder = pending.back();
        pending.pop_back();
        for (const ObjectPtr& child : holder->Children) {
            ++reach.listed[child->Name];
            if (child.Ptr() != &root)
                reach.reached.insert(child.Ptr());
            if (walked.insert(child.Ptr()).second)
                pending.push_back(child.Ptr());
        }
    }
    return reach;
}

size_t Times(const std::vector<std::string>& names, const std::string& name)
{
    return size_t(std::count(names.begin(), names.end(), name));
}

class ObjectWalk : public GameObjectFixture { };

TEST_F(ObjectWalk, TicksEachObjectOnceAndDrawsEachPlaceWhateverTheArraysHold)
{
    constexpr int kTicks = 3;
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.what);
        QEN::StrongPtr<Game::Scene> scene = MakeScene("S", nullptr);
        Objects objects;
        shape.build(*scene, objects);
        const Reach reach = ReachOf(*scene);

        Ticked().clear();
        for (int i = 0; i < kTicks; ++i)
            scene->Func_Tick();
        Drawn().clear();
        scene->Func_DrawProcess(scene);
        for (const auto& [name, object] : objects) {
            SCOPED_TRACE(name);
            EXPECT_EQ(Times(Ticked(), name), size_t(kTicks));
            EXPECT_EQ(Times(Drawn(), name), reach.listed.at(name));
            EXPECT_FLOAT_EQ(object->Time, float(kTicks * Root::SystemInfo::TickInterval));
        }
        // The listing keeps each place and enters each object once.
        size_t places = 0;
        for (const auto& [name, times] : reach.listed)
            places += times;
        EXPECT_EQ(scene->Func_GetAllChildren().size(), places);

        for (const auto& [name, object] : objects)
            object->MatrixPrepared = true;
        scene->Func_MatrixUnprepare();
        for (const auto& [name, object] : objects)
            EXPECT_FALSE(object->MatrixPrepared) << name;
        for (const auto& [name, object] : objects)
            object->MatrixPrepared = true;
        Game::Scene::UnprepareMovingMatrices(*scene);
        for (const auto& [name, object] : objects)
            EXPECT_FALSE(object->MatrixPrepared) << name;

        // The copy shares its clones as the source shares its objects, and leaves out the places that close a ring.
        QEN::StrongPtr<Game::Scene> copy = Game::CastTo<Game::Scene>(scene->AbstractClone());
        ASSERT_TRUE(copy);
        const Reach copied = ReachOf(*copy);
        EXPECT_EQ(copied.reached.size(), reach.reached.size());
        for (const Game::Object* object : copied.reached)
            EXPECT_FALSE(reach.reached.count(object)) << object->Name;
        std::vector<QEN::WeakPtr<Game::Object>> clones;
        for (const Game::Object* object : copied.reached)
            clones.push_back(object->GetThis());
        copy = nullptr;
        for (const QEN::WeakPtr<Game::Object>& clone : clones)
            EXPECT_FALSE(clone.lock()) << "a clone kept by a ring";

        // The rings are the test's own: they go before the objects do.
        for (const auto& [name, object] : objects)
            object->Children.clear();
    }
}

TEST_F(ObjectWalk, TheUsualTreeTicksAndDrawsInItsOrder)
{
    QEN::StrongPtr<Game::Scene> scene = MakeScene("S", nullptr);
    Objects objects;
    kShapes[0].build(*scene, objects);
    Ticked().clear();
    scene->Func_Tick();
    scene->Func_Tick();
    Drawn().clear();
    scene->Func_DrawProcess(scene);
    const std::vector<std::string> order { "A", "B", "C", "D", "E" };
    std::vector<std::string> twice = order;
    twice.insert(twice.end(), order.begin(), order.end());
    EXPECT_EQ(Ticked(), twice);
    EXPECT_EQ(Drawn(), order);
    // A tick asked of one object is a walk of its own.
    Ticked().clear();
    objects["C"]->Func_Tick();
    objects["A"]->Func_Tick();
    EXPECT_EQ(Ticked(), (std::vector<std::string> { "C", "D", "A", "B", "C", "D" }));
}

} // namespace
