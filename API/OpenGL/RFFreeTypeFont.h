// OpenGL::RFFreeTypeFont: a font rasterized with FreeType into glyph images with their metrics.
#pragma once

#include "API/OpenGL/FreeTypeFontGlyph.h"
#include "API/Root/resources/ImageList.h"
#include "API/Root/resources/ResourceFormat.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace OpenGL {

class RFFreeTypeFont : public Root::ResourceFormat {
    QEN_OBJECT(RFFreeTypeFont)

public:
    QEN::Array<FreeTypeFontGlyph> Glyphs;
    // Shared.
    QEN::StrongPtr<Root::ImageList> GlyphImages;

    // A stored glyph record of either font format counts 24 bytes: an array of more than 2,796,202 is refused.
    static constexpr size_t kStoredGlyphSize = 24;
    // The characters of a font whose character list is empty: the codes 1 to 126.
    static constexpr int32_t kDefaultCharacterCount = 126;

    static QEN::StrongPtr<RFFreeTypeFont> Func__New();

    void Constructor() { Root::ResourceFormat::Constructor(); }
    void PostInit() { Root::ResourceFormat::PostInit(); }

    String Get_FileFilters() override;
    // A font's file source (one file, on disk or packed in memory) or its system-font source.
    bool Func_CanImport(const TypeHandle& sourceType) override;
    bool Func_CanExport(const TypeHandle& destinationType) override;
    // Rasterizes every character of the font's list into its own image of a new GlyphImages list.
    int32_t Func_Import(const FormatHandle& source) override;
    int32_t Func_Export(const FormatHandle& destination) override;

    // The record of the character, or null. A character whose remembered position lies past Glyphs (the array was
    // edited since the import) gets a shared all-zero record: present, without ink or advance.
    const FreeTypeFontGlyph* FindGlyph(int32_t character) const;
    // The position of the character's record, or -1; a stale position is returned as it is.
    int32_t FindGlyphIndex(int32_t character) const
    {
        // Inline: a text's draw asks for each of its characters.
        if (uint32_t(character) < kLowCharacters)
            return m_lowIndex[size_t(character)];
        return FindIndexedGlyph(character);
    }
    // FindGlyph, with the position FindGlyphIndex answers.
    const FreeTypeFontGlyph* FindGlyph(int32_t character, int32_t& index) const
    {
        index = FindGlyphIndex(character);
        if (index < 0)
            return nullptr;
        if (size_t(index) < Glyphs.size())
            return &Glyphs[size_t(index)];
        return &kEmptyGlyph;
    }

    // One code point of UTF-8 text from position by its lead byte alone, without validation; position moves past
    // the sequence. A sequence cut short by the end of the text decodes as 0, and position moves to the end.
    static int32_t DecodeCharacter(const String& text, size_t& position)
    {
        // A byte below 0xC0 is a sequence of its own, and most text is made of them.
        const auto lead = uint8_t(text[position]);
        if (lead < 0xC0) {
            ++position;
            return lead;
        }
        return DecodeSequence(text, position);
    }
    // The bytes of the sequence that a lead byte starts, itself included.
    static size_t SequenceLength(uint8_t lead);
    // The default character list: the bytes 1 to 126.
    static String DefaultCharacters();

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override { OverwriteAs(*this, other); }

    bool operator==(const RFFreeTypeFont& other) const;
    RFFreeTypeFont& operator=(const RFFreeTypeFont& other) = default;

protected:
    RFFreeTypeFont() = default;
    RFFreeTypeFont(const RFFreeTypeFont& other) = default;

private:
    // The record of a character whose position lies past Glyphs.
    static const FreeTypeFontGlyph kEmptyGlyph;
    // FindGlyphIndex of a character of 128 or more.
    int32_t FindIndexedGlyph(int32_t character) const;
    // DecodeCharacter of a lead byte of 0xC0 or more.
    static int32_t DecodeSequence(const String& text, size_t& position);

    // Character to its position in Glyphs; rebuilt only by the import, copied with the format, never stored.
    std::unordered_map<int32_t, int32_t> m_characterIndex;
    // The same for the characters below 128 (-1: none), which most text is made of, without a hash look-up.
    static constexpr size_t kLowCharacters = 128;
    std::array<int32_t, kLowCharacters> m_lowIndex = [] {
        std::array<int32_t, kLowCharacters> none {};
        none.fill(-1);
        return none;
    }();
};

} // namespace OpenGL

QEN_READABLE_TYPE_NAME(OpenGL::RFFreeTypeFont, "class OpenGL::RFFreeTypeFont")
