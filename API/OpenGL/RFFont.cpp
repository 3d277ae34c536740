// RFFont: the atlas positions of a font's glyphs, copied from the image atlas of its FreeType glyph images, and the
// growth of the font's character list when text needs characters it does not have yet.
#include "API/OpenGL/RFFont.h"

#include "API/GUI/RFImageAtlas.h"
#include "API/OpenGL/RFFreeTypeFont.h"
#include "API/OpenGL/RFTexture.h"
#include "API/OpenGL/ResolveFormat.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/resources/Font.h"
#include "Base/Assert.h"
#include "Base/Log.h"
#include "Base/Serial.h"

#include <algorithm>
#include <vector>

namespace OpenGL {

namespace {

// The font's FreeType format, converted on demand; null when the font cannot have one.
RFFreeTypeFont* FreeTypeFormatOf(QEN::StrongPtr<Root::Font>& font, QEN::StrongPtr<Root::ResourceFormat>& holder)
{
    holder = font->Is_Placeholder() ? ResolveFormat(RFFreeTypeFont::sType, font, true)
                                    : QEN::StrongPtr<Root::ResourceFormat>(font->Get_RFFreeTypeFont().lock());
    return dynamic_cast<RFFreeTypeFont*>(holder.Ptr());
}

} // namespace

QEN::StrongPtr<RFFont> RFFont::Func__New()
{
    QEN::StrongPtr<RFFont> object = QEN::NewPtr<RFFont>();
    QEN::CheckPointer(object)->Constructor();
    QEN::CheckPointer(object)->PostInit();
    return object;
}

void RFFont::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->SerializeConnection("Glyphs", &Glyphs, RFFreeTypeFont::kStoredGlyphSize);
    Root::ResourceFormat::Serialize(serial);
}

bool RFFont::operator==(const RFFont& other) const
{
    return Root::ResourceFormat::operator==(other) && Glyphs == other.Glyphs;
}

bool RFFont::Func_CanImport(const TypeHandle& sourceType)
{
    // A script may ask with no type: nothing converts from nothing.
    return sourceType && TypeIsA<RFFreeTypeFont>(sourceType);
}

bool RFFont::Func_CanExport(const TypeHandle&)
{
    return false;
}

int32_t RFFont::Func_Export(const FormatHandle&)
{
    return Root::FormatFailed;
}

int32_t RFFont::Func_Import(const FormatHandle& source)
{
    // Scripts reach Import too: a missing or foreign source fails instead of stopping the player.
    auto* freeType
        = source && TypeIsA<RFFreeTypeFont>(TypeOf(source)) ? dynamic_cast<RFFreeTypeFont*>(source.Ptr()) : nullptr;
    if (!freeType)
        return Root::FormatFailed;
    if (!m_addingCharacters)
        m_unloadable.clear();
    QEN::StrongPtr<Root::ImageList> list = freeType->GlyphImages;
    QEN::StrongPtr<Root::ResourceFormat> atlasFormat;
    if (list) {
        atlasFormat = list->Is_Placeholder() ? ResolveFormat(GUI::RFImageAtlas::sType, list, true)
                                             : QEN::StrongPtr<Root::ResourceFormat>(list->Get_RFImageAtlas().lock());
    }
    auto* atlas = dynamic_cast<GUI::RFImageAtlas*>(atlasFormat.Ptr());
    m_context = GoneSharedContexts();
    Glyphs.resize(freeType->Glyphs.size());
    for (size_t i = 0; i < Glyphs.size(); ++i) {
        if (!atlas)
            QEN::ReportNullPointer(&GUI::RFImageAtlas::sType);
        FontGlyph& glyph = Glyphs[i];
        // A glyph without ink (a space) has an empty image, which the atlas places nowhere.
        if (i < atlas->Items.size() && atlas->Items[i].Sections.empty()) {
            glyph = FontGlyph();
            continue;
        }
        const GUI::ImageAtlasItemSection& section = atlas->Items.at(int32_t(i)).Sections.at(0);
        glyph.Canvas = atlas->Canvases.at(section.CanvasIndex);
        glyph.TextureArea = section.TextureRect;
    }
    return Root::FormatSuccess;
}

void RFFont::Func_AddCharacters(const String& characters)
{
    QEN::StrongPtr<Root::Resource> resource = Resource.lock();
    if (!dynamic_cast<Root::Font*>(resource.Ptr())) {
        // A format a script made belongs to no font: there is no list to grow.
        QEN::LogError("The glyph atlas belongs to no font: characters cannot be added.");
        return;
    }
    QEN::StrongPtr<Root::Font> font = QEN::StaticCast<Root::Font>(resource);
    QEN::StrongPtr<Root::ResourceFormat> holder;
    RFFreeTypeFont* freeType = FreeTypeFormatOf(font, holder);
    if (!freeType)
        QEN::FailAssertion("rfFreeTypeFont");

    std::vector<int32_t> appended;
    for (size_t position = 0; position < characters.size();) {
        const size_t start = position;
        const int32_t character = RFFreeTypeFont::DecodeCharacter(characters, position);
        // A text cut inside a character ends in part of one: appended, it would take the lead byte of the next
        // character added as its own and leave that character out for good.
        if (character == 0 && position - start < RFFreeTypeFont::SequenceLength(uint8_t(characters[start])))
            continue;
        // A character met again in the same text is appended once: a second copy would only make a second record.
        if (freeType->FindGlyph(character) || m_unloadable.count(character)
            || std::find(appended.begin(), appended.end(), character) != appended.end())
            continue;
        if (font->Characters.empty())
            font->Characters = RFFreeTypeFont::DefaultCharacters();
        font->Characters.append(characters, start, position - start);
        appended.push_back(character);
    }
    if (appended.empty())
        return;
    Rebuild(font, *freeType);

    // What the face still cannot load is not appended, nor rebuilt for, again.
    freeType = FreeTypeFormatOf(font, holder);
    for (int32_t character : appended) {
        if (!freeType || !freeType->FindGlyph(character))
            m_unloadable.insert(character);
    }
}

void RFFont::Rebuild(const QEN::StrongPtr<Root::Font>& font, RFFreeTypeFont& freeType)
{
    if (Root::gSystemLogOptions.LogResourceConversions)
        QEN::LogDebug("Resource expiring of RFFreeTypeFont.");
    QEN::StrongPtr<RFFont> keepAlive = QEN::StaticCast<RFFont>(GetThis().lock());
    Status = Root::Enum_ResourceFormatStatus::E_Expired;
    Func_Terminate();
    freeType.Status = Root::Enum_ResourceFormatStatus::E_Expired;
    m_addingCharacters = true;
    QEN::StrongPtr<Root::Resource> owner = font;
    ResolveFormat(RFFont::sType, owner, true);
    m_addingCharacters = false;
}

bool RFFont::PagesOfGoneContext() const
{
    return m_context != GoneSharedContexts();
}

void RFFont::RebuildPages()
{
    QEN::StrongPtr<Root::Resource> resource = Resource.lock();
    if (!dynamic_cast<Root::Font*>(resource.Ptr()))
        return;
    QEN::StrongPtr<Root::Font> font = QEN::StaticCast<Root::Font>(resource);
    QEN::StrongPtr<Root::ResourceFormat> holder;
    RFFreeTypeFont* freeType = FreeTypeFormatOf(font, holder);
    if (!freeType)
        QEN::FailAssertion("rfFreeTypeFont");
    Rebuild(font, *freeType);
}

} // namespace OpenGL
