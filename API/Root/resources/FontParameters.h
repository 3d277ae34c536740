// Root::FontParameters: what a font is (family, size, outline, bold, italics), and the instant fonts made from such
// descriptions, kept for the rest of the run.
#pragma once

#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/TypeName.h"

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {

class APINode;
class Font;

struct FontParameters {
    static inline QEN::WeakPtr<APINode> sType;
    static const QEN::WeakPtr<APINode>& GetType() { return sType; }

    // Every instant font made by Get_Font; nothing here removes them.
    static QEN::Array<QEN::StrongPtr<Font>> ManagedFonts;

    String Family = "Verdana";
    int32_t Size = 12;
    float Outline = 0.0f;
    bool Bold = false;
    bool Italics = false;
    // The font last found for these values; never keeps it alive and never stored.
    QEN::WeakPtr<Font> CachedFont {};

    static FontParameters _New() { return {}; }
    static FontParameters _New2(
        const String& family, int32_t size = 12, float outline = 0, bool bold = false, bool italics = false);

    // The font of these values (an empty family reads as "Verdana", size 0 as 12), found or made; never null.
    QEN::StrongPtr<Font> Get_Font();
    // The name of the instant font of these values.
    String InstantFontName() const;

    void Serialize(QEN::Serial* serial);

    // CachedFont takes no part.
    bool operator==(const FontParameters& other) const
    {
        return Family == other.Family && Size == other.Size && Outline == other.Outline && Bold == other.Bold
            && Italics == other.Italics;
    }
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::FontParameters, "struct Root::FontParameters")
