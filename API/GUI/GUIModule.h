// Registration of the GUI module: its types, its member callers and the steps that stand inside the member run.
#pragma once

#include "Base/Ptr.h"
#include "Engine/TypeRows.h"

namespace Toolkit {
class gui_widget;
} // namespace Toolkit

namespace Root {
class APINode;
class Callback;
} // namespace Root

namespace GUI {

// The shapes the generated type rows bind with.
using QEN::BindCreatable;
using QEN::BindPlain;
using QEN::TypeRow;

// The module's type table, generated from the description in its order.
const TypeRow* TypeRows(size_t& count);

// Binds each of the module's 37 classes to its type node; a missing node is reported and the rest go on.
void RegisterTypes();
// Generated from the description (the GUIGlue library): every kept and hidden node of the module.
void RegisterMembers();

// The module's tick: deletes the toolkit objects that the controls' destroy step queued.
void Func_Tick();
// Takes over a destroyed control's widget, hidden and disconnected, for deletion by the next tick.
void QueueWidgetDeletion(Toolkit::gui_widget* widget);
size_t PendingWidgetCount();
// A callback bound to the kept node of "GUI.Tick", with no parameters and no object.
Root::Callback Func__Callback_Tick();

// Steps of the member run: the tick is registered right after "GUI.Tick", the window resource's URI look-up right
// after "GUI.WindowResource.Finish".
void RegisterTickCallback(const QEN::StrongPtr<Root::APINode>& tick);
void RegisterWindowResourceURI(const QEN::StrongPtr<Root::APINode>& finish);

} // namespace GUI
