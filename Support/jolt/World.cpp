// The Bullet world of a physics system: the pair filter, the velocity step Bullet lacks, and contact reports.
#include "Support/jolt/PhysicsSystemInternal.h"

#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>

namespace Support::Jolt::detail {

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    const Body* a = BodyOf(static_cast<btCollisionObject*>(proxy0->m_clientObject));
    const Body* b = BodyOf(static_cast<btCollisionObject*>(proxy1->m_clientObject));
    if (a == nullptr || b == nullptr)
        return false;
    if (!ComesFirst(*a, *b))
        std::swap(a, b);
    // Static bodies never look for pairs themselves.
    if (a->IsStatic())
        return false;
    const auto* layers = m_System.m_BroadPhaseLayerInterface;
    const auto* broadFilter = m_System.m_ObjectVsBroadPhaseLayerFilter;
    if (layers != nullptr && broadFilter != nullptr
        && !broadFilter->ShouldCollide(a->GetObjectLayer(), layers->GetBroadPhaseLayer(b->GetObjectLayer())))
        return false;
    const auto* pairFilter = m_System.m_ObjectLayerPairFilter;
    if (pairFilter != nullptr && !pairFilter->ShouldCollide(a->GetObjectLayer(), b->GetObjectLayer()))
        return false;
    // Without a dynamic body nothing could respond, and sensors detect only what collides.
    return a->IsDynamic() || b->IsDynamic();
}

namespace {

// Passes points on, counting them.
struct CountingResult final : btDiscreteCollisionDetectorInterface::Result {
    explicit CountingResult(btManifoldResult& out)
        : out(out)
    {
    }
    void setShapeIdentifiersA(int part, int index) override { out.setShapeIdentifiersA(part, index); }
    void setShapeIdentifiersB(int part, int index) override { out.setShapeIdentifiersB(part, index); }
    void addContactPoint(const btVector3& normal, const btVector3& point, btScalar depth) override
    {
        ++added;
        out.addContactPoint(normal, point, depth);
    }

    btManifoldResult& out;
    int added = 0;
};

} // namespace

SpeculativeBoxPair::SpeculativeBoxPair(const btCollisionAlgorithmConstructionInfo& info,
    const btCollisionObjectWrapper* box0, const btCollisionObjectWrapper* box1)
    : btActivatingCollisionAlgorithm(info, box0, box1)
{
    if (m_dispatcher->needsCollision(box0->getCollisionObject(), box1->getCollisionObject()))
        m_Manifold = m_dispatcher->getNewManifold(box0->getCollisionObject(), box1->getCollisionObject());
}

SpeculativeBoxPair::~SpeculativeBoxPair()
{
    if (m_Manifold != nullptr)
        m_dispatcher->releaseManifold(m_Manifold);
}

void SpeculativeBoxPair::processCollision(const btCollisionObjectWrapper* box0, const btCollisionObjectWrapper* box1,
    const btDispatcherInfo& dispatchInfo, btManifoldResult* result)
{
    if (m_Manifold == nullptr)
        return;
    const auto* shape0 = static_cast<const btBoxShape*>(box0->getCollisionShape());
    const auto* shape1 = static_cast<const btBoxShape*>(box1->getCollisionShape());
    result->setPersistentManifold(m_Manifold);
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_transformA = box0->getWorldTransform();
    input.m_transformB = box1->getWorldTransform();
    CountingResult counted(*result);
    btBoxBoxDetector boxes(shape0, shape1);
    boxes.getClosestPoints(input, counted, dispatchInfo.m_debugDraw);
    if (counted.added == 0) {
        // Apart: the rounded boxes cannot overlap, so no penetration test is needed.
        input.m_maximumDistanceSquared = cSpeculativeContactDistance * cSpeculativeContactDistance;
        btVoronoiSimplexSolver simplex;
        btGjkPairDetector nearest(shape0, shape1, &simplex, nullptr);
        nearest.getClosestPoints(input, *result, dispatchInfo.m_debugDraw);
    }
    result->refreshContactPoints();
}

btCollisionAlgorithm* SpeculativeBoxPair::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* box0,
    const btCollisionObjectWrapper* box1)
{
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SpeculativeBoxPair));
    return new (memory) SpeculativeBoxPair(info, box0, box1);
}

void ContactIslands::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher)
{
    int index = 0;
    auto& objects = world->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* object = objects[i];
        if (!object->isStaticOrKinematicObject())
            object->setIslandTag(index++);
        object->setCompanionId(-1);
        object->setHitFraction(1);
    }
    initUnionFind(index);
    for (int m = 0; m < dispatcher->getNumManifolds(); ++m) {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        if (manifold->getNumContacts() > 0 && a->mergesSimulationIslands() && b->mergesSimulationIslands())
            getUnionFind().unite(a->getIslandTag(), b->getIslandTag());
    }
}

World::World(PhysicsSystem& owner)
    : system(owner)
    , dispatcher(&configuration)
    , filter(owner)
    , world(&dispatcher, &broadphase, &solver, &configuration)
{
    world.setGravity(btVector3(0, 0, 0));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setInternalTickCallback(PreTick, this, true);
    world.setInternalTickCallback(PostTick, this, false);
    btContactSolverInfo& solverInfo = world.getSolverInfo();
    solverInfo.m_linearSlop = cRestingDepth;
    solverInfo.m_erp = cBaumgarte;
    // Jolt's position steps move bodies apart without leaving the push in their velocities, whatever the depth, each
    // by the Baumgarte fraction of what is left; its velocity steps start from the whole of the last step's impulses
    // and hold two friction axes per point.
    solverInfo.m_splitImpulsePenetrationThreshold = 0;
    solverInfo.m_erp2 = 1 - std::pow(1 - cBaumgarte, float(cPositionSteps));
    solverInfo.m_warmstartingFactor = 1;
    solverInfo.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &boxPairs);
    // Contacts are made within the process-wide distance, not one relative to each shape's size.
    dispatcher.setDispatcherFlags(
        dispatcher.getDispatcherFlags() & ~btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD);
}

World::~World() = default;

void World::Step(float deltaTime)
{
    // No fixed sub-steps and no interpolation: exactly one Bullet step of deltaTime.
    world.stepSimulation(deltaTime, 0, deltaTime);
    ReportContacts();
}

void World::EachMovingBody(const std::function<void(btRigidBody&, Body&)>& pass)
{
    auto& rigidBodies = world.getNonStaticRigidBodies();
    const uint count = uint(rigidBodies.size());
    const uint jobCount = (count + cBodiesPerJob - 1) / cBodiesPerJob;
    const JobSystem::JobFunction job = [&](uint index) {
        const uint end = std::min(count, (index + 1) * cBodiesPerJob);
        for (uint i = index * cBodiesPerJob; i < end; ++i) {
            btRigidBody* rigid = rigidBodies[int(i)];
            pass(*rigid, *BodyOf(rigid));
        }
    };
    if (jobs != nullptr && jobCount > 1) {
        jobs->RunJobs(jobCount, job);
        return;
    }
    for (uint index = 0; index < jobCount; ++index)
        job(index);
}

void World::StepVelocities(btRigidBody& rigid, const Body& body, Vec3Arg gravity, float deltaTime)
{
    const MotionProperties& motion = *body.GetMotionProperties();
    Vec3 linear = FromBullet(rigid.getLinearVelocity()) + gravity * (deltaTime * motion.GetGravityFactor());
    Vec3 angular = FromBullet(rigid.getAngularVelocity());
    linear *= std::max(0.0f, 1.0f - motion.GetLinearDamping() * deltaTime);
    angular *= std::max(0.0f, 1.0f - motion.GetAngularDamping() * deltaTime);
    float maxLinear = motion.GetMaxLinearVelocity(), maxAngular = motion.GetMaxAngularVelocity();
    if (linear.LengthSq() > maxLinear * maxLinear)
        linear *= maxLinear / linear.Length();
    if (angular.LengthSq() > maxAngular * maxAngular)
        angular *= maxAngular / angular.Length();
    rigid.setLinearVelocity(ToBullet(body.LockTranslation(linear)));
    rigid.setAngularVelocity(ToBullet(body.LockAngular(angular)));
}

void World::AdvanceKinematic(btRigidBody& rigid, const Body& body, float deltaTime)
{
    btTransform transform = rigid.getWorldTransform();
    transform.setOrigin(transform.getOrigin() + ToBullet(body.m_KinematicLinearVelocity) * deltaTime);
    Vec3 turn = body.m_KinematicAngularVelocity * deltaTime;
    float angle = turn.Length();
    if (angle > 1.0e-6f) {
        btQuaternion rotation(ToBullet(turn / angle), angle);
        transform.setRotation((rotation * transform.getRotation()).normalized());
    }
    rigid.setWorldTransform(transform);
    rigid.setInterpolationWorldTransform(transform);
}

void World::PreTick(btDynamicsWorld* dynamicsWorld, btScalar deltaTime)
{
    World& self = *static_cast<World*>(dynamicsWorld->getWorldUserInfo());
    const Vec3 gravity = self.system.m_Gravity;
    self.EachMovingBody([gravity, deltaTime](btRigidBody& rigid, Body& body) {
        if (body.IsKinematic()) {
            // Bullet has just derived a velocity from the last move; the body's own one counts.
            rigid.setLinearVelocity(ToBullet(body.m_KinematicLinearVelocity));
            rigid.setAngularVelocity(ToBullet(body.m_KinematicAngularVelocity));
            return;
        }
        if (rigid.isActive())
            StepVelocities(rigid, body, gravity, deltaTime);
    });
}

void World::PostTick(btDynamicsWorld* dynamicsWorld, btScalar deltaTime)
{
    World& self = *static_cast<World*>(dynamicsWorld->getWorldUserInfo());
    self.EachMovingBody([deltaTime](btRigidBody& rigid, Body& body) {
        if (body.IsKinematic())
            AdvanceKinematic(rigid, body, deltaTime);
        else
            TestSleep(rigid, body, deltaTime);
    });
}

void World::TestSleep(btRigidBody& rigid, Body& body, float deltaTime)
{
    if (!rigid.isActive()) {
        body.m_Asleep = true;
        return;
    }
    // Woken, by a touch or by the program: the test begins again.
    if (body.m_Asleep) {
        body.m_Asleep = false;
        body.m_SleepTestAnew = true;
    }
    if (!body.m_AllowSleeping)
        return;
    Vec3 points[3];
    SleepTestPoints(rigid, *body.m_Bullet, points);
    if (body.m_SleepTestAnew) {
        body.m_SleepTestAnew = false;
        RestartSleepTest(body, points);
    }
    // Each sphere grows just enough to take in its point again; one that grows past the movement a body may make
    // while it falls asleep begins the test anew.
    for (int i = 0; i < 3; ++i) {
        const Vec3 away = points[i] - body.m_SleepCentres[i];
        const float distance = away.Length();
        if (distance <= body.m_SleepRadii[i])
            continue;
        const float radius = 0.5f * (body.m_SleepRadii[i] + distance);
        body.m_SleepCentres[i] += away * ((radius - body.m_SleepRadii[i]) / distance);
        body.m_SleepRadii[i] = radius;
        if (radius > cPointVelocitySleepThreshold * cTimeBeforeSleep) {
            RestartSleepTest(body, points);
            return;
        }
    }
    body.m_SleepTime += deltaTime;
    // Bullet's islands sleep at the start of the next step once each of their bodies wants to; the tolerance takes
    // up the rounding of the summed steps.
    if (body.m_SleepTime >= cTimeBeforeSleep - 1.0e-5f)
        rigid.setActivationState(WANTS_DEACTIVATION);
}

void World::RestartSleepTest(Body& body, const Vec3 (&points)[3])
{
    for (int i = 0; i < 3; ++i) {
        body.m_SleepCentres[i] = points[i];
        body.m_SleepRadii[i] = 0;
    }
    body.m_SleepTime = 0;
}

void World::StoreTag(Body& body)
{
    btRigidBody& rigid = *body.m_Bullet->rigidBody;
    rigid.setUserIndex(int(body.GetID().GetIndexAndSequenceNumber()));
    rigid.setUserIndex2(int(body.GetMotionType()) | (body.m_Bullet->fromCompound ? 0x100 : 0));
}

SubShapeID World::SubShapeOf(const BodyTag& body, int index)
{
    SubShapeID id;
    if (body.fromCompound)
        id.SetValue(index < 0 ? 0 : uint32(index));
    return id;
}

void World::MakeManifold(const ContactKey& key, const Body& body1, ContactManifold& out) const
{
    const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(key.manifold);
    // Bullet's normal points from its second body to its first.
    bool firstIsBody0 = BodyOf(manifold.getBody0()) == &body1;
    out.mRelativeContactPointsOn1.clear();
    out.mRelativeContactPointsOn2.clear();
    out.mBaseOffset = RVec3::sZero();
    out.mWorldSpaceNormal = Vec3::sZero();
    out.mPenetrationDepth = 0;
    bool first = true;
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
        const btManifoldPoint& point = manifold.getContactPoint(i);
        SubShapeID sub0 = SubShapeOf(BodyTag::Of(manifold.getBody0()), point.m_index0);
        SubShapeID sub1 = SubShapeOf(BodyTag::Of(manifold.getBody1()), point.m_index1);
        SubShapeID on1 = firstIsBody0 ? sub0 : sub1, on2 = firstIsBody0 ? sub1 : sub0;
        uint32 want1 = key.highFirst ? key.highSubShape : key.lowSubShape;
        uint32 want2 = key.highFirst ? key.lowSubShape : key.highSubShape;
        if (on1.GetValue() != want1 || on2.GetValue() != want2)
            continue;
        Vec3 pointOn1 = FromBullet(firstIsBody0 ? point.m_positionWorldOnA : point.m_positionWorldOnB);
        Vec3 pointOn2 = FromBullet(firstIsBody0 ? point.m_positionWorldOnB : point.m_positionWorldOnA);
        if (first) {
            out.mBaseOffset = pointOn1;
            Vec3 normal = FromBullet(point.m_normalWorldOnB);
            out.mWorldSpaceNormal = firstIsBody0 ? -normal : normal;
            out.mSubShapeID1 = on1;
            out.mSubShapeID2 = on2;
            first = false;
        }
        out.mPenetrationDepth = std::max(out.mPenetrationDepth, -point.getDistance());
        out.mRelativeContactPointsOn1.push_back(pointOn1 - out.mBaseOffset);
        out.mRelativeContactPointsOn2.push_back(pointOn2 - out.mBaseOffset);
    }
}

void World::ReportContacts()
{
    currentKeys.clear();
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
        BodyTag body0 = BodyTag::Of(manifold.getBody0()), body1 = BodyTag::Of(manifold.getBody1());
        bool body0Low = body0.id < body1.id;
        const BodyTag& low = body0Low ? body0 : body1;
        const BodyTag& high = body0Low ? body1 : body0;
        // Every point of two single shapes has the same key.
        bool leaves = low.fromCompound || high.fromCompound;
        int points = leaves ? manifold.getNumContacts() : std::min(1, manifold.getNumContacts());
        for (int i = 0; i < points; ++i) {
            const btManifoldPoint& point = manifold.getContactPoint(i);
            ContactKey key;
            key.lowBody = low.id;
            key.highBody = high.id;
            key.lowSubShape = SubShapeOf(low, body0Low ? point.m_index0 : point.m_index1).GetValue();
            key.highSubShape = SubShapeOf(high, body0Low ? point.m_index1 : point.m_index0).GetValue();
            key.highFirst = high.ComesBefore(low);
            key.manifold = m;
            currentKeys.push_back(key);
        }
    }
    std::sort(currentKeys.begin(), currentKeys.end());
    currentKeys.erase(std::unique(currentKeys.begin(), currentKeys.end(),
                          [](const ContactKey& a, const ContactKey& b) { return a.SameAs(b); }),
        currentKeys.end());

    ContactListener* listener = system.m_ContactListener;
    ContactManifold manifold;
    ContactSettings settings;
    auto bodiesOf = [this](const ContactKey& key, const Body*& body1, const Body*& body2) {
        const Body* low = system.FindBody(BodyID(key.lowBody));
        const Body* high = system.FindBody(BodyID(key.highBody));
        body1 = key.highFirst ? high : low;
        body2 = key.highFirst ? low : high;
        return low != nullptr && high != nullptr;
    };
    // New contacts, while WereBodiesInContact still answers for the step before.
    if (listener != nullptr) {
        auto previous = keys.begin();
        for (const ContactKey& key : currentKeys) {
            while (previous != keys.end() && *previous < key)
                ++previous;
            if (previous != keys.end() && previous->SameAs(key))
                continue;
            const Body *body1, *body2;
            bodiesOf(key, body1, body2);
            MakeManifold(key, *body1, manifold);
            settings.mCombinedFriction = std::sqrt(body1->GetFriction() * body2->GetFriction());
            settings.mCombinedRestitution = std::max(body1->GetRestitution(), body2->GetRestitution());
            settings.mIsSensor = body1->IsSensor() || body2->IsSensor();
            listener->OnContactAdded(*body1, *body2, manifold, settings);
        }
    }

    currentBodyPairs.clear();
    for (const ContactKey& key : currentKeys)
        if (currentBodyPairs.empty() || currentBodyPairs.back() != key.BodyPair())
            currentBodyPairs.push_back(key.BodyPair());
    bodyPairs.swap(currentBodyPairs);

    // Ended contacts, now that WereBodiesInContact answers for this step. Those of destroyed bodies are dropped.
    if (listener != nullptr) {
        auto current = currentKeys.begin();
        for (const ContactKey& key : keys) {
            while (current != currentKeys.end() && *current < key)
                ++current;
            if (current != currentKeys.end() && current->SameAs(key))
                continue;
            const Body *body1, *body2;
            if (!bodiesOf(key, body1, body2))
                continue;
            SubShapeID sub1, sub2;
            sub1.SetValue(key.highFirst ? key.highSubShape : key.lowSubShape);
            sub2.SetValue(key.highFirst ? key.lowSubShape : key.highSubShape);
            listener->OnContactRemoved(SubShapeIDPair(body1->GetID(), sub1, body2->GetID(), sub2));
        }
    }
    keys.swap(currentKeys);
}

} // namespace Support::Jolt::detail
