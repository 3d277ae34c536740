// QRCode::QRCodeBox: a control that shows the QR code of its text through a picture control it makes on Create.
#pragma once

#include "API/GUI/Control.h"
#include "API/GUI/Picture.h"
#include "API/Root/resources/Image.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/TypeName.h"

namespace QRCode {

class QRCodeBox : public GUI::Control {
    QEN_OBJECT(QRCodeBox)

public:
    static QEN::StrongPtr<QRCodeBox> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    ~QRCodeBox() override;

    void Constructor() { GUI::Control::Constructor(); }
    void PostInit() { GUI::Control::PostInit(); }

    const String& Get_Data() const { return Data; }
    // Stores the text and encodes it when it changed or there is no image; hands the picture the image.
    void Set_Data(const String& text);
    const QEN::StrongPtr<GUI::Picture>& Get_Picture() const { return Picture; }
    void Set_Picture(const QEN::StrongPtr<GUI::Picture>& picture) { Picture = picture; }
    const QEN::StrongPtr<Root::Image>& Get_Image() const { return Image; }
    void Set_Image(const QEN::StrongPtr<Root::Image>& image) { Image = image; }
    // Stored only: the box draws no text and its colours are fixed.
    void Set_Font(const Root::FontParameters& font) override { Font = font; }
    void Set_TextColor(const Root::Color& color) override { TextColor = color; }

    void Func_Create() override;
    void Func_Destroy() override;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneControl(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    // Equal control parts and texts, and pictures and images that are the same objects or compare equal by type.
    bool operator==(const QRCodeBox& other) const;

    String Data;
    QEN::StrongPtr<GUI::Picture> Picture;
    QEN::StrongPtr<Root::Image> Image;

protected:
    QRCodeBox() = default;
    QRCodeBox(const QRCodeBox& other)
        : GUI::Control(other)
        , Data(other.Data)
        , Picture(other.Picture)
        , Image(other.Image)
    {
    }
    QRCodeBox& operator=(const QRCodeBox& other)
    {
        GUI::Control::operator=(other);
        Data = other.Data;
        Picture = other.Picture;
        Image = other.Image;
        return *this;
    }
};

} // namespace QRCode

QEN_READABLE_TYPE_NAME(QRCode::QRCodeBox, "class QRCode::QRCodeBox")
