// Containers: the sizer widget with its layout style and column count, built around the children's widgets.
#include "API/GUI/Container.h"

#include "API/Root/script/Script.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Base/SerialTemplates.h"
#include "Toolkit/Sizer.h"

#include <memory>

namespace GUI {

namespace {

// One bit for each style value SizerBit accepts, 0 to 4. The style getter and setter touch only
// these, so the widget's other flags survive.
constexpr uint32_t kLayoutBits = 0x1f;

// The cast is unchecked: it holds because Func_Create makes this control's widget a gui_sizer.
Toolkit::gui_sizer* Sizer(Toolkit::gui_widget* widget)
{
    return static_cast<Toolkit::gui_sizer*>(widget);
}

} // namespace

QEN::StrongPtr<Container> Container::Func__New()
{
    QEN::StrongPtr<Container> container = QEN::NewPtr<Container>();
    container->Constructor();
    container->PostInit();
    return container;
}

// Style 3 gives 1 << 3 = 8; -1 or 5 gives 0, which also keeps the shift within range.
uint32_t Container::SizerBit(Enum_Style style)
{
    const int32_t value = int32_t(style);
    return value >= 0 && value <= 4 ? 1u << value : 0u;
}

void Container::Func_Create()
{
    // True means the parent's re-creation has already built the new widget, so building another
    // here would leak one.
    if (ReplaceWidget())
        return;
    const uint32_t bit = SizerBit(ContainerStyle);
    auto sizer = std::make_unique<Toolkit::gui_sizer>(bit, ColumnCount);
    Handle = sizer.release();
    // The plain store of the base: the sizer already took its layout from the constructor.
    Handle->Toolkit::gui_widget::set_style_flags(bit);
    bool any = false;
    // Walks a copy, so the loop stays valid even if creating a child changes Children.
    for (const QEN::StrongPtr<Control>& child : QEN::Array<QEN::StrongPtr<Control>>(Children)) {
        if (!child)
            continue;
        any = true;
        if (!child->Handle)
            CreateChildWidget(*child);
        if (child->Handle)
            Sizer(Handle)->add_child(
                child->Handle, ControlAlignmentToVuka(child->Alignment), child->Get_Weight(), false);
    }
    if (any)
        Sizer(Handle)->layout();
    // Must follow the store to Handle: CreateBase returns at once without a widget.
    CreateBase();
}

void Container::Func_Destroy()
{
    RenderContext = nullptr;
    Control::Func_Destroy();
}

Container::Enum_Style Container::Get_ContainerStyle()
{
    if (Handle) {
        const uint32_t flags = Handle->get_style_flags() & kLayoutBits;
        // The highest set bit wins: flags 0x06 read as style 2. With no layout bit set, the stored
        // style stays.
        for (int32_t value = 4; value >= 0; --value) {
            if (flags & (1u << value)) {
                ContainerStyle = Enum_Style(value);
                break;
            }
        }
    }
    return ContainerStyle;
}

void Container::Set_ContainerStyle(Enum_Style style)
{
    if (style == ContainerStyle)
        return;
    // Read before the flags change, so that the frozen branch can put the same border back.
    const int32_t border = Get_Border();
    ContainerStyle = style;
    if (!Handle)
        return;
    // Swaps only the layout bit: 0x80000002 with style 3 becomes 0x80000008.
    const uint32_t flags = (Handle->get_style_flags() & ~kLayoutBits) | SizerBit(style);
    Sizer(Handle)->set_style_flags(flags);
    Sizer(Handle)->layout();
    if (IsFrozen()) {
        Set_Border(border);
        if (QEN::StrongPtr<Control> parent = Parent.lock())
            parent->Func_Refresh(Root::Rect());
    }
}

int32_t Container::Get_ColumnCount()
{
    if (Handle)
        ColumnCount = Sizer(Handle)->get_column_count();
    return ColumnCount;
}

void Container::Set_ColumnCount(int32_t count)
{
    // Kept without a widget too, since Func_Create passes it to the sizer's constructor.
    ColumnCount = count;
    if (Handle)
        Sizer(Handle)->set_column_count(count);
}

void Container::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const bool writing = serial->IsWriting();
    // Writing asks the live widget first; reading goes through the setter on a change, so an
    // existing widget follows.
    int32_t style = int32_t(writing ? Get_ContainerStyle() : ContainerStyle);
    serial->Serialize("ContainerStyle", EnumNames_Style, &style, 0);
    if (!writing && Enum_Style(style) != ContainerStyle)
        Set_ContainerStyle(Enum_Style(style));
    serial->Serialize("Margin", &Margin, 0);
    int32_t columns = writing ? Get_ColumnCount() : ColumnCount;
    serial->Serialize("ColumnCount", &columns, 0);
    if (!writing && columns != ColumnCount)
        Set_ColumnCount(columns);
    Control::Serialize(serial);
}

void Container::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Container*>(QEN::CheckPointer(other));
    // Assignment leaves Handle alone. A source of another class gives only its Control part.
    if (source && source != this)
        *this = *source;
    else
        Control::Overwrite(other);
}

void Container::CopyEvents()
{
    Control::CopyEvents();
    // A member copy shares the script with its source; cloning gives this control its own.
    if (evt_EditorDraw)
        evt_EditorDraw = QEN::StaticCast<Root::Script>(evt_EditorDraw->AbstractClone());
}

} // namespace GUI
