// A script's image request through the real player: ManipulateImage takes the script's own record and leaves the
// blending picture's format in it, on the image and on its GUI format alike; a request without a blending picture
// caches nothing.
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace QENTest;

namespace {

std::string Project(const std::string& script)
{
    return "<Root Name=\"Pictures\"><Resources>"
           "<Root.Image Name=\"Base\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>"
           "<Root.Image Name=\"Mask\"><Formats><Root.RFPackageEntry/></Formats></Root.Image>"
           "</Resources><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/>"
           "</Config></Plugins><Plugins Plugin=\"GUI\"/><API NodeType=\"namespace\"><Children NodeType=\"function\" "
           "Name=\"Start\"><Script Code=\""
        + XmlAttribute(script + "\nRoot.Quit()") + "\"/></Children></API></Root>";
}

} // namespace

TEST(ImageRequest, ManipulateImageLeavesTheBlendingFormatInTheScriptsRequest)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "needs the test display";
    const std::string script = "local p = Root.ImageParameters()\n"
                               "p.BlendingImage = Mask\n"
        + Say("'before ' .. tostring(p.CachedBlendingResourceFormat == null)")
        + "\nlocal made = Base:ManipulateImage(p)\n"
        + Say("'made ' .. tostring(made ~= null) .. ' ' .. made.Width .. ' x ' .. made.Height") + "\n"
        + Say("'cached ' .. tostring(p.CachedBlendingResourceFormat ~= null) .. ' '"
              " .. tostring(p.CachedBlendingResourceFormat == Mask.RFImage)")
        + "\n"
          // The GUI format's own member writes the request the same way.
          "local q = Root.ImageParameters()\n"
          "q.BlendingImage = Mask\n"
          "local again = Base.RFImage:ManipulateImage(q)\n"
        + Say("'format ' .. tostring(again ~= null) .. ' ' .. tostring(q.CachedBlendingResourceFormat == Mask.RFImage)")
        + "\n"
          // Without a blending picture nothing is cached.
          "local r = Root.ImageParameters()\n"
          "r.TintColor = Root.Color(255, 0, 0, 255)\n"
          "Base:ManipulateImage(r)\n"
          // A request made in the call's own argument list.
          "local inline = Base:ManipulateImage(Root.ImageParameters(Mask))\n"
        + Say("'inline ' .. tostring(inline ~= null)") + "\n"
        + Say("'tint ' .. tostring(r.CachedBlendingResourceFormat == null)");

    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project(script);
    options.files["base"] = RgbPng(4, 4, [](int x, int y) { return uint32_t(0x102030 + x * 16 + y); });
    options.files["mask"] = RgbPng(4, 4, [](int x, int) { return x < 2 ? 0xffffffu : 0x000000u; });
    options.packArguments = { "--split", "Base=base", "--split", "Mask=mask" };
    const QenResult result = RunQen(options);
    ASSERT_EQ(result.exitCode, 0) << result.log << result.err;
    EXPECT_EQ(MissingInOrder(result.log,
                  { "App [Info] before true", "App [Info] made true 4 x 4", "App [Info] cached true true",
                      "App [Info] format true true", "App [Info] inline true", "App [Info] tint true",
                      "Engine [Info] Quitting application." }),
        "")
        << result.log;
}
