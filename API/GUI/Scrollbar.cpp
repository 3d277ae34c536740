// Scroll bars: the value mapped onto the bar's positions, the range and page set-up, the style map and the Changed
// event.
#include "API/GUI/Scrollbar.h"

#include "API/GUI/ControlInternal.h"
#include "API/GUI/SliderMapping.h"
#include "API/GUI/ValueEventHandlers.h"
#include "API/Root/script/Script.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"
#include "Toolkit/ScrollBar.h"
#include "Toolkit/Style.h"

#include <memory>

namespace GUI {

namespace {

Toolkit::gui_scrollbar* ScrollbarWidget(Toolkit::gui_widget* widget)
{
    return static_cast<Toolkit::gui_scrollbar*>(widget);
}

// The thumb takes the text colour.
Toolkit::gui_style ScrollbarWidgetStyle(const Scrollbar& bar)
{
    return StyleMapOf({ { "arrow-color", bar.ArrowColor }, { "scrollbar-color", bar.TextColor },
        { "light-border-color", bar.BorderLightColor }, { "dark-border-color", bar.BorderDarkColor } });
}

} // namespace

QEN::StrongPtr<Scrollbar> Scrollbar::Func__New()
{
    QEN::StrongPtr<Scrollbar> bar = QEN::NewPtr<Scrollbar>();
    bar->Constructor();
    bar->PostInit();
    return bar;
}

void Scrollbar::Func_Create()
{
    if (ReplaceWidget())
        return;
    const uint32_t bits = (Orientation == Enum_ScrollbarOrientation::E_Vertical ? Toolkit::gui_scrollbar_vertical
                                                                                : Toolkit::gui_scrollbar_horizontal)
        | StyleBits();
    AdoptWidget(std::make_unique<Toolkit::gui_scrollbar>(int32_t(bits)).release(), bits);
    Handle->set_style(ScrollbarWidgetStyle(*this));
    SetUpRange();
    mEventSelf = GetThis();
    Handle->connect(&ScrollbarEventHandlerInstance(), &mEventSelf, false, true);
    CreateBase();
}

void Scrollbar::ApplyStyle()
{
    Handle->set_style(ScrollbarWidgetStyle(*this));
}

int32_t Scrollbar::WidgetPosition()
{
    return ScrollbarWidget(Handle)->get_position();
}

void Scrollbar::SetWidgetPosition(int32_t position)
{
    ScrollbarWidget(Handle)->set_position(position);
}

// The thumb covers the page size.
void Scrollbar::SetWidgetRange(int32_t steps)
{
    Toolkit::gui_scrollbar* bar = ScrollbarWidget(Handle);
    bar->set_range(0, steps);
    if (const std::optional<int32_t> page = detail::RoundToInt(PageSize / SegmentSmall)) {
        bar->set_steps(1, *page);
        bar->refresh();
    }
}

void Scrollbar::Set_Orientation(Enum_ScrollbarOrientation orientation)
{
    Orientation = orientation;
    if (Handle)
        Func_Recreate();
}

void Scrollbar::Set_PageSize(float value)
{
    PageSize = value;
    SetUpRange();
}

void Scrollbar::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const bool writing = serial->IsWriting();
    int32_t orientation = int32_t(Orientation);
    serial->Serialize("Orientation", EnumNames_ScrollbarOrientation, &orientation, 0);
    if (!writing && Enum_ScrollbarOrientation(orientation) != Orientation)
        Set_Orientation(Enum_ScrollbarOrientation(orientation));
    SerializeRange(serial);
    float page = PageSize;
    serial->Serialize("PageSize", &page, 1.0f);
    if (!writing && page != PageSize)
        Set_PageSize(page);
    bool restyle = SerializeStyleMember(*serial, "ArrowColor", ArrowColor, m__Override_ArrowColor);
    restyle |= SerializeStyleMember(*serial, "BorderLightColor", BorderLightColor, m__Override_BorderLightColor);
    restyle |= SerializeStyleMember(*serial, "BorderDarkColor", BorderDarkColor, m__Override_BorderDarkColor);
    serial->SerializePointer("Event_Changed", &evt_Changed, Root::NodeOf(Root::Script::sType), &NewEventScript, false);
    Control::Serialize(serial);
    if (restyle)
        Restyle();
}

void Scrollbar::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Scrollbar*>(QEN::CheckPointer(other));
    if (source && source != this)
        *this = *source;
    else
        Control::Overwrite(other);
}

bool Scrollbar::operator==(const Scrollbar& other) const
{
    return Control::operator==(other) && Orientation == other.Orientation && SameRange(other)
        && PageSize == other.PageSize && ArrowColor == other.ArrowColor
        && m__Override_ArrowColor == other.m__Override_ArrowColor && BorderLightColor == other.BorderLightColor
        && m__Override_BorderLightColor == other.m__Override_BorderLightColor
        && BorderDarkColor == other.BorderDarkColor && m__Override_BorderDarkColor == other.m__Override_BorderDarkColor;
}

} // namespace GUI
