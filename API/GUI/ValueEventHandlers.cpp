// Raising the Changed events of text boxes, toggles, sliders and scroll bars through the controls' event procedure.
#include "API/GUI/ValueEventHandlers.h"

#include "API/GUI/Scrollbar.h"
#include "API/GUI/Slider.h"
#include "API/GUI/Textbox.h"
#include "API/GUI/Toggle.h"

namespace GUI {

namespace {

TextboxEventHandler g_textboxHandler;
ToggleEventHandler g_toggleHandler;
SliderEventHandler g_sliderHandler;
ScrollbarEventHandler g_scrollbarHandler;

} // namespace

void TextboxEventHandler::RaiseChanged(Toolkit::gui_event& record, void* userData)
{
    // HasChanged is set for Ran and NoHandler alike, so a text box without a Changed script still
    // records the edit. With other results the method returns and leaves the flag as it was.
    const RaiseResult result = RaiseControlEvent(record, userData, "GUI.Textbox.Changed", &ChangedHolder<Textbox>);
    if (result != RaiseResult::Ran && result != RaiseResult::NoHandler)
        return;
    // The cast from void is unchecked: the connection must pass a pointer to a WeakPtr of Control,
    // not to one of a derived class.
    auto* weak = static_cast<QEN::WeakPtr<Control>*>(userData);
    // The control is locked after the event has been raised, and if it is gone by then there is
    // nothing to mark.
    if (QEN::StrongPtr<Control> control = weak->lock())
        static_cast<Textbox&>(*control).HasChanged = true;
}

void ToggleEventHandler::RaiseChanged(Toolkit::gui_event& record, void* userData)
{
    // The result is dropped, as no flag is kept here for toggles.
    RaiseControlEvent(record, userData, "GUI.Toggle.Changed", &ChangedHolder<Toggle>);
}

void SliderEventHandler::RaiseChanged(Toolkit::gui_event& record, void* userData)
{
    RaiseControlEvent(record, userData, "GUI.Slider.Changed", &ChangedHolder<Slider>);
}

void ScrollbarEventHandler::RaiseChanged(Toolkit::gui_event& record, void* userData)
{
    RaiseControlEvent(record, userData, "GUI.Scrollbar.Changed", &ChangedHolder<Scrollbar>);
}

Toolkit::gui_event_handler& TextboxEventHandlerInstance()
{
    return g_textboxHandler;
}

Toolkit::gui_event_handler& ToggleEventHandlerInstance()
{
    return g_toggleHandler;
}

Toolkit::gui_event_handler& SliderEventHandlerInstance()
{
    return g_sliderHandler;
}

Toolkit::gui_event_handler& ScrollbarEventHandlerInstance()
{
    return g_scrollbarHandler;
}

} // namespace GUI
