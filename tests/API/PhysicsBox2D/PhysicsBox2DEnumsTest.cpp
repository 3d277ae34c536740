// The PhysicsBox2D module's enum name table.
#include "EnumTableCheck.h"
#include "PhysicsBox2D/PhysicsBox2DEnums.gen.h"

// Checks the table's two entries, then that XZ gives 1, unlike the 0 passed in.
TEST(PhysicsBox2DEnums, AxisConvertsNamesAndValuesBothWays)
{
    CheckEnumTable({ "Axis", PhysicsBox2D::EnumNames_Axis, EnumTableKind::Enum, 2 });
    EXPECT_EQ(QEN::EnumValueFromName(PhysicsBox2D::EnumNames_Axis, "XZ", 0), 1);
}
