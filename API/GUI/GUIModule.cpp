// The GUI module's single registration table; each class's row gains its binding when the class is built.
#include "API/GUI/GUIModule.h"

#include "API/GUI/BrandingPopup.h"
#include "API/GUI/Button.h"
#include "API/GUI/Canvas.h"
#include "API/GUI/Clipboard.h"
#include "API/GUI/Config.h"
#include "API/GUI/Container.h"
#include "API/GUI/Control.h"
#include "API/GUI/ControlEditorData.h"
#include "API/GUI/DatalessListbox.h"
#include "API/GUI/GraphicListbox.h"
#include "API/GUI/ImageAtlasItem.h"
#include "API/GUI/Label.h"
#include "API/GUI/Listbox.h"
#include "API/GUI/Menu.h"
#include "API/GUI/Menubar.h"
#include "API/GUI/Notebook.h"
#include "API/GUI/Panel.h"
#include "API/GUI/Picture.h"
#include "API/GUI/Popup.h"
#include "API/GUI/RFFont.h"
#include "API/GUI/RFImage.h"
#include "API/GUI/RFImageAtlas.h"
#include "API/GUI/RFImageList.h"
#include "API/GUI/RenderContext.h"
#include "API/GUI/Renderer.h"
#include "API/GUI/ResourceImageParametersMetadata.h"
#include "API/GUI/Scrollbar.h"
#include "API/GUI/SerialSelfTest.h"
#include "API/GUI/Slider.h"
#include "API/GUI/Spacer.h"
#include "API/GUI/Textbox.h"
#include "API/GUI/Toggle.h"
#include "API/GUI/Toolbar.h"
#include "API/GUI/ToolbarTool.h"
#include "API/GUI/Window.h"
#include "API/GUI/WindowResource.h"
#include "API/Root/project/Project.h"
#include "API/Root/script/Callback.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Log.h"
#include "Engine/ApiBuilder.h"
#include "Toolkit/Widget.h"

#include <memory>
#include <vector>

namespace GUI {

namespace {

// Widgets of destroyed controls: a widget may still be delivering the event whose script destroyed its control, so
// it is deleted on the next tick, never inside the destroy step. A widget's destructor drops its connections, so the
// queue is made after the toolkit's connection table and goes before it at exit.
struct PendingWidgets {
    PendingWidgets() { Toolkit::gui_object::find_connections(nullptr); }
    std::vector<std::unique_ptr<Toolkit::gui_widget>> widgets;
};

std::vector<std::unique_ptr<Toolkit::gui_widget>>& Pending()
{
    static PendingWidgets pending;
    return pending.widgets;
}

// The kept node of "GUI.Tick", seen as the registration passes it; the registration's handle owns it.
QEN::WeakPtr<Root::APINode> g_tickNode;

} // namespace

void RegisterTypes()
{
    // A project without the GUI plug-in has none of its nodes: nothing to bind, and nothing is missing.
    if (!QEN::gAPI || !QEN::gAPI->Find("GUI"))
        return;
    size_t count = 0;
    const TypeRow* rows = TypeRows(count);
    QEN::BindTypeRows(rows, count);
    // Root's images reach their derived images through the image format.
    Root::Image::sManipulate = &RFImage::ManipulateHook;
    // The project's start shows its branding with the module's window, label and picture.
    Root::Project::sShowBrandingPopup = &ShowBrandingPopup;
    // Root.TestSerial walks menus and a label through the module's steps.
    InstallSerialSelfTestSteps();
}

void Func_Tick()
{
    // Deleting a widget can run code that queues another; those wait for the next tick.
    std::vector<std::unique_ptr<Toolkit::gui_widget>> widgets;
    widgets.swap(Pending());
    widgets.clear();
    // The clipboard is read again in the next frame.
    Clipboard::ForgetRead();
}

void QueueWidgetDeletion(Toolkit::gui_widget* widget)
{
    if (widget)
        Pending().emplace_back(widget);
}

size_t PendingWidgetCount()
{
    return Pending().size();
}

Root::Callback Func__Callback_Tick()
{
    return Root::Callback(g_tickNode.lock(), Root::StreamMemory(), nullptr);
}

void RegisterTickCallback(const QEN::StrongPtr<Root::APINode>& tick)
{
    g_tickNode = tick;
    Root::SystemInfo::Func_RegisterTick(Func__Callback_Tick());
}

void RegisterWindowResourceURI(const QEN::StrongPtr<Root::APINode>&)
{
    QEN::StrongPtr<Root::APINode> node = Root::NodeOf(WindowResource::sType);
    if (!node) {
        QEN::LogError("Type is not registered.");
        return;
    }
    node->Set_FindURI(&WindowResource::Func_FindURI);
}

} // namespace GUI
