// Sliders: the widget for the orientation, its page and tick marks, and the stored form.
#include "API/GUI/Slider.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/SliderMapping.h"
#include "API/GUI/ValueEventHandlers.h"
#include "API/Root/script/Script.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Toolkit/ScrollBar.h"
#include "Toolkit/Slider.h"

#include <memory>

namespace GUI {

namespace {

// The cast is unchecked: it relies on Func_Create having put a gui_slider into Handle. Callers
// need a live widget.
Toolkit::gui_slider* SliderWidget(Toolkit::gui_widget* widget)
{
    return static_cast<Toolkit::gui_slider*>(widget);
}

} // namespace

QEN::StrongPtr<Slider> Slider::Func__New()
{
    QEN::StrongPtr<Slider> slider = QEN::NewPtr<Slider>();
    slider->Constructor();
    slider->PostInit();
    return slider;
}

void Slider::Func_Create()
{
    if (ReplaceWidget())
        return;
    // Any orientation other than vertical gives a horizontal slider.
    const uint32_t bits = (Orientation == Enum_SliderOrientation::E_Vertical ? Toolkit::gui_scrollbar_vertical
                                                                             : Toolkit::gui_scrollbar_horizontal)
        | StyleBits();
    AdoptWidget(std::make_unique<Toolkit::gui_slider>(int32_t(bits)).release(), bits);
    // Comes after AdoptWidget, since SetWidgetRange and SetWidgetPosition work through Handle.
    SetUpRange();
    // The handler is given the address of mEventSelf, so the field is filled before connect and
    // must stay in place while the widget can send events.
    mEventSelf = GetThis();
    Handle->connect(&SliderEventHandlerInstance(), &mEventSelf, false, true);
    CreateBase();
}

int32_t Slider::WidgetPosition()
{
    return SliderWidget(Handle)->get_position();
}

void Slider::SetWidgetPosition(int32_t position)
{
    SliderWidget(Handle)->set_position(position);
}

// A tick count of 0 or below shows no tick marks.
void Slider::SetWidgetRange(int32_t steps)
{
    Toolkit::gui_slider* slider = SliderWidget(Handle);
    slider->set_range(0, steps);
    // The page is counted in widget steps: a large segment of 10 with a small one of 2.5 gives 4.
    // If SegmentSmall is 0 the quotient is not finite, RoundToInt gives nothing and the page size
    // stays as it was.
    if (const std::optional<int32_t> page = detail::RoundToInt(SegmentLarge / SegmentSmall))
        slider->set_page_size(*page);
    // Integer division: 100 steps with 5 ticks give a frequency of 20, while 3 steps with 5 ticks
    // give 0, the same as no marks.
    slider->set_tick_frequency(Ticks > 0 ? steps / Ticks : 0);
}

// The orientation goes into the widget when it is constructed, so a live slider is rebuilt.
void Slider::Set_Orientation(Enum_SliderOrientation orientation)
{
    Orientation = orientation;
    if (Handle)
        Func_Recreate();
}

void Slider::Set_SegmentLarge(float value)
{
    SegmentLarge = value;
    SetUpRange();
}

void Slider::Set_Ticks(int32_t ticks)
{
    Ticks = ticks;
    SetUpRange();
}

void Slider::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const bool writing = serial->IsWriting();
    int32_t orientation = int32_t(Orientation);
    serial->Serialize("Orientation", EnumNames_SliderOrientation, &orientation, 0);
    // Goes through the setter only on a real change, because the setter rebuilds a live widget.
    if (!writing && Enum_SliderOrientation(orientation) != Orientation)
        Set_Orientation(Enum_SliderOrientation(orientation));
    SerializeRange(serial);
    float large = SegmentLarge;
    serial->Serialize("SegmentLarge", &large, 10.0f);
    if (!writing && large != SegmentLarge)
        Set_SegmentLarge(large);
    int32_t ticks = Ticks;
    serial->Serialize("Ticks", &ticks, 5);
    if (!writing && ticks != Ticks)
        Set_Ticks(ticks);
    serial->SerializePointer("Event_Changed", &evt_Changed, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    Control::Serialize(serial);
}

// Another slider is copied by assignment; an object of a different type, or the slider itself, is
// left to Control.
void Slider::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Slider*>(QEN::CheckPointer(other));
    if (source && source != this)
        *this = *source;
    else
        Control::Overwrite(other);
}

bool Slider::operator==(const Slider& other) const
{
    return Control::operator==(other) && Orientation == other.Orientation && SameRange(other)
        && SegmentLarge == other.SegmentLarge && Ticks == other.Ticks;
}

} // namespace GUI
