// The QR code box: the image is made when the text changes, shown by a picture control that lends the box its widget.
#include "API/QRCode/QRCodeBox.h"

#include "API/QRCode/QRCode.h"
#include "API/Root/tree/APINode.h"
#include "Base/Log.h"
#include "Base/NumberCast.h"
#include "Base/Serial.h"

namespace QRCode {

namespace {

// The same object, or two objects of one type that the type's comparison finds equal (its equality function, else
// the instances' values).
bool SameValue(const QEN::StrongPtr<QEN::Abstract>& a, const QEN::StrongPtr<QEN::Abstract>& b)
{
    if (a.Ptr() == b.Ptr())
        return true;
    if (!a || !b)
        return false;
    const QEN::StrongPtr<Root::APINode> type = Root::NodeOf(a->GetType());
    if (type.Ptr() != Root::NodeOf(b->GetType()).Ptr())
        return false;
    if (type && type->Get_EqualFunction())
        return type->CompareStructure(a.Ptr(), b.Ptr());
    return a->MatchEntries(*b);
}

} // namespace

bool QRCodeBox::operator==(const QRCodeBox& other) const
{
    return GUI::Control::operator==(other) && Data == other.Data && SameValue(Picture, other.Picture)
        && SameValue(Image, other.Image);
}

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
            Image = EncodeToImage(
                Data, QEN::SaturatingCast<int32_t>(Size.X), QEN::SaturatingCast<int32_t>(Size.Y), &error);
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
    // An unchanged text encodes only when there is no image yet.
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
        GUI::Control::Serialize(serial);
        return;
    }
    String read = Data;
    serial->Serialize("Data", &read, String());
    GUI::Control::Serialize(serial);
    // Encoded once the control's members, the size among them, are read: encoded at the size a new box has before,
    // a stored box would keep an empty image that Create does not make again.
    if (read != Data)
        Set_Data(read);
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
