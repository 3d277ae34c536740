// The QR code box on real GTK widgets under the test display: the screen area of a created box decodes (zbarimg)
// to its Data, a new Data changes the picture, an empty one shows none, a size changed after the text waits for the
// image to be made again, and a box read from a project shows its code. A screenshot is left in the build tree
// ("qrcode-box.png").
#include "API/QRCode/QRCodeBox.h"
#include "API/GUI/Container.h"
#include "API/GUI/GUIModule.h"
#include "API/GUI/Picture.h"
#include "API/QRCode/QRCode.h"
#include "API/QRCode/QRCodeModule.h"
#include "API/Root/RootModule.h"
#include "API/Root/system/SystemInfo.h"
#include "ApiTreeFixture.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "GUI/GUIHandles.gen.h"
#include "TestPaths.h"
#include "Toolkit/Gtk/GtkSupport.h"
#include "Toolkit/Gtk/GtkWindow.h"
#include "Toolkit/Window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace Toolkit;
using Toolkit::Testing::Settle;

namespace {

String ReadBoxSource(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

String ZbarFile(const String& path)
{
    String output;
    FILE* pipe = popen(("zbarimg --raw -q -Sbinary '" + path + "' 2>/dev/null").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    while (size_t count = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    pclose(pipe);
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

} // namespace

class QRCodeBoxFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QENTest::ShareApiTreeInThisSuite(); }
    void SetUp() override
    {
        QEN_START_GTK();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        Root::SystemInfo::Dpi = 96;
        QENTest::UseSharedApiTree("Root GUI QRCode; all registered", [] {
            QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
            QEN::gAPI->ReadPluginText(ReadBoxSource("API/Root/Root.xml"));
            QEN::gAPI->ResolveIntrinsics();
            QEN::gAPI->ReadPluginText(ReadBoxSource("API/GUI/GUI.xml"));
            QEN::gAPI->ReadPluginText(ReadBoxSource("API/QRCode/QRCode.xml"));
            QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
            QEN::Abstract::sType = QEN::gAPI->mAbstract;
            Root::RegisterTypes();
            Root::RegisterMembers();
            GUI::RegisterTypes();
            GUI::RegisterMembers();
            QRCode::RegisterTypes();
            QRCode::RegisterMembers();
        });
        m_engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = m_engine.get();
        m_engine->RegisterType(QEN::gAPI->GetRoot());
        m_started = true;
    }

    void TearDown() override
    {
        if (!m_started)
            return;
        if (column && column->Handle && window)
            window->remove_child(column->Handle);
        if (column)
            column->Func_Destroy();
        column = nullptr;
        GUI::Func_Tick();
        window.reset();
        Settle();
        Root::SystemInfo::WaitCallbacks.clear();
        Root::SystemInfo::Func_UnregisterTick(GUI::g_function_GUI_Tick, nullptr);
        QEN::gEngine = nullptr;
        m_engine.reset();
        QEN::Abstract::sType.reset();
        QENTest::ReleaseSharedApiTree();
        Root::SystemInfo::State = Root::Enum_SystemState::E_Editing;
        Root::SystemInfo::Dpi = 0;
    }

    void Show(const QEN::StrongPtr<QRCode::QRCodeBox>& box)
    {
        column = GUI::Container::Func__New();
        column->Func__Add_Children(box);
        column->Func_Create();
        window = std::make_unique<gui_window>("QR", 40, 40, 300, 300, gui_window_caption | gui_window_closable);
        window->add_child(column->Handle, gui_align_expand_x | gui_align_expand_y, 1, false);
        window->fit(true);
        static_cast<gui_container*>(column->Handle)->layout();
        window->show_window(true, nullptr);
        Settle(10);
    }

    // The screen area of the control's widget as a PNG file; what zbarimg reads there.
    String ReadScreen(GUI::Control& control, const char* name)
    {
        GdkWindow* top = gtk_widget_get_window(static_cast<gui_gtk_window*>(window->get_native_widget())->outer());
        gui_point origin;
        gui_point windowOrigin;
        EXPECT_TRUE(control.Handle->get_native_widget()->get_screen_position(origin));
        gdk_window_get_origin(top, &windowOrigin.x, &windowOrigin.y);
        // A light margin around the area, as a printed code has.
        const int margin = 20;
        GdkPixbuf* shot = gdk_pixbuf_get_from_window(top, origin.x - windowOrigin.x - margin,
            origin.y - windowOrigin.y - margin, int(control.Size.X) + 2 * margin, int(control.Size.Y) + 2 * margin);
        if (!shot)
            return {};
        EXPECT_TRUE(gdk_pixbuf_save(shot, name, "png", nullptr, nullptr));
        g_object_unref(shot);
        return ZbarFile(name);
    }

    QEN::StrongPtr<GUI::Container> column;
    std::unique_ptr<gui_window> window;
    std::unique_ptr<QEN::Engine> m_engine;
    bool m_started = false;
};

TEST_F(QRCodeBoxFixture, TheScreenShowsTheCodeOfData)
{
    QEN::StrongPtr<QRCode::QRCodeBox> box = QRCode::QRCodeBox::Func__New();
    box->Size = Root::Vector2(230, 230);
    box->Set_Data("https://example.org/first");
    Show(box);
    ASSERT_TRUE(box->Picture);
    ASSERT_TRUE(box->Handle);
    EXPECT_EQ(box->Handle, box->Picture->Handle);
    EXPECT_EQ(box->Picture->Image.lock(), box->Image);
    EXPECT_EQ(ReadScreen(*box, "qrcode-box.png"), "https://example.org/first");

    QEN::StrongPtr<Root::Image> first = box->Image;
    box->Set_Data("second text");
    Settle(10);
    EXPECT_NE(box->Image, first);
    EXPECT_EQ(box->Picture->Image.lock(), box->Image);
    EXPECT_EQ(ReadScreen(*box, "qrcode-box-second.png"), "second text");

    box->Set_Data("");
    Settle(5);
    EXPECT_FALSE(box->Image);
    EXPECT_FALSE(box->Picture->Image.lock());

    // Destroy drops the picture and the borrowed handle, keeps Data, and takes the box out of its parent.
    box->Func_Destroy();
    EXPECT_FALSE(box->Picture);
    EXPECT_EQ(box->Handle, nullptr);
    EXPECT_EQ(column->Func__Size_Children(), 0);
}

// Create encodes only a box without an image: a size changed after the text leaves the image at its old size until
// the image is emptied and the text set again.
TEST_F(QRCodeBoxFixture, ASizeChangedAfterDataKeepsTheImageUntilItIsMadeAgain)
{
    QEN::StrongPtr<QRCode::QRCodeBox> box = QRCode::QRCodeBox::Func__New();
    box->Set_Data("resized box");
    const QEN::StrongPtr<Root::Image> first = box->Image;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Width, 0);
    box->Size = Root::Vector2(200, 200);
    Show(box);
    EXPECT_EQ(box->Image, first);
    EXPECT_EQ(box->Picture->Image.lock(), first);
    EXPECT_EQ(ReadScreen(*box, "qrcode-box-resized-before.png"), "");
    box->Set_Data("resized box");
    EXPECT_EQ(box->Image, first);
    box->Set_Image(nullptr);
    box->Set_Data("resized box");
    ASSERT_TRUE(box->Image);
    EXPECT_EQ(box->Image->Width, 200);
    EXPECT_EQ(box->Picture->Image.lock(), box->Image);
    Settle(10);
    EXPECT_EQ(ReadScreen(*box, "qrcode-box-resized.png"), "resized box");

    // A clone shares the picture and image until its own Create.
    QEN::StrongPtr<QRCode::QRCodeBox> clone = QEN::StaticCast<QRCode::QRCodeBox>(box->AbstractClone());
    EXPECT_EQ(clone->Picture, box->Picture);
    EXPECT_EQ(clone->Image, box->Image);
}

// Two boxes compare their pictures and images as values: the same objects, or objects their type finds equal.
TEST_F(QRCodeBoxFixture, BoxesCompareTheirPicturesAndImagesByValue)
{
    QEN::StrongPtr<QRCode::QRCodeBox> box = QRCode::QRCodeBox::Func__New();
    box->Set_Image(Root::Image::Func__New());
    box->Set_Picture(GUI::Picture::Func__New());
    QEN::StrongPtr<QRCode::QRCodeBox> other = QRCode::QRCodeBox::Func__New();
    other->Overwrite(box);
    EXPECT_TRUE(*box == *other);
    // Other objects of equal values.
    other->Set_Image(Root::Image::Func__New());
    other->Set_Picture(GUI::Picture::Func__New());
    ASSERT_NE(other->Image, box->Image);
    ASSERT_NE(other->Picture, box->Picture);
    EXPECT_TRUE(*box == *other);
    other->Image->Width = 5;
    EXPECT_FALSE(*box == *other);
    other->Set_Image(box->Image);
    other->Picture->Size = Root::Vector2(3, 3);
    EXPECT_FALSE(*box == *other);
    other->Set_Picture(nullptr);
    EXPECT_FALSE(*box == *other);
    other->Set_Picture(box->Picture);
    EXPECT_TRUE(*box == *other);
    other->Set_Image(nullptr);
    EXPECT_FALSE(*box == *other);
}

TEST_F(QRCodeBoxFixture, AStoredBoxShowsItsCodeAfterCreate)
{
    QEN::StrongPtr<QRCode::QRCodeBox> stored = QRCode::QRCodeBox::Func__New();
    stored->Size = Root::Vector2(210, 210);
    stored->Set_Data("from a project");
    QEN::SerialXMLWrite writer;
    stored->Serialize(&writer);
    String xml;
    writer.Print(xml);
    // Only the text is stored, not the picture or the image.
    EXPECT_NE(xml.find("Data=\"from a project\""), String::npos) << xml;
    EXPECT_EQ(xml.find("Picture"), String::npos) << xml;

    QEN::SerialXMLRead reader;
    reader.Parse(xml);
    ASSERT_FALSE(reader.HasError()) << reader.GetError();
    QEN::StrongPtr<QRCode::QRCodeBox> box = QRCode::QRCodeBox::Func__New();
    box->Serialize(&reader);
    EXPECT_EQ(box->Data, "from a project");
    EXPECT_EQ(box->Size.X, 210.0f);
    // The text is encoded once the size is read; Create shows that image without encoding again.
    const QEN::StrongPtr<Root::Image> read = box->Image;
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Width, 210);
    EXPECT_EQ(read->Height, 210);
    Show(box);
    EXPECT_EQ(box->Image, read);
    EXPECT_EQ(ReadScreen(*box, "qrcode-box-read.png"), "from a project");
}
