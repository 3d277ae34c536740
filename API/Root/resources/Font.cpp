// The font resource: its format getters, stored form, copies and equality.
#include "API/Root/resources/Font.h"

#include "API/Root/resources/TypedResourceInternal.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/NumberCast.h"
#include "Base/Serial.h"

namespace Root {

int32_t FontLineHeight::Get() const
{
    if (m_measure) {
        const std::function<int32_t()> measure = std::move(m_measure);
        m_measure = nullptr;
        m_value = measure();
    }
    return m_value;
}

QEN::StrongPtr<Font> Font::Func__New()
{
    QEN::StrongPtr<Font> font = QEN::NewPtr<Font>();
    font->Constructor();
    font->PostInit();
    return font;
}

Font::~Font()
{
    Destructor();
}

Font::FormatReference Font::Get_RFFont()
{
    return detail::RefreshTypedFormat(*this, RFFont, "GUI.RFFont");
}

Font::FormatReference Font::Get_RFOpenGLFont()
{
    return detail::RefreshTypedFormat(*this, RFOpenGLFont, "OpenGL.RFFont");
}

Font::FormatReference Font::Get_RFFreeTypeFont()
{
    return detail::RefreshTypedFormat(*this, RFFreeTypeFont, "OpenGL.RFFreeTypeFont");
}

int32_t Font::Get_SizeDpi() const
{
    // A size near the int limit scales past it: the product saturates.
    return QEN::SaturatingCast<int32_t>(SystemInfo::Func_ScaleDpi(float(Parameters.Size)));
}

void Font::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    static const FontParameters defaults;
    serial->SerializeMember("Parameters", &Parameters, &defaults);
    serial->Serialize("Characters", &Characters, String());
    int32_t lineHeight = LineHeight;
    serial->Serialize("LineHeight", &lineHeight, int32_t(0));
    LineHeight = lineHeight;
    Resource::Serialize(serial);
}

QEN::StrongPtr<QEN::Abstract> Font::AbstractClone() const
{
    QEN::StrongPtr<Font> copy = QEN::NewPtr<Font>(*this);
    copy->CloneFrom(*this);
    copy->PostInit();
    return copy;
}

void Font::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    Resource::Overwrite(other);
    const auto* source = dynamic_cast<const Font*>(other.Ptr());
    if (!source || source == this)
        return;
    Parameters = source->Parameters;
    Characters = source->Characters;
    LineHeight = source->LineHeight;
    RFFont = source->RFFont;
    RFOpenGLFont = source->RFOpenGLFont;
    RFFreeTypeFont = source->RFFreeTypeFont;
}

bool Font::operator==(const Font& other) const
{
    return Resource::Equal(*this, other) && Parameters == other.Parameters && Characters == other.Characters
        && LineHeight == other.LineHeight && RFFont.lock() == other.RFFont.lock()
        && RFOpenGLFont.lock() == other.RFOpenGLFont.lock() && RFFreeTypeFont.lock() == other.RFFreeTypeFont.lock();
}

} // namespace Root
