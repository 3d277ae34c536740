// The font format: a toolkit font from the font resource's parameters, and the line height it measures.
#include "API/GUI/RFFont.h"

#include "API/Root/resources/Font.h"
#include "API/Root/resources/RFNull.h"
#include "Base/Serial.h"
#include "Toolkit/Font.h"
#include "Toolkit/Painter.h"

namespace GUI {

// Turns a font resource's family, size and style flags into a toolkit font that controls can
// share. Func_CanImport accepts a Font resource with an RFNull source, because the font is made
// from the resource's own parameters and no data is read. Func_Import then builds NativeFont and
// gives the resource a delayed line-height measurement. NativeFontOf leads from a resource through
// its format to the shared pointer. Ownership is shared, so Func_Terminate, which the destructor
// runs too, lets go of this format's hold alone.
QEN::StrongPtr<RFFont> RFFont::Func__New()
{
    QEN::StrongPtr<RFFont> format = QEN::NewPtr<RFFont>();
    format->Constructor();
    format->PostInit();
    return format;
}

std::shared_ptr<Toolkit::gui_font> RFFont::NativeFontOf(const QEN::StrongPtr<Root::Font>& font)
{
    if (!font)
        return nullptr;
    QEN::StrongPtr<Root::Font> resolved = font;
    if (font->Is_Placeholder()) {
        QEN::StrongPtr<Root::Resource> found
            = Root::Resource::Func_FindURI(font->GetURI(), font->UnresolvedDomain.lock());
        // A lookup that finds nothing, another placeholder or a resource of another class ends in
        // an empty result.
        resolved = found && !found->Is_Placeholder() && dynamic_cast<Root::Font*>(found.Ptr())
            ? QEN::StaticCast<Root::Font>(found)
            : nullptr;
    }
    if (!resolved)
        return nullptr;
    QEN::StrongPtr<Root::ResourceFormat> format = resolved->Get_RFFont().lock();
    auto* native = dynamic_cast<RFFont*>(format.Ptr());
    return native ? native->NativeFont : nullptr;
}

RFFont::~RFFont()
{
    Func_Terminate();
}

bool RFFont::Func_CanImport(const TypeHandle& sourceType)
{
    QEN::StrongPtr<Root::Resource> resource = Resource.lock();
    if (!resource || !sourceType || !TypeIsA<Root::Font>(Root::NodeOf(resource->GetType())))
        return false;
    return TypeIsA<Root::RFNull>(sourceType);
}

int32_t RFFont::Func_Import(const FormatHandle& source)
{
    if (!source || !TypeIsA<Root::RFNull>(TypeOf(source)))
        return Root::FormatFailed;
    QEN::StrongPtr<Root::Resource> resource = Resource.lock();
    auto* font = dynamic_cast<Root::Font*>(resource.Ptr());
    if (!font)
        return Root::FormatFailed;
    const int32_t size = font->Get_SizeDpi();
    // Checked before anything is built, so a failed import leaves NativeFont and LineHeight as
    // they were.
    if (font->Parameters.Family.empty() || size <= 0)
        return Root::FormatFailed;
    // The flags combine: bold italics sets both bits, neither leaves 0.
    int32_t style = 0;
    if (font->Parameters.Italics)
        style |= Toolkit::gui_font::italic;
    if (font->Parameters.Bold)
        style |= Toolkit::gui_font::bold;
    // The lambda below holds its own share of this font, so a later measurement works even after
    // Func_Terminate has reset NativeFont.
    NativeFont = std::make_shared<Toolkit::gui_font>(font->Parameters.Family, size, style);
    // Measured when first read: the control that takes the font only points its widget at it.
    font->LineHeight.MeasureWhenRead(
        [native = NativeFont] { return Toolkit::gui_painter::measure(native.get(), String(), 0).height; });
    return Root::FormatSuccess;
}

void RFFont::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    Root::ResourceFormat::Serialize(serial);
}

void RFFont::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    Root::ResourceFormat::Overwrite(other);
    const auto* source = dynamic_cast<const RFFont*>(other.Ptr());
    if (source && source != this)
        NativeFont = source->NativeFont;
}

} // namespace GUI
