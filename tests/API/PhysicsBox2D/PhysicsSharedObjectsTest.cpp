// Scenes whose arrays share objects (a script's Children assignment leaves a child in its former parent's array): the
// step's passes over the scene's objects act on each body once, however many arrays list its object, and a diamond of
// 30 levels steps as a plain list of its objects does.
#include "Box2DFixture.h"

#include <string>
#include <vector>

using Box2DTest::Box2DFixture;
using Box2DTest::kCube;
using PhysicsBox2D::Enum_Axis;

namespace {

using ObjectPtr = QEN::StrongPtr<Game::Object>;

} // namespace

// Gravity along Z, the axis off the XY plane, reaches the bodies only through the off-plane pass: a body that pass met
// twice would fall twice as fast as one met once.
TEST_F(Box2DFixture, AnObjectSeveralArraysListFallsOffThePlaneAsOneListedOnce)
{
    struct Case {
        const char* name;
        int levels; // of the diamond; 0: one holder lists the shared body twice
    };
    const Case cases[] = { { "a body listed twice", 0 }, { "a diamond of 30 levels", 30 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QEN::StrongPtr<Game::Scene> scene = MakeScene(Enum_Axis::E_XY, { 0, 0, -980 });
        ObjectPtr alone = AddBox(scene, "Alone", { -1000, 0, 0 }, kCube);
        std::vector<ObjectPtr> shared;
        std::vector<ObjectPtr> top { alone };
        if (c.levels == 0) {
            ObjectPtr holder = AddBox(scene, "Holder", { 0, 0, 0 }, {}, Game::Enum_PhysicsType::E_Disabled);
            shared.push_back(AddBox(scene, "Twice", { 300, 0, 0 }, kCube));
            holder->Set_Children({ shared[0], shared[0] });
            top.push_back(holder);
        } else {
            // Each level's two bodies list the next level's two: 2^29 places at the bottom, 60 bodies.
            for (int i = 0; i < 2 * c.levels; ++i)
                shared.push_back(AddBox(scene, "D" + std::to_string(i), { float(300 * i), 0, 0 }, kCube));
            for (int i = 0; i + 1 < c.levels; ++i) {
                const QEN::Array<ObjectPtr> next { shared[size_t(2 * i + 2)], shared[size_t(2 * i + 3)] };
                shared[size_t(2 * i)]->Set_Children(next);
                shared[size_t(2 * i + 1)]->Set_Children(next);
            }
            top.push_back(shared[0]);
            top.push_back(shared[1]);
        }
        scene->Set_Children(QEN::Array<ObjectPtr>(top.begin(), top.end()));
        for (int n = 0; n < 3; ++n)
            StepOnce();
        const float fall = m_world->Func_GetVelocity(alone).Z;
        EXPECT_LT(fall, -1.0f);
        for (const ObjectPtr& body : shared)
            EXPECT_FLOAT_EQ(m_world->Func_GetVelocity(body).Z, fall) << body->Name;
        scene->Physics = nullptr;
        m_world = nullptr;
    }
}
