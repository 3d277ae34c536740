// The OpenGL module's enum name tables: every table both ways, and the values stored by name.
#include "EnumTableCheck.h"
#include "OpenGL/OpenGLEnums.gen.h"
#include "tests/API/Root/values/ValueTestSupport.h"

using Kind = EnumTableKind;

// VRSystem and ClearFlags are marked Kind::Flags because their members are combined with |, as the
// tests below do; the other tables are Kind::Enum, where a name stands for one value alone.
// RenderPhase sits one namespace deeper, in RendererEnums, so its table is reached by another path
// than the rest.
TEST(OpenGLEnums, EveryTableConvertsNamesAndValuesBothWays)
{
    const EnumTableCase cases[] = {
        { "VRSystem", OpenGL::EnumNames_VRSystem, Kind::Flags, 2 },
        { "Texture", OpenGL::EnumNames_Texture, Kind::Enum, 8 },
        { "Target", OpenGL::EnumNames_Target, Kind::Enum, 8 },
        { "Factor", OpenGL::EnumNames_Factor, Kind::Enum, 15 },
        { "Format", OpenGL::EnumNames_Format, Kind::Enum, 13 },
        { "Func", OpenGL::EnumNames_Func, Kind::Enum, 8 },
        { "Mode", OpenGL::EnumNames_Mode, Kind::Enum, 7 },
        { "Type", OpenGL::EnumNames_Type, Kind::Enum, 11 },
        { "Cap", OpenGL::EnumNames_Cap, Kind::Enum, 9 },
        { "CullMode", OpenGL::EnumNames_CullMode, Kind::Enum, 3 },
        { "FrontFaceMode", OpenGL::EnumNames_FrontFaceMode, Kind::Enum, 2 },
        { "Error", OpenGL::EnumNames_Error, Kind::Enum, 6 },
        { "ObjectParam", OpenGL::EnumNames_ObjectParam, Kind::Enum, 12 },
        { "TexParameter", OpenGL::EnumNames_TexParameter, Kind::Enum, 4 },
        { "TexParameterFilter", OpenGL::EnumNames_TexParameterFilter, Kind::Enum, 6 },
        { "TexParameterWrap", OpenGL::EnumNames_TexParameterWrap, Kind::Enum, 3 },
        { "ShaderType", OpenGL::EnumNames_ShaderType, Kind::Enum, 2 },
        { "Test", OpenGL::EnumNames_Test, Kind::Enum, 8 },
        { "ClearFlags", OpenGL::EnumNames_ClearFlags, Kind::Flags, 3 },
        { "VRJoint", OpenGL::EnumNames_VRJoint, Kind::Enum, 5 },
        { "RenderPhase", OpenGL::RendererEnums::EnumNames_RenderPhase, Kind::Enum, 3 },
    };
    for (const EnumTableCase& c : cases)
        CheckEnumTable(c);
}

TEST(OpenGLEnums, SharedNamesKeepTheirOwnPositions)
{
    // The same name must be looked up within its own table: ZERO gives 0 in Factor and 1 in Test.
    // The -1 passed along equals neither, so a failed lookup cannot pass for a position.
    EXPECT_EQ(QEN::EnumValueFromName(OpenGL::EnumNames_Factor, "ZERO", -1), 0);
    EXPECT_EQ(QEN::EnumValueFromName(OpenGL::EnumNames_Test, "ZERO", -1), 1);
    // ALPHA is also the tail of LUMINANCE_ALPHA. Checking both by index shows that the entries are
    // whole names in their places.
    EXPECT_EQ(OpenGL::EnumNames_Format[10], "LUMINANCE_ALPHA");
    EXPECT_EQ(OpenGL::EnumNames_Format[12], "ALPHA");
    // 5 is binary 101, so the two flags together must leave the bit worth 2 clear.
    EXPECT_EQ(
        int32_t(OpenGL::Enum_ClearFlags::E_COLOR_BUFFER_BIT) | int32_t(OpenGL::Enum_ClearFlags::E_STENCIL_BUFFER_BIT),
        5);
}

TEST(OpenGLEnums, VRSupportWritesOnlyWhatDiffersFromBoth)
{
    const int32_t both = int32_t(OpenGL::Enum_VRSystem::E_OpenXR) | int32_t(OpenGL::Enum_VRSystem::E_OpenVR);
    ASSERT_EQ(both, 3);
    // The last field is the default that the value is compared with when writing. One flag differs
    // from both together, so an attribute is written.
    EnumMember onlyVR { &OpenGL::EnumNames_VRSystem, Kind::Flags, int32_t(OpenGL::Enum_VRSystem::E_OpenVR), both };
    const String xml = WrittenXML(onlyVR);
    EXPECT_NE(xml.find("Value=\"OpenVR\""), String::npos) << xml;
    EnumMember allowed { &OpenGL::EnumNames_VRSystem, Kind::Flags, both, both };
    EXPECT_EQ(WrittenXML(allowed).find("Value="), String::npos);
    // The member starts at 0 and the XML has no Value, so the 3 can come only from the default.
    EXPECT_EQ(ReadXML(WrittenXML(allowed), EnumMember { allowed.table, Kind::Flags, 0, both }).value, 3);
}
