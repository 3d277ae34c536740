// GUI::Panel: the scrolling container; its widget scrolls one content widget, the last created child, with two scroll
// bars in the panel's five colours. It raises EditorDraw while its window paints.
#pragma once

#include "API/GUI/Control.h"
#include "API/GUI/ScrollbarColors.h"

#include "Toolkit/EventHandler.h"

namespace GUI {

class Panel : public Control, public ScrollbarColors<Panel> {
    QEN_OBJECT(Panel)

public:
    ~Panel() override = default;

    static QEN::StrongPtr<Panel> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Func_Create() override;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneControl(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;
    bool operator==(const Panel& other) const;

    QEN::StrongPtr<Root::Script> evt_EditorDraw;

protected:
    Panel() = default;
    Panel(const Panel& other) = default;
    Panel& operator=(const Panel& other) = default;
    void ApplyStyle() override;
};

// Raises a panel's EditorDraw on the paint of its widget; input events still come through the control handler.
class PanelEventHandler : public Toolkit::gui_event_handler {
public:
    static void RaiseEditorDraw(Toolkit::gui_paint_event& record, void* userData);
    void on_paint(Toolkit::gui_paint_event& e, void* u) override { RaiseEditorDraw(e, u); }
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Panel, "class GUI::Panel")
