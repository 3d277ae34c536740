// GUI::Clipboard: the desktop's clipboard with text, engine data, images and file lists. Every read is cached with
// the clipboard's change count and format, so that reads within one frame take the clipboard's content once; the
// module's tick forgets it.
#pragma once

#include "API/Root/variant/StreamMemory.h"
#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Base/TypeName.h"

#include <cstdint>
#include <string>

namespace QEN {
class Serial;
} // namespace QEN

namespace Root {
class APINode;
class Image;
} // namespace Root

namespace GUI {

struct Clipboard {
    static inline QEN::WeakPtr<Root::APINode> sType;
    static const QEN::WeakPtr<Root::APINode>& GetType() { return sType; }

    // The formats on the desktop's clipboard.
    static constexpr const char* kTextFormat = "UTF8_STRING";
    static constexpr const char* kFilesFormat = "text/uri-list";
    static constexpr const char* kPngFormat = "image/png";
    static constexpr const char* kBmpFormat = "image/bmp";
    static constexpr const char* kDataFormat = "application/x-qen-data";

    static void Func_Clear();
    static String& Get_Text();
    static void Set_Text(const String& text);
    static Root::StreamMemory& Get_Data();
    static void Set_Data(const Root::StreamMemory& data);
    static QEN::StrongPtr<Root::Image> Get_Image();
    static void Set_Image(QEN::StrongPtr<Root::Image> image);
    static QEN::Array<String>& Get_Files();
    static void Set_Files(const QEN::Array<String>& files);

    // The operations of the Files array: each reads the clipboard's list and writes a changed one back.
    static void Func__Add_Files(const String& name);
    static void Func__Clear_Files();
    static String Func__GetAt_Files(int32_t index);
    static String Func__GetBackAt_Files(int32_t index);
    static void Func__Insert_Files(const String& existing, const String& name);
    static void Func__InsertAt_Files(int32_t index, const String& name);
    static void Func__Remove_Files(const String& name);
    static void Func__RemoveAt_Files(int32_t index);
    static void Func__SetAt_Files(int32_t index, const String& name);
    static void Func__SetBackAt_Files(int32_t index, const String& name);
    static int32_t Func__Size_Files();

    // Forgets which content the cached values came from; the module's tick calls it.
    static void ForgetRead();
    // Reads of the clipboard's content so far (each format taken from the desktop counts once).
    static int64_t ReadCount();

    // A pasted BMP file as the image a paste gives: without a format when the bitmap is refused.
    static QEN::StrongPtr<Root::Image> ImageFromBmp(const std::string& file);
    // The bitmap form of the clipboard: the 40-byte header and bottom-up 32-bit rows behind a BMP file header.
    static std::string EncodeBmp(int32_t width, int32_t height, const uint8_t* bgra);

    void Serialize(QEN::Serial*) { }
    bool operator==(const Clipboard& other) const { return this == &other; }
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Clipboard, "struct GUI::Clipboard")
