// GUI::RFFont: the native font of a font resource, made from its family, size and style.
#pragma once

#include "API/Root/resources/ResourceFormat.h"
#include "Base/Ptr.h"
#include "Base/TypeName.h"

#include <memory>

namespace Toolkit {
class gui_font;
}

namespace Root {
class Font;
}

namespace GUI {

class RFFont : public Root::ResourceFormat {
    QEN_OBJECT(RFFont)

public:
    // Shared with clones and overwritten formats; released when the last of them lets go.
    std::shared_ptr<Toolkit::gui_font> NativeFont;

    static QEN::StrongPtr<RFFont> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }
    ~RFFont() override;

    void Constructor() { Root::ResourceFormat::Constructor(); }
    void PostInit() { Root::ResourceFormat::PostInit(); }

    // The toolkit font of a font resource, through its format; a resource still named by its URI is looked up first.
    // Empty when there is no font or no format: the widget's default font.
    static std::shared_ptr<Toolkit::gui_font> NativeFontOf(const QEN::StrongPtr<Root::Font>& font);

    bool Func_CanImport(const TypeHandle& sourceType) override;
    bool Func_CanExport(const TypeHandle&) override { return false; }
    // Made from nothing: the font's own parameters.
    int32_t Func_Import(const FormatHandle& source) override;
    int32_t Func_Export(const FormatHandle&) override { return Root::FormatFailed; }
    void Func_Terminate() override { NativeFont.reset(); }

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override { return CloneAs(*this); }
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;

    bool operator==(const RFFont& other) const
    {
        return Root::ResourceFormat::operator==(other) && NativeFont == other.NativeFont;
    }

protected:
    RFFont() = default;
    RFFont(const RFFont& other) = default;
    RFFont& operator=(const RFFont& other) = default;
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::RFFont, "class GUI::RFFont")
