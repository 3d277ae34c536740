// GUI::RFImageAtlas: the format of an image list that packs its images into a few square canvases and draws any of
// them from there. Designed from the list's image format; never exported.
#pragma once

#include "API/GUI/ImageAtlasItem.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/ResourceFormat.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/Rect.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <cstdint>

namespace GUI {

class RenderContext;

class RFImageAtlas : public Root::ResourceFormat {
    QEN_OBJECT(RFImageAtlas)

public:
    QEN::Array<QEN::StrongPtr<Root::Image>> Canvases;
    QEN::Array<ImageAtlasItem> Items;

    static QEN::StrongPtr<RFImageAtlas> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Constructor() { Root::ResourceFormat::Constructor(); }
    void PostInit() { Root::ResourceFormat::PostInit(); }

    String Get_FileFilters() override { return String(); }
    bool Func_CanImport(const TypeHandle& sourceType) override;
    bool Func_CanExport(const TypeHandle&) override { return false; }
    // Designs the atlas from the list's images; a failed design leaves the placements made so far.
    int32_t Func_Import(const FormatHandle& source) override;
    int32_t Func_Export(const FormatHandle&) override { return Root::FormatFailed; }

    void Func_DrawItem(const QEN::StrongPtr<RenderContext>& context, int32_t item, const Root::Rect& area,
        const Root::Color& color = Root::Color(255, 255, 255, 255));

    // Appends a clone of every source element; refuses an array copied into itself.
    static void CloneHandles(
        QEN::Array<QEN::StrongPtr<Root::Image>>& destination, const QEN::Array<QEN::StrongPtr<Root::Image>>& source);

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    bool operator==(const RFImageAtlas& other) const;

protected:
    RFImageAtlas() = default;
    RFImageAtlas(const RFImageAtlas& other) = default;
    RFImageAtlas& operator=(const RFImageAtlas& other) = default;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::RFImageAtlas, "class GUI::RFImageAtlas")
