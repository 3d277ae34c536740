// Font parameters: their stored form and the instant fonts found or made for them.
#include "API/Root/resources/FontParameters.h"

#include "API/Root/resources/Font.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"

#include <cstdio>

namespace Root {

QEN::Array<QEN::StrongPtr<Font>> FontParameters::ManagedFonts;

FontParameters FontParameters::_New2(const String& family, int32_t size, float outline, bool bold, bool italics)
{
    FontParameters parameters;
    parameters.Family = family;
    parameters.Size = size;
    parameters.Outline = outline;
    parameters.Bold = bold;
    parameters.Italics = italics;
    return parameters;
}

String FontParameters::InstantFontName() const
{
    String name = "_InstantFont_" + Family + std::to_string(Size);
    if (Bold)
        name += "b";
    if (Italics)
        name += "i";
    if (Outline != 0.0f) {
        char text[64];
        std::snprintf(text, sizeof(text), "%f", double(Outline));
        name += "o" + String(text);
    }
    return name;
}

QEN::StrongPtr<Font> FontParameters::Get_Font()
{
    FontParameters wanted = *this;
    if (wanted.Family.empty())
        wanted.Family = "Verdana";
    if (wanted.Size == 0)
        wanted.Size = 12;
    if (CachedFont) {
        QEN::StrongPtr<Font> cached = CachedFont.lock();
        if (QEN::CheckPointer(cached)->Parameters == wanted)
            return cached;
    }
    CachedFont.reset();
    for (const QEN::StrongPtr<Font>& font : ManagedFonts) {
        if (QEN::CheckPointer(font)->Parameters == wanted) {
            CachedFont = font;
            return font;
        }
    }
    QEN::StrongPtr<Font> font = Font::Func__New();
    font->Name = wanted.InstantFontName();
    font->Parameters = wanted;
    font->Parameters.CachedFont.reset();
    ManagedFonts.push_back(font);
    CachedFont = font;
    return font;
}

void FontParameters::Serialize(QEN::Serial* serial)
{
    serial->Serialize("Family", &Family, String("Verdana"));
    serial->Serialize("Size", &Size, int32_t(12));
    serial->Serialize("Outline", &Outline, 0.0f);
    serial->Serialize("Bold", &Bold, false);
    serial->Serialize("Italics", &Italics, false);
}

} // namespace Root
