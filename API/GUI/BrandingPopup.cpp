// The branding popup: a window holding a dark column with the branding label over the logo, pumped for five seconds
// of frames inside the project's registration, before the main loop starts.
#include "API/GUI/BrandingPopup.h"

#include "API/GUI/Container.h"
#include "API/GUI/GUIModule.h"
#include "API/GUI/GUIPlugin.h"
#include "API/GUI/Label.h"
#include "API/GUI/Picture.h"
#include "API/GUI/Window.h"
#include "API/Root/project/Filesystem.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/InstantResource.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/Log.h"
#include "Base/StringUtil.h"
#include "Engine/Engine.h"
#include "Engine/RunStep.h"

namespace GUI {

namespace {

using Alignment = Control::Enum_ControlAlignment;

const Root::Color kDark(45, 45, 45, 255);
const Root::Color kLightText(200, 200, 200, 255);

Alignment Centered()
{
    return Alignment(enum_int(Alignment::E_CenterH) | enum_int(Alignment::E_CenterV));
}

// The image at the path, shared for the run (a package entry of that path first), or the same picture in the other
// of PNG and SVG; empty when neither exists.
QEN::StrongPtr<Root::Image> LoadImageResource(const String& path)
{
    const String extension = QEN::ToLowerCase(Root::Filesystem::Func_GetExtension(path));
    const String stem = Root::Filesystem::Func_GetDirectory(path) + Root::Filesystem::Func_GetFilename(path);
    struct Attempt {
        String path;
        const char* contentType;
    };
    QEN::Array<Attempt> attempts;
    if (extension == ".png")
        attempts = { { path, "iamge/png" }, { stem + ".svg", "iamge/svg" } };
    else if (extension == ".svg")
        attempts = { { path, "iamge/svg" }, { stem + ".png", "iamge/png" } };
    else
        attempts = { { path, nullptr }, { stem + ".svg", "iamge/svg" }, { stem + ".png", "iamge/png" } };
    for (const Attempt& attempt : attempts) {
        QEN::Array<String> types;
        if (attempt.contentType)
            types.push_back(attempt.contentType);
        if (QEN::StrongPtr<Root::Image> image = Root::CreateInstantResource<Root::Image>(
                { attempt.path }, types, true, true, Root::NodeOf(Root::Image::sType)))
            return image;
    }
    return {};
}

} // namespace

void ShowBrandingPopup(const String& labelText)
{
    // The GUI plug-in's start hands long operations its event pump; before that there is no toolkit to show with.
    if (QEN::gPumpEvents != &PumpEvents) {
        QEN::LogVerbose("Branding popup skipped: no window system is registered.");
        return;
    }
    QEN::StrongPtr<Window> window = Window::Func__New();
    window->Set_Caption(Root::SystemInfo::AppName);
    window->Set_Alignment(Centered());
    window->Set_Size(Root::Vector2(180, 300));
    window->MinimizeBox = false;
    window->MaximizeBox = false;
    window->CloseBox = false;
    window->Resizable = false;
    window->Taskbar = true;

    QEN::StrongPtr<Container> column = Container::Func__New();
    column->Set_BackgroundColor(kDark);
    column->Set_ContainerStyle(Container::Enum_Style::E_Vertical);
    column->Set_Alignment(Alignment(enum_int(Alignment::E_ExpandH) | enum_int(Alignment::E_ExpandV)));

    QEN::StrongPtr<Label> label = Label::Func__New();
    label->Set_BackgroundColor(kDark);
    label->Set_TextColor(kLightText);
    label->Set_Text(labelText);
    label->Set_Alignment(Centered());
    label->Set_Border(8);
    column->Func__Add_Children(label);

    QEN::StrongPtr<Picture> logo = Picture::Func__New();
    logo->Set_BackgroundColor(kDark);
    logo->Set_Image(LoadImageResource(kBrandingLogoPath));
    logo->Set_Alignment(Centered());
    logo->Set_Border(16);
    logo->Set_Size(Root::Vector2(175, 256));
    column->Func__Add_Children(logo);

    window->Func__Add_Children(column);
    window->Func_Show(nullptr, false);
    // The toolkit cannot raise a window above others once it exists; the popup is shown as a normal window.

    // Each pass is one round of events and one idle frame, which runs the frame tick and the done check.
    for (double remaining = kBrandingPopupSeconds; remaining > 0.0;) {
        PumpEvents();
        QEN::OnIdleFrame();
        remaining -= Root::SystemInfo::TickInterval;
    }
    window->Func_Destroy();
    // No event of the popup is being delivered here, so its widgets go at once instead of on a later tick; the
    // main loop may not run a tick at all when the application ends on its first frame.
    Func_Tick();
}

} // namespace GUI
