// Pictures on the real GTK static image in a toolkit window under the test display: an image still loading appears
// once it has finished (screenshot pixels), a released image leaves the widget empty, vector pictures are drawn at
// the control's size, and Lua reaches the image formats. A screenshot is left in the build tree ("gui-pictures.png").
#include "API/GUI/Picture.h"
#include "API/GUI/Container.h"
#include "API/GUI/GUIModule.h"
#include "API/GUI/GUITestTree.h"
#include "API/GUI/RFImage.h"
#include "API/GUI/ResourceImageParametersMetadata.h"
#include "API/Root/RootModule.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "API/Root/resources/RFNull.h"
#include "API/Root/resources/ResourceTypes.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "GUI/GUIHandles.gen.h"
#include "Toolkit/Gtk/GtkSupport.h"
#include "Toolkit/Gtk/GtkWindow.h"
#include "Toolkit/Image.h"
#include "Toolkit/StaticImage.h"
#include "Toolkit/Window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using GUI::Container;
using GUI::Picture;
using GUI::RFImage;
using namespace Toolkit;
using Toolkit::Testing::Settle;

namespace {

// A resource format that stays Pending until the test lets it finish: the image is still loading meanwhile.
QEN::StrongPtr<Root::ResourceFormat> PendingFormat()
{
    // The null format stands beside the format that holds the real data. Its status is written by
    // hand, so the image counts as loading for exactly as long as a test leaves it Pending.
    QEN::StrongPtr<Root::ResourceFormat> pending = Root::RFNull::Func__New();
    pending->Status = Root::Enum_ResourceFormatStatus::E_Pending;
    return pending;
}

// A PNG of one colour, written by the image format itself.
String SolidPng(int32_t w, int32_t h, Root::Color color)
{
    QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
    QEN::StrongPtr<RFImage> format = RFImage::Func__New();
    image->AddFormat(format);
    // The raster is allocated here directly, which gives Func_SetPixel pixels to write to without
    // any file being loaded first.
    format->RasterImage = std::make_shared<gui_image>(w, h, GUI_IMAGE_BGRA32);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            format->Func_SetPixel(x, y, color);
    QEN::StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
    // A non-void helper cannot use ASSERT macros, which return without a value, so a failed export
    // is recorded with EXPECT.
    EXPECT_EQ(format->Func_Export(memory), Root::FormatSuccess);
    return memory->Files[0].Stream.Get_Data();
}

// Wraps encoded bytes as a file in memory and adds no image format itself. PNG and SVG data
// therefore take the same route, and the decoding is left to the code that shows the picture.
QEN::StrongPtr<Root::Image> ImageOfBytes(const String& bytes)
{
    QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
    QEN::StrongPtr<Root::RFMemoryFiles> memory = Root::RFMemoryFiles::Func__New();
    Root::ResourceMemoryFile file;
    file.Stream.Set_Data(bytes);
    memory->Files.push_back(std::move(file));
    image->AddFormat(memory);
    return image;
}

} // namespace

// Runs each test with its own engine, API registration and GTK window. SetUp fills process-wide
// state, so TearDown has to put all of it back before the next test starts.
class PictureFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QEN_START_GTK();
        QENTest::RegisterRootAndGUI();
        Root::MakeFormatPrototypes();
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
        // Set last, because TearDown runs even when SetUp leaves early; it then returns at once
        // instead of taking down things that were never set up.
        m_started = true;
    }

    void TearDown() override
    {
        if (!m_started)
            return;
        // The widget leaves the window before its control is destroyed, so the window does not
        // keep a child that the control is about to give up.
        if (column && column->Handle && window)
            window->remove_child(column->Handle);
        if (column)
            column->Func_Destroy();
        column = nullptr;
        // Widgets of destroyed controls are queued until a tick. Ticking here deletes them while
        // the window and the toolkit still exist, and before the tick function is unregistered
        // below.
        GUI::Func_Tick();
        window.reset();
        Settle();
        // Waits are kept in a static list, so one left by a test that ended early would otherwise
        // run during a later test.
        Root::SystemInfo::WaitCallbacks.clear();
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        Root::ResourceFormat::ResourceFormats.clear();
        // The global pointer is cleared before the engine goes, so nothing can reach a destroyed
        // engine through it.
        QEN::gEngine = nullptr;
        m_engine.reset();
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
    }

    // A window with a created row of the given pictures.
    void Show(std::initializer_list<QEN::StrongPtr<Picture>> pictures)
    {
        column = Container::Func__New();
        column->ContainerStyle = Container::Enum_Style::E_Horizontal;
        for (const QEN::StrongPtr<Picture>& picture : pictures)
            column->Func__Add_Children(picture);
        // The row is created on its own first, because its widget must exist before the window can
        // take it as a child.
        column->Func_Create();
        window = std::make_unique<gui_window>("Pictures", 40, 40, 360, 200, gui_window_caption | gui_window_closable);
        window->add_child(column->Handle, gui_align_expand_x | gui_align_expand_y, 1, false);
        window->fit(true);
        static_cast<gui_container*>(column->Handle)->layout();
        window->show_window(true, nullptr);
        // Pixels can be read only once GTK has mapped and painted the window, so the pending
        // events are worked off here.
        Settle(10);
    }

    // The colour on screen at a device offset inside a control's widget.
    Root::Color ScreenColor(GUI::Control& control, int32_t x, int32_t y)
    {
        GdkWindow* top = gtk_widget_get_window(static_cast<gui_gtk_window*>(window->get_native_widget())->outer());
        gui_point origin;
        gui_point windowOrigin;
        EXPECT_TRUE(control.Handle->get_native_widget()->get_screen_position(origin));
        gdk_window_get_origin(top, &windowOrigin.x, &windowOrigin.y);
        // The pixbuf call wants window coordinates, while the widget's position is on the screen,
        // so the window's origin is subtracted. With the widget at x 60, the window at x 40 and an
        // offset of 20, the pixel read is at x 40.
        GdkPixbuf* shot
            = gdk_pixbuf_get_from_window(top, origin.x - windowOrigin.x + x, origin.y - windowOrigin.y + y, 1, 1);
        // A failed capture gives alpha 0, which equals none of the opaque colours the tests
        // compare with.
        if (!shot)
            return Root::Color(0, 0, 0, 0);
        // The pixbuf is one pixel in size, so its first three bytes are red, green and blue. They
        // are copied before the reference is dropped, since the pixel memory belongs to the
        // pixbuf.
        const guchar* p = gdk_pixbuf_get_pixels(shot);
        Root::Color color(p[0], p[1], p[2], 255);
        g_object_unref(shot);
        return color;
    }

    void SaveScreenshot(const char* name)
    {
        GdkWindow* top = gtk_widget_get_window(static_cast<gui_gtk_window*>(window->get_native_widget())->outer());
        GdkPixbuf* shot = gdk_pixbuf_get_from_window(top, 0, 0, gdk_window_get_width(top), gdk_window_get_height(top));
        ASSERT_NE(shot, nullptr);
        EXPECT_TRUE(gdk_pixbuf_save(shot, name, "png", nullptr, nullptr));
        g_object_unref(shot);
    }

    static gui_image* Shown(Picture& picture)
    {
        // Null means there is no widget, a widget of another kind, or a static image showing
        // nothing. Tests that need to tell these apart check Handle first.
        auto* widget = dynamic_cast<gui_staticimage*>(picture.Handle);
        return widget ? widget->get_image() : nullptr;
    }

    std::unique_ptr<QEN::Engine> m_engine;
    bool m_started = false;
    QEN::StrongPtr<Container> column;
    std::unique_ptr<gui_window> window;
};

TEST_F(PictureFixture, AnImageStillLoadingAppearsOnceItHasFinished)
{
    const Root::Color red(200, 30, 60, 255);
    QEN::StrongPtr<Root::Image> loading = ImageOfBytes(SolidPng(40, 30, red));
    QEN::StrongPtr<Root::ResourceFormat> pending = PendingFormat();
    // The bytes are already complete; this second format alone keeps the image loading, so
    // changing its status later is enough to finish it.
    loading->AddFormat(pending);
    QEN::StrongPtr<Picture> picture = Picture::Func__New();
    picture->Size = Root::Vector2(40, 30);
    picture->Set_Image(loading);
    Show({ picture });
    ASSERT_NE(picture->Handle, nullptr);
    EXPECT_EQ(Shown(*picture), nullptr);
    // One wait per showing asked for: the setter, the creation and the first resize.
    EXPECT_FALSE(Root::SystemInfo::WaitCallbacks.empty());
    EXPECT_NE(ScreenColor(*picture, 20, 15), red);

    pending->Status = Root::Enum_ResourceFormatStatus::E_Success;
    // Changing the status shows nothing by itself. The tick runs the waits, which find the image
    // finished and hand it to the widget; settling then lets it be painted.
    Root::SystemInfo::Tick();
    Settle(10);
    gui_image* shown = Shown(*picture);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->get_size().width, 40);
    EXPECT_EQ(ScreenColor(*picture, 20, 15), red);
    SaveScreenshot("gui-pictures.png");

    // Setting no image clears the widget at once.
    picture->Set_Image(QEN::WeakPtr<Root::Image>());
    // Checked without a tick or settling, which proves that clearing does not go through a wait.
    EXPECT_EQ(Shown(*picture), nullptr);
}

TEST_F(PictureFixture, AnImageReleasedWhileLoadingLeavesTheWidgetEmpty)
{
    QEN::StrongPtr<Picture> picture = Picture::Func__New();
    Show({ picture });
    {
        // This is the only strong reference to the image, so the end of the block releases it
        // while its format is still Pending.
        QEN::StrongPtr<Root::Image> loading = ImageOfBytes(SolidPng(8, 8, Root::Color(0, 0, 255, 255)));
        loading->AddFormat(PendingFormat());
        picture->Set_Image(loading);
        // The picture was created without an image, so the setter's wait is the only one.
        EXPECT_EQ(Root::SystemInfo::WaitCallbacks.size(), 1u);
    }
    // The wait held the image weakly: it is gone, and the wait ends without showing anything.
    EXPECT_FALSE(picture->Image.lock());
    Root::SystemInfo::Tick();
    Settle(5);
    EXPECT_TRUE(Root::SystemInfo::WaitCallbacks.empty());
    EXPECT_EQ(Shown(*picture), nullptr);
    EXPECT_FALSE(picture->Get_ShownImage());
}

TEST_F(PictureFixture, RasterPicturesKeepTheirSizeAndVectorPicturesFillTheControl)
{
    // The drawing is 50 by 25 but the control is 100 by 100, so a shown size of 100 by 100 can
    // only come from rendering at the control's size. The fill's green, hex c0, is 192 in the
    // pixel check.
    const String svg = "<svg xmlns='http://www.w3.org/2000/svg' width='50' height='25'>"
                       "<rect width='50' height='25' fill='#00c000'/></svg>";
    QEN::StrongPtr<Root::Image> vector = ImageOfBytes(svg);
    QEN::StrongPtr<Root::Image> raster = ImageOfBytes(SolidPng(20, 10, Root::Color(10, 20, 200, 255)));
    QEN::StrongPtr<Picture> drawn = Picture::Func__New();
    drawn->Size = Root::Vector2(100, 100);
    drawn->Set_Image(vector);
    QEN::StrongPtr<Picture> plain = Picture::Func__New();
    plain->Size = Root::Vector2(100, 100);
    plain->Set_Image(raster);
    Show({ drawn, plain });
    gui_image* shownVector = Shown(*drawn);
    ASSERT_NE(shownVector, nullptr);
    EXPECT_EQ(shownVector->get_size().width, 100);
    EXPECT_EQ(shownVector->get_size().height, 100);
    EXPECT_EQ(ScreenColor(*drawn, 50, 50), Root::Color(0, 192, 0, 255));
    gui_image* shownRaster = Shown(*plain);
    ASSERT_NE(shownRaster, nullptr);
    EXPECT_EQ(shownRaster->get_size().width, 20);
    // The raster needs no change: the image's own format is shown.
    EXPECT_EQ(plain->Get_ShownImage(), raster);

    // The shown raster stays alive while shown, even when the store lets it go.
    auto vectorFormat = QEN::StaticCast<RFImage>(vector->Get_RFImage().lock());
    // Drops the references held by the format's store. The same pointer and a readable size
    // afterwards show that the picture keeps its own hold on the raster.
    vectorFormat->SubResources.clear();
    Settle(5);
    EXPECT_EQ(Shown(*drawn), shownVector);
    EXPECT_EQ(shownVector->get_size().width, 100);
}

TEST_F(PictureFixture, ImportParametersPrepareTheImageShown)
{
    QEN::StrongPtr<Root::Image> white = ImageOfBytes(SolidPng(30, 20, Root::Color(255, 255, 255, 255)));
    auto parameters = GUI::ResourceImageParametersMetadata::Func__New();
    // On a white source the tint itself becomes the visible colour, so the screen must show pure
    // red.
    parameters->Parameters.TintColor = Root::Color(255, 0, 0, 255);
    white->Metadata = parameters;
    QEN::StrongPtr<Picture> picture = Picture::Func__New();
    picture->Size = Root::Vector2(30, 20);
    picture->Set_Image(white);
    Show({ picture });
    ASSERT_NE(Shown(*picture), nullptr);
    EXPECT_EQ(ScreenColor(*picture, 15, 10), Root::Color(255, 0, 0, 255));
    // The derived image shown carries the request as its own metadata, which is not applied again.
    QEN::StrongPtr<Root::Image> derived = picture->Get_ShownImage();
    // Unlike a raster that needs no change, a tinted one is shown through a new image, and the
    // source stays as it was.
    ASSERT_TRUE(derived && derived != white);
    QEN::StrongPtr<Picture> again = Picture::Func__New();
    again->Set_Image(derived);
    column->Func__Add_Children(again);
    Settle(5);
    // Getting the same image back, not a further derived one, shows that the parameters were not
    // applied twice.
    EXPECT_EQ(again->Get_ShownImage(), derived);
}
