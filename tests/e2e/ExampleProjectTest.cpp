// The bundled example project run by the real player: its resources are read from the package without a complaint.
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

using namespace QENTest;

TEST(ExampleProject, HelloRunsWithItsPackedResource)
{
    QenResult result = RunExample();
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    EXPECT_NE(result.log.find("Serializing project info and resources."), std::string::npos) << result.log;
    for (const char* level : { "[Warning]", "[Error]", "[Fatal]" })
        EXPECT_EQ(result.log.find(level), std::string::npos) << result.log;
}

// Each module other than Root is a library that the player loads only for a package listing that module, with the
// libraries of the modules it uses: a project using Root alone starts without any, and a listed module's API is there.
TEST(ExampleProject, AModuleLibraryIsLoadedOnlyForAPackageListingItsModule)
{
    // A module's code is its library, or in a build of shared layers the module's own layer library that it names.
    const std::string script = "local modules = {} "
                               "for _, name in ipairs({ 'Audio', 'Console', 'DatabaseMySQL', 'GUI', 'Game', "
                               "'Networking', 'OpenAI', 'OpenGL', 'PhysicsBox2D', 'PhysicsJolt', 'QRCode', 'TOTP' }) "
                               "do modules[name] = true end "
                               "local mapped = {} "
                               "for line in io.lines('/proc/self/maps') do "
                               "local name = line:match('/libqen%-module%-(%w+)%.so') or line:match('/lib(%w+)%.so') "
                               "if modules[name] and not mapped[name] then mapped[name] = true "
                               "mapped[#mapped + 1] = name end end "
                               "table.sort(mapped) "
        + Say("'modules mapped: ' .. table.concat(mapped, ' ') .. ', GUI: ' .. type(rawget(_G, 'GUI')) .. ', "
              "OpenGL: ' .. type(rawget(_G, 'OpenGL')) .. ', Game: ' .. type(rawget(_G, 'Game'))");
    const std::string project = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/>"
                                "</Config></Plugins><API NodeType=\"namespace\"><Children NodeType=\"function\" "
                                "Name=\"Start\"><Script Code=\""
        + XmlAttribute(script) + "\"/></Children></API></Root>";
    const struct {
        const char* plugins; // the project's own plug-in list; null for the package tool's list of every module
        const char* expected;
    } cases[] = {
        { "<Root><Plugin Name=\"Root\"/></Root>", "App [Info] modules mapped: , GUI: nil, OpenGL: nil, Game: nil" },
        { "<Root><Plugin Name=\"Root\"/><Plugin Name=\"GUI\"/></Root>",
            "App [Info] modules mapped: GUI, GUI: table, OpenGL: nil, Game: nil" },
        // OpenGL uses GUI: its library comes along, but only what the package lists is registered.
        { "<Root><Plugin Name=\"Root\"/><Plugin Name=\"OpenGL\"/></Root>",
            "App [Info] modules mapped: GUI OpenGL, GUI: nil, OpenGL: table, Game: nil" },
        { nullptr,
            "App [Info] modules mapped: Audio Console DatabaseMySQL GUI Game Networking OpenAI OpenGL PhysicsBox2D "
            "PhysicsJolt QRCode TOTP, GUI: table, OpenGL: table, Game: table" },
    };
    for (const auto& each : cases) {
        QenRunOptions options;
        options.files["project.xml"] = project;
        if (each.plugins)
            options.files["API/plugins.xml"] = each.plugins;
        QenResult result = RunQen(options);
        ASSERT_NE(result.exitCode, -1) << result.err;
        EXPECT_EQ(result.exitCode, 0) << result.log;
        EXPECT_NE(result.log.find(each.expected), std::string::npos) << result.log;
    }
}

// Xlib serves only the cursor in a Root-only run: the player maps it with the first use of the cursor, not before,
// and the cursor then works through it (on a display the pointer moves, without one the position is remembered).
TEST(ExampleProject, XlibIsMappedOnlyOnceTheCursorIsUsed)
{
    const std::string script = "local function mapped() "
                               "for line in io.lines('/proc/self/maps') do "
                               "if line:find('libX11', 1, true) then return true end end return false end "
                               "local before = mapped() "
                               "local cursor = Root.Cursor() cursor.Position = Root.Vector3(12, 34, 0) "
                               "local read = Root.Cursor().Position "
        + Say("'Xlib before: ' .. tostring(before) .. ', after: ' .. tostring(mapped()) .. ', at: ' "
              ".. math.floor(read.X) .. ' ' .. math.floor(read.Y)");
    const std::string project = "<Root><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/>"
                                "</Config></Plugins><API NodeType=\"namespace\"><Children NodeType=\"function\" "
                                "Name=\"Start\"><Script Code=\""
        + XmlAttribute(script) + "\"/></Children></API></Root>";
    QenRunOptions options;
    options.files["project.xml"] = project;
    options.files["API/plugins.xml"] = "<Root><Plugin Name=\"Root\"/></Root>";
    QenResult result = RunQen(options);
    ASSERT_NE(result.exitCode, -1) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.log;
    EXPECT_NE(result.log.find("App [Info] Xlib before: false, after: true, at: 12 34"), std::string::npos)
        << result.log;
}
