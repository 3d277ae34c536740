#include "Support/jolt/Reference.h"
#include "Support/jolt/BodyCreationSettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Support::Jolt;

class Counted final : public RefTarget<Counted> {
public:
    explicit Counted(int& destroyed)
        : m_Destroyed(destroyed)
    {
    }
    ~Counted() { ++m_Destroyed; }

private:
    int& m_Destroyed;
};

TEST(Ref, TheLastReferenceFreesAndEmbeddedObjectsAreNeverFreed)
{
    int destroyed = 0;
    {
        Ref<Counted> first = new Counted(destroyed);
        RefConst<Counted> second = first;
        EXPECT_EQ(first->GetRefCount(), 2u);
        first = nullptr;
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
    {
        // Inside another object, as a shape settings member of a larger structure would be.
        struct Owner {
            explicit Owner(int& destroyed)
                : inner(destroyed)
            {
            }
            Counted inner;
        };
        auto owner = std::make_unique<Owner>(destroyed);
        owner->inner.SetEmbedded();
        Ref<Counted> held = &owner->inner;
        held = nullptr;
        EXPECT_EQ(destroyed, 1);
    }
    // Only the owner's destruction ended it.
    EXPECT_EQ(destroyed, 2);

    // Settings handed to a compound live as long as the compound.
    BodyCreationSettings settings;
    settings.SetShapeSettings(new StaticCompoundShapeSettings);
    EXPECT_EQ(settings.GetShapeSettings()->GetRefCount(), 1u);
}

} // namespace
