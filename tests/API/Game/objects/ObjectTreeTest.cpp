// The walks over object trees: the world values along random chains against the recursive rules written here, the
// refusals of attachments that would close a cycle or grow a tree too deep, and a tree deeper than any attachment
// makes (built member by member, as only a member copy could) walked, cloned and released without going past the
// deepest level.
#include "GameObjectFixture.h"

#include "API/Game/objects/ObjectTreeInternal.h"
#include "API/Root/values/Matrix4x4.h"
#include "Base/LogCapture.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

using namespace GameTest;
using Level = Root::Enum_LogLevel;
using Root::Vector3;
using Root::Vector4;
using TreePtr = QEN::StrongPtr<Game::Object>;

class ObjectTree : public GameObjectFixture { };

// ---- The rules, one call per level ----

const Game::Object* ParentOf(const Game::Object& object)
{
    return object.Parent.PtrIfAlive();
}

const Game::Object* NearestWith(const Game::Object& object, bool Game::Object::*flag)
{
    for (const Game::Object* up = ParentOf(object); up; up = ParentOf(*up))
        if (up->*flag)
            return up;
    return nullptr;
}

Vector4 Turned(const Vector4& a, const Vector4& b)
{
    return Vector4::MultiplyQuaternion(a, b).Normalized();
}

Vector3 ScaleWorldRule(const Game::Object& object)
{
    const Game::Object* up = NearestWith(object, &Game::Object::PropagateScale);
    return up ? Vector3::Multiply(ScaleWorldRule(*up), object.Scale) : object.Scale;
}

Vector4 OrientationWorldRule(const Game::Object& object)
{
    const Game::Object* up = NearestWith(object, &Game::Object::PropagateOrientation);
    return up ? Turned(OrientationWorldRule(*up), object.Orientation) : object.Orientation;
}

Vector4 RawNestRule(const Game::Object& object);

Vector4 RawWorldRule(const Game::Object& object)
{
    const Game::Object* parent = ParentOf(object);
    return parent ? Turned(RawNestRule(*parent), object.Orientation) : object.Orientation;
}

Vector4 RawNestRule(const Game::Object& object)
{
    if (object.PropagateOrientation)
        return RawWorldRule(object);
    const Game::Object* parent = ParentOf(object);
    return parent ? RawNestRule(*parent) : Vector4();
}

Root::Matrix4x4 NestRule(const Game::Object& object)
{
    const Game::Object* parent = ParentOf(object);
    const Root::Matrix4x4 above = parent ? NestRule(*parent) : Root::Matrix4x4();
    return Root::Matrix4x4::CreateTransformation(object.PropagatePosition ? object.Position : Vector3(),
        object.PropagateScale ? object.Scale : Vector3(1, 1, 1),
        object.PropagateOrientation ? object.Orientation : Vector4(), above);
}

Vector3 PositionWorldRule(const Game::Object& object)
{
    const Game::Object* parent = ParentOf(object);
    return parent ? NestRule(*parent).TransformPosition(object.Position) : object.Position;
}

size_t Reports(const QEN::LogCapture& log, const String& text)
{
    size_t count = 0;
    for (const auto& entry : log.Entries())
        count += entry.message == text;
    return count;
}

// Random chains of random objects: every world value, asked of every object, is what the rules give, bit for bit.
TEST_F(ObjectTree, WorldValuesAreThoseOfTheRulesAlongRandomChains)
{
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    std::uniform_real_distribution<float> size(0.5f, 2.0f);
    std::bernoulli_distribution flag(0.5);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<TreePtr> chain;
        // Up to 24 levels: chains past 16 list their ancestors on the heap.
        const int length = 1 + int(random() % 24);
        for (int i = 0; i < length; ++i) {
            TreePtr object = MakeObject("O" + std::to_string(i));
            object->PhysicsType = Game::Enum_PhysicsType::E_Disabled;
            object->Position = Vector3(value(random), value(random), value(random));
            object->Scale = Vector3(size(random), size(random), size(random));
            object->Orientation = Vector4(value(random), value(random), value(random), value(random)).Normalized();
            object->PropagatePosition = flag(random);
            object->PropagateScale = flag(random);
            object->PropagateOrientation = flag(random);
            if (!chain.empty())
                chain.back()->Func__Add_Children(object);
            chain.push_back(object);
        }
        for (const TreePtr& object : chain) {
            SCOPED_TRACE(object->Name);
            EXPECT_EQ(object->Get_ScaleWorld(), ScaleWorldRule(*object));
            EXPECT_EQ(object->Get_OrientationWorld(), OrientationWorldRule(*object));
            EXPECT_EQ(object->Get_RawOrientationWorld(), RawWorldRule(*object));
            EXPECT_EQ(object->Get_RawOrientationNest(), RawNestRule(*object));
            EXPECT_EQ(object->Get_PositionWorld(), PositionWorldRule(*object));
        }
        // Matrices made from the deepest object up, after a change at the top.
        chain.front()->Set_Position(Vector3(value(random), 0, 0));
        chain.front()->Func_MatrixUnprepare();
        EXPECT_EQ(chain.back()->Get_PositionWorld(), PositionWorldRule(*chain.back()));
    }
}

// Chains around and far past the ancestors an orientation read lists without an allocation (15 to 17, 40 and 1,000
// levels): every object's raw nest and world orientations are those composed by hand from the top down, bit for bit,
// whichever objects pass their orientation on.
TEST_F(ObjectTree, DeepChainsTurnAsTheirOrientationsComposedByHand)
{
    std::mt19937 random(20270103);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::bernoulli_distribution flag(0.7);
    for (const int length : { 15, 16, 17, 40, 1000 }) {
        SCOPED_TRACE(testing::Message() << length << " levels");
        std::vector<TreePtr> chain;
        for (int i = 0; i < length; ++i) {
            TreePtr object = MakeObject("D" + std::to_string(i));
            object->PhysicsType = Game::Enum_PhysicsType::E_Disabled;
            object->Orientation = Vector4(value(random), value(random), value(random), value(random)).Normalized();
            object->PropagateOrientation = i == 0 || flag(random);
            if (!chain.empty())
                ASSERT_EQ(Game::RefusedAttachment(*chain.back(), *object), nullptr);
            if (!chain.empty())
                chain.back()->Func__Add_Children(object);
            chain.push_back(object);
        }
        Vector4 nest;
        for (int i = 0; i < length; ++i) {
            Game::Object& at = *chain[size_t(i)];
            const Vector4 world = i == 0 ? at.Orientation : Turned(nest, at.Orientation);
            nest = at.PropagateOrientation ? world : nest;
            EXPECT_EQ(at.Get_RawOrientationWorld(), world) << "level " << i;
            EXPECT_EQ(at.Get_RawOrientationNest(), nest) << "level " << i;
            if (::testing::Test::HasFailure())
                break;
        }
    }
}

// An attachment is refused, with its reason and nothing changed, when it would close a cycle by children or by parent
// links, or make a tree deeper than its limit; a whole assignment raises the same reason.
TEST_F(ObjectTree, AttachmentsThatCloseACycleOrGrowTooDeepAreRefused)
{
    TreePtr a = MakeObject("A"), b = MakeObject("B"), c = MakeObject("C"), x = MakeObject("X");
    a->Func__Add_Children(b);
    b->Func__Add_Children(c);
    x->Parent = c;
    struct Case {
        const char* name;
        Game::Object* parent;
        Game::Object* child;
        const char* refusal;
    };
    const Case cases[] = {
        { "itself", b.Ptr(), b.Ptr(), Game::kOwnSubtreeText },
        { "its parent", c.Ptr(), b.Ptr(), Game::kOwnSubtreeText },
        { "the top", c.Ptr(), a.Ptr(), Game::kOwnSubtreeText },
        // X names C as its parent without C listing it: below X, C would close a loop of parent links.
        { "a parent link", x.Ptr(), a.Ptr(), Game::kOwnSubtreeText },
        { "beside", a.Ptr(), x.Ptr(), nullptr },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const char* refusal = Game::RefusedAttachment(*entry.parent, *entry.child);
        EXPECT_EQ(refusal ? String(refusal) : String(), entry.refusal ? String(entry.refusal) : String());
    }
    {
        QEN::LogCapture log;
        c->Func__Add_Children(a);
        EXPECT_TRUE(c->Children.empty());
        EXPECT_FALSE(a->Parent.lock());
        EXPECT_TRUE(log.Contains(Level::E_Error, Game::kOwnSubtreeText)) << log.Text();
    }
    EXPECT_THROW(c->Set_Children({ a }), std::invalid_argument);
    EXPECT_THROW(a->Set_Parent(QEN::WeakPtr<Game::Object>(c)), std::invalid_argument);
    EXPECT_TRUE(c->Children.empty());
    EXPECT_FALSE(a->Parent.lock());

    // A chain as deep as a tree may be takes nothing more below it, and no chain above it.
    std::vector<TreePtr> chain { MakeObject("0") };
    for (int i = 1; i < Game::kMaxTreeLevels; ++i) {
        chain.push_back(MakeObject(std::to_string(i)));
        chain[size_t(i) - 1]->Func__Add_Children(chain.back());
        ASSERT_EQ(chain.back()->Parent.lock(), chain[size_t(i) - 1]) << i;
    }
    QEN::LogCapture log;
    TreePtr extra = MakeObject("extra");
    chain.back()->Func__Add_Children(extra);
    TreePtr top = MakeObject("top");
    top->Func__Add_Children(chain.front());
    EXPECT_FALSE(extra->Parent.lock());
    EXPECT_FALSE(chain.front()->Parent.lock());
    EXPECT_EQ(Reports(log, Game::kTreeTooDeepText), 2u) << log.Text();
    EXPECT_EQ(chain.front()->Func_GetAllChildren().size(), size_t(Game::kMaxTreeLevels) - 1);
}

// A chain of 100,000 objects linked member by member: every walk stops at the deepest level a tree has, reports that
// at most once, and the chain is released without a destructor per level on the stack.
TEST_F(ObjectTree, AChainDeeperThanATreeIsWalkedDownToTheLimitAndReleased)
{
    constexpr int kLength = 100000;
    QEN::StrongPtr<RecordingPhysics> physics;
    QEN::StrongPtr<Game::Scene> scene = MakeScene("Deep", &physics);
    TreePtr top = MakeObject("top");
    top->PropagatePosition = true;
    top->Position = Vector3(1, 0, 0);
    scene->Children.push_back(top);
    top->Parent = QEN::WeakPtr<Game::Object>(scene);
    Game::Object* last = top.Ptr();
    for (int i = 1; i < kLength; ++i) {
        TreePtr next = MakeObject("");
        next->PropagatePosition = true;
        next->Position = Vector3(1, 0, 0);
        last->Children.push_back(next);
        next->Parent = last->GetThis();
        last = next.Ptr();
    }
    TreePtr deepest = last->GetThis().lock();
    QEN::LogCapture log;
    const size_t listed = top->Func_GetAllChildren().size();
    EXPECT_GE(listed, size_t(Game::kMaxTreeLevels) - 2);
    EXPECT_LT(listed, size_t(kLength) - 1);
    top->Func_Tick();
    scene->RenderList.clear();
    scene->Func_DrawProcess(scene);
    top->Func_MatrixUnprepare();
    // Ancestors beyond the limit are not taken into account, but the answer comes.
    EXPECT_GT(deepest->Get_PositionWorld().X, 1.0f);
    EXPECT_FALSE(deepest->Get_Scene().lock());
    deepest->Get_RawOrientationWorld();
    deepest->Get_ScaleWorld();
    EXPECT_FALSE(Game::RefusedAttachment(*deepest, *MakeObject("more")) == nullptr);
    QEN::StrongPtr<Game::Object> copy = Game::CastTo<Game::Object>(top->AbstractClone());
    ASSERT_TRUE(copy);
    EXPECT_LT(copy->Func_GetAllChildren().size(), size_t(kLength) - 1);
    EXPECT_LE(Reports(log, "Object tree deeper than 1024 levels: walks go no further down it."), 1u);
    EXPECT_FALSE(log.Contains(Level::E_Fatal, "")) << log.Text();

    QEN::WeakPtr<Game::Object> watch = deepest;
    deepest = nullptr;
    copy = nullptr;
    scene->Children.clear();
    top = nullptr;
    EXPECT_FALSE(watch.lock());
}

} // namespace

// ---- Children as a plain list ----

// Long runs of adds, inserts and removals at the front, the back and in between (the oldest dropped most, as a shower
// of objects does) leave a scene's children in the order of a plain list that makes the same changes, every index
// and every Parent link as the list says, and each removed object out of the tree.
TEST_F(ObjectTree, ChildrenKeepThePlainListsOrderThroughLongRunsOfAddsAndRemovals)
{
    enum class Change {
        Add,
        Insert,
        InsertNearFront,
        RemoveOldest,
        RemoveNearFront,
        RemoveNewest,
        RemoveAt,
        RemoveObject,
        SetAt
    };
    struct Mix {
        const char* name;
        std::vector<std::pair<Change, int>> weights;
    };
    const Mix mixes[] = {
        { "a shower", { { Change::Add, 10 }, { Change::RemoveOldest, 9 } } },
        { "both ends",
            { { Change::Add, 6 }, { Change::RemoveOldest, 3 }, { Change::RemoveNewest, 2 }, { Change::Insert, 1 } } },
        { "anywhere",
            { { Change::Add, 5 }, { Change::Insert, 2 }, { Change::RemoveAt, 3 }, { Change::RemoveObject, 2 },
                { Change::SetAt, 1 } } },
        // As many adds as removals of the oldest: the list stays long and its storage fills and empties in front.
        { "a steady shower", { { Change::Add, 1 }, { Change::RemoveOldest, 1 } } },
        { "the oldest few",
            { { Change::Add, 8 }, { Change::RemoveOldest, 2 }, { Change::RemoveNearFront, 5 },
                { Change::InsertNearFront, 1 } } },
    };
    for (const Mix& mix : mixes) {
        SCOPED_TRACE(mix.name);
        QEN::StrongPtr<Game::Scene> scene = MakeScene("Field", nullptr);
        std::vector<TreePtr> list;
        std::vector<TreePtr> removed;
        std::mt19937 random(911);
        std::vector<Change> draws;
        for (const auto& [change, weight] : mix.weights)
            draws.insert(draws.end(), size_t(weight), change);
        int made = 0;
        const auto make = [&] { return MakeObject("O" + std::to_string(made++)); };
        const auto at = [&](size_t bound) { return int32_t(random() % bound); };
        for (int step = 0; step < 4000; ++step) {
            Change change = draws[random() % draws.size()];
            if ((list.empty() && change != Change::Insert) || (step < 400 && random() % 2 == 0))
                change = Change::Add;
            switch (change) {
            case Change::Add: {
                TreePtr object = make();
                scene->Func__Add_Children(object);
                list.push_back(object);
                break;
            }
            case Change::Insert: {
                const int32_t index = at(list.size() + 1);
                TreePtr object = make();
                scene->Func__InsertAt_Children(index, object);
                list.insert(list.begin() + index, object);
                break;
            }
            case Change::InsertNearFront: {
                const int32_t index = at(std::min<size_t>(list.size(), 3) + 1);
                TreePtr object = make();
                scene->Func__InsertAt_Children(index, object);
                list.insert(list.begin() + index, object);
                break;
            }
            case Change::RemoveNearFront: {
                const int32_t index = at(std::min<size_t>(list.size(), 4));
                removed.push_back(list[size_t(index)]);
                scene->Func__RemoveAt_Children(index);
                list.erase(list.begin() + index);
                break;
            }
            case Change::RemoveOldest:
                removed.push_back(list.front());
                scene->Func__Remove_Children(list.front());
                list.erase(list.begin());
                break;
            case Change::RemoveNewest:
                removed.push_back(list.back());
                scene->Func__RemoveAt_Children(int32_t(list.size()) - 1);
                list.pop_back();
                break;
            case Change::RemoveAt: {
                const int32_t index = at(list.size());
                removed.push_back(list[size_t(index)]);
                scene->Func__RemoveAt_Children(index);
                list.erase(list.begin() + index);
                break;
            }
            case Change::RemoveObject: {
                const int32_t index = at(list.size());
                removed.push_back(list[size_t(index)]);
                scene->Func__Remove_Children(list[size_t(index)]);
                list.erase(list.begin() + index);
                break;
            }
            case Change::SetAt: {
                const int32_t index = at(list.size());
                removed.push_back(list[size_t(index)]);
                TreePtr object = make();
                scene->Func__SetAt_Children(index, object);
                list[size_t(index)] = object;
                break;
            }
            }
            // Every change is checked at both ends and at one place between; the whole list every 97 changes.
            const int32_t size = scene->Func__Size_Children();
            ASSERT_EQ(size_t(size), list.size()) << "step " << step;
            if (list.empty())
                continue;
            const size_t middle = size_t(at(list.size()));
            ASSERT_EQ(scene->Func__GetAt_Children(0), list.front()) << "step " << step;
            ASSERT_EQ(scene->Func__GetBackAt_Children(0), list.back()) << "step " << step;
            ASSERT_EQ(scene->Func__GetAt_Children(int32_t(middle)), list[middle]) << "step " << step;
            if (step % 97 != 0)
                continue;
            for (size_t i = 0; i < list.size(); ++i) {
                ASSERT_EQ(scene->Children[i], list[i]) << "step " << step << " index " << i;
                ASSERT_EQ(list[i]->Parent.PtrIfAlive(), scene.Ptr()) << "step " << step << " index " << i;
            }
            // Iteration and a comparison of the whole array see the list's objects alone.
            ASSERT_TRUE(std::equal(scene->Children.begin(), scene->Children.end(), list.begin(), list.end()))
                << "step " << step;
            ASSERT_TRUE(scene->Get_Children() == QEN::Array<TreePtr>(list.begin(), list.end())) << "step " << step;
        }
        EXPECT_GT(removed.size(), 1000u);
        for (const TreePtr& object : removed) {
            ASSERT_FALSE(object->Parent.lock()) << object->Name;
            ASSERT_FALSE(object->Get_Scene().lock()) << object->Name;
        }
        // A tick and a list of the whole tree see the list's objects in its order.
        const QEN::Array<TreePtr> all = scene->Func_GetAllChildren();
        ASSERT_EQ(all.size(), list.size());
        for (size_t i = 0; i < list.size(); ++i)
            ASSERT_EQ(all[i], list[i]) << "index " << i;
    }
}
