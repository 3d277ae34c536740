// Menu choices: the chosen menu is looked up in its bar's tree, then the bar's MenuClicked runs with the menu's
// values and, unless cancelled, the menu's own Clicked.
#include "API/GUI/MenuEventHandler.h"
#include "API/GUI/GUIPlugin.h"

#include "API/GUI/Menu.h"
#include "API/GUI/Menubar.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "GUI/GUIHandles.gen.h"
#include "Toolkit/Event.h"

namespace GUI {

namespace {

MenuEventHandler g_menuHandler;

} // namespace

// Each early return before the events leaves the record unhandled; a frozen bar with a MenuClicked
// script, or a cancelled event, marks it handled.
void MenuEventHandler::RaiseMenuClicked(Toolkit::gui_mouse_event& record, void* userData)
{
    auto* weak = static_cast<QEN::WeakPtr<Control>*>(userData);
    QEN::StrongPtr<Control> control = weak ? weak->lock() : nullptr;
    if (!control || ScriptEventsHeld())
        return;
    // The cast is unchecked, so the user data must be the weak handle of a Menubar.
    QEN::StrongPtr<Menubar> bar = QEN::StaticCast<Menubar>(control);
    QEN::StrongPtr<Menu> chosen;
    for (const QEN::StrongPtr<Menu>& menu : bar->CollectMenus()) {
        // The null test keeps a menu with no built item from matching a null sender.
        if (menu->GetNativeItem() && menu->GetNativeItem() == record.sender) {
            chosen = menu;
            break;
        }
    }
    if (!chosen)
        return;
    auto barGone = [&] { return !weak->lock() || bar.UseCount() <= 1; };
    QEN::StrongPtr<Root::APINode> node = QEN::gAPI ? g_event_GUI_Menubar_MenuClicked : nullptr;
    // The frozen test sits inside this branch: with no MenuClicked script to run, control goes
    // straight to the menu's own Clicked.
    if (QEN::HasEventScript(node, bar.Ptr(), bar->evt_MenuClicked)) {
        if (bar->IsFrozen()) {
            record.set_handled();
            return;
        }
        const ItemEventValues values { chosen->MenuID, chosen->Text, chosen->Data };
        if (RaiseItemEvent(
                *bar, bar->GetOwnerEngine(), "GUI.Menubar.MenuClicked", bar->evt_MenuClicked, &values, barGone)
            == ItemRaise::Cancelled) {
            record.set_handled();
            return;
        }
    }
    // No values are passed here, and the gone test can answer false because the local strong
    // handle keeps the chosen menu alive while its script runs.
    if (RaiseItemEvent(
            *chosen, chosen->GetOwnerEngine(), "GUI.Menu.Clicked", chosen->evt_Clicked, nullptr, [] { return false; })
        == ItemRaise::Cancelled)
        record.set_handled();
}

Toolkit::gui_event_handler& MenuEventHandlerInstance()
{
    return g_menuHandler;
}

} // namespace GUI
