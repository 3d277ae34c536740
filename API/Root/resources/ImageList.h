// Root::ImageList: a set of pictures packed into one list or atlas by the GUI.
#pragma once

#include "API/Root/resources/Resource.h"

namespace Root {

// Holds the packing settings of an image list beside weak handles to its two GUI formats. The
// setters store a handle as given, while the getters go through the typed refresh. The
// constructors are protected, so callers get objects from Func__New or as clones.
class ImageList : public Resource {
    QEN_OBJECT(ImageList)

public:
    using FormatReference = QEN::WeakPtr<ResourceFormat>;

    int32_t Padding = 1;
    int32_t MaximumDimension = 2048;
    // Weak like the atlas handle below: neither keeps its format alive, so either may expire
    // between two calls.
    FormatReference RFImageList;
    FormatReference RFImageAtlas;

    FormatReference Get_RFImageList();
    FormatReference Get_RFImageAtlas();
    void Set_RFImageList(const FormatReference& format) { RFImageList = format; }
    void Set_RFImageAtlas(const FormatReference& format) { RFImageAtlas = format; }

    static QEN::StrongPtr<ImageList> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    ~ImageList() override;

    // Own members first, then the resource's.
    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const ImageList& other) const;

protected:
    ImageList() = default;
    // Copies the members only; AbstractClone follows it with CloneFrom and PostInit.
    ImageList(const ImageList& other) = default;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::ImageList, "class Root::ImageList")
