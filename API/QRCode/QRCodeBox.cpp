// The QR code box: the image is made when the text changes, shown by a picture control that lends the box its widget.
#include "API/QRCode/QRCodeBox.h"

#include "API/QRCode/QRCode.h"
#include "Base/Log.h"
#include "Base/Serial.h"

namespace QRCode {

QEN::StrongPtr<QRCodeBox> QRCodeBox::Func__New()
{
    QEN::StrongPtr<QRCodeBox> box = QEN::NewPtr<QRCodeBox>();
    box->Constructor();
    box->PostInit();
    return box;
}

QRCodeBox::~QRCodeBox() = default;

void QRCodeBox::Set_Data(const String& text)
{
    if (text != Data || !Image) {
        Data = text;
        Image = nullptr;
        if (!Data.empty()) {
            String error;
            Image = EncodeToImage(Data, int32_t(Size.X), int32_t(Size.Y), &error);
            if (!Image)
                QEN::LogError("Could not encode QR code: " + error);
        }
    }
    if (Picture)
        Picture->Set_Image(QEN::WeakPtr<Root::Image>(Image));
}

void QRCodeBox::Func_Create()
{
    Picture = GUI::Picture::Func__New();
    // The picture takes the box's whole control state: parent, position, size, font and colours.
    Picture->Overwrite(GetThis().lock());
    Picture->Func_Create();
    Handle = Picture->Handle;
    // A box read from a project encoded while its size was still unread: an image of another size is made anew.
    if (Image && (Image->Width != int32_t(Size.X) || Image->Height != int32_t(Size.Y)))
        Image = nullptr;
    Set_Data(Data);
}

void QRCodeBox::Func_Destroy()
{
    if (QEN::StrongPtr<GUI::Control> parent = Parent.lock()) {
        auto& children = parent->Children;
        for (size_t index = 0; index < children.size(); ++index) {
            if (children[index].Ptr() == this) {
                parent->Func__RemoveAt_Children(int32_t(index));
                break;
            }
        }
    }
    if (Picture) {
        Picture->Func_Destroy();
        Picture = nullptr;
    }
    // Borrowed from the picture, never owned.
    Handle = nullptr;
}

void QRCodeBox::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    if (serial->IsWriting()) {
        serial->Serialize("Data", &Data, String());
    } else {
        String read = Data;
        serial->Serialize("Data", &read, String());
        if (read != Data)
            Set_Data(read);
    }
    GUI::Control::Serialize(serial);
}

void QRCodeBox::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const QRCodeBox*>(QEN::CheckPointer(other));
    if (source && source != this)
        *this = *source;
    else
        GUI::Control::Overwrite(other);
}

} // namespace QRCode
