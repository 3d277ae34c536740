// GUI::Picture: shows one image resource on the native static image, rasterizing vector pictures at its size.
#pragma once

#include "API/GUI/Control.h"
#include "API/GUI/RFImage.h"
#include "API/Root/resources/Image.h"

#include <functional>

namespace GUI {

class Picture : public Control {
    QEN_OBJECT(Picture)

public:
    static QEN::StrongPtr<Picture> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    ~Picture() override;

    void Func_Create() override;

    const QEN::WeakPtr<Root::Image>& Get_Image() const { return Image; }
    // Shows the image once its resource has loaded.
    void Set_Image(const QEN::WeakPtr<Root::Image>& image);
    // Stored only: the picture draws no text.
    void Set_Font(const Root::FontParameters& font) override { Font = font; }
    void Set_TextColor(const Root::Color& color) override { TextColor = color; }
    // Read as stored, never refreshed from the widget, which shows no text of its own.
    Root::Color& Get_TextColor() { return TextColor; }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneControl(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    bool operator==(const Picture& other) const
    {
        return Control::operator==(other) && Image.lock() == other.Image.lock();
    }

    // The image shown now (a derived image, or the resource itself), empty when nothing is shown.
    QEN::StrongPtr<Root::Image> Get_ShownImage() const { return m_shownImage; }

    QEN::WeakPtr<Root::Image> Image;

protected:
    Picture() = default;
    Picture(const Picture& other);
    Picture& operator=(const Picture& other);

private:
    friend class PictureEventHandler;
    void Apply();
    void Show(const QEN::StrongPtr<Root::Image>& image, const RFImage::Raster& raster);

    // The toolkit keeps only a pointer to the raster it shows: the picture holds it as long as it is shown.
    QEN::StrongPtr<Root::Image> m_shownImage;
    RFImage::Raster m_shownRaster;
};

// Runs the callback once the resource has finished loading and has a format of that type: at once, or from a wait
// of the script engine. False when the callback neither ran nor waits. A resource released while it loads drops
// its wait. A placeholder handle is replaced by the resource found for its URI.
bool WhenResourceFormatReady(const String& file, int32_t line, const QEN::StrongPtr<Root::APINode>& type,
    QEN::WeakPtr<Root::Image>& handle, bool convert, std::function<void()> callback);

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Picture, "class GUI::Picture")
