// GUI::RFImageList: the images of an image list resource, read from and written to its one packed memory file.
#pragma once

#include "API/Root/resources/Image.h"
#include "API/Root/resources/ResourceFormat.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

namespace GUI {

// Holds a resource's images as an ordered array of strong handles and plugs into the resource
// format interface, so that import fills the array from a packed memory file and export writes it
// back. Copying the object by its constructor or assignment shares the images; AbstractClone is
// the way to get separate ones.
class RFImageList : public Root::ResourceFormat {
    QEN_OBJECT(RFImageList)

public:
    // The order here is the stored order. A null handle is exported as an empty entry.
    QEN::Array<QEN::StrongPtr<Root::Image>> Images;

    // A stored list holds at most this many images.
    static constexpr int32_t kMaxImages = 1024;

    static QEN::StrongPtr<RFImageList> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    void Constructor() { Root::ResourceFormat::Constructor(); }
    void PostInit() { Root::ResourceFormat::PostInit(); }

    bool Func_CanImport(const TypeHandle& sourceType) override;
    // Import and export accept the same types, so one test serves both.
    bool Func_CanExport(const TypeHandle& destinationType) override { return Func_CanImport(destinationType); }
    int32_t Func_Import(const FormatHandle& source) override;
    int32_t Func_Export(const FormatHandle& destination) override;

    const QEN::Array<QEN::StrongPtr<Root::Image>>& Get_Images() const { return Images; }
    void Set_Images(const QEN::Array<QEN::StrongPtr<Root::Image>>& images) { Images = images; }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const RFImageList& other) const;

protected:
    // Protected, so that outside code goes through Func__New or AbstractClone, which also run
    // PostInit.
    RFImageList() = default;
    RFImageList(const RFImageList& other) = default;
    RFImageList& operator=(const RFImageList& other) = default;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::RFImageList, "class GUI::RFImageList")
