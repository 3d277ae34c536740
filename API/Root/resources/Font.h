// Root::Font: a font resource described by its parameters; the GUI and OpenGL modules make their formats from it.
#pragma once

#include "API/Root/resources/FontParameters.h"
#include "API/Root/resources/Resource.h"

#include <functional>

namespace Root {

// A font's line height, which a format may leave to be measured at its first read (a measure loads the font's face
// and shaper, which a window that draws no text never needs). Writing a value drops a measure not yet taken.
class FontLineHeight {
public:
    FontLineHeight() = default;
    FontLineHeight(int32_t value)
        : m_value(value)
    {
    }
    FontLineHeight& operator=(int32_t value)
    {
        m_value = value;
        m_measure = nullptr;
        return *this;
    }
    operator int32_t() const { return Get(); }
    int32_t Get() const;
    void MeasureWhenRead(std::function<int32_t()> measure) { m_measure = std::move(measure); }

private:
    mutable int32_t m_value = 0;
    mutable std::function<int32_t()> m_measure;
};

class Font : public Resource {
    QEN_OBJECT(Font)

public:
    using FormatReference = QEN::WeakPtr<ResourceFormat>;

    FontParameters Parameters;
    // The characters of the OpenGL glyph atlas; empty means the codes 1 to 126.
    String Characters;
    // Written by the font formats when they import the font.
    FontLineHeight LineHeight;
    FormatReference RFFont;
    FormatReference RFOpenGLFont;
    FormatReference RFFreeTypeFont;

    static QEN::StrongPtr<Font> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    ~Font() override;

    // The remembered format while it is Success, else the font converted again; may be empty.
    FormatReference Get_RFFont();
    FormatReference Get_RFOpenGLFont();
    FormatReference Get_RFFreeTypeFont();
    void Set_RFFont(const FormatReference& format) { RFFont = format; }
    void Set_RFOpenGLFont(const FormatReference& format) { RFOpenGLFont = format; }
    void Set_RFFreeTypeFont(const FormatReference& format) { RFFreeTypeFont = format; }
    int32_t Get_LineHeight() const { return LineHeight; }
    void Set_LineHeight(int32_t value) { LineHeight = value; }
    // The size scaled to the screen's DPI.
    int32_t Get_SizeDpi() const;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const Font& other) const;

protected:
    Font() = default;
    Font(const Font& other) = default;
};

} // namespace Root

QEN_READABLE_TYPE_NAME(Root::Font, "class Root::Font")
