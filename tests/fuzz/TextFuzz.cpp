// The text codecs that outside text goes through: Base64, hexadecimal, UTF-8 to UTF-16 and back, number text and
// time formats. The first byte chooses the codec; round trips that must hold are checked, not only crashes.
#include "FuzzSupport.h"

#include "Base/Base64.h"
#include "Base/HexText.h"
#include "Base/NumberText.h"
#include "Base/TimeText.h"
#include "Base/Unicode.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    if (size == 0)
        return 0;
    const String text = QENFuzz::Text(data + 1, size - 1);
    switch (data[0] % 6) {
    case 0: {
        const String decoded = QEN::DecodeBase64(text);
        if (QEN::DecodeBase64(QEN::EncodeBase64(text)) != text)
            std::abort();
        if (!decoded.empty() && QEN::DecodeBase64(QEN::EncodeBase64(decoded)) != decoded)
            std::abort();
        break;
    }
    case 1:
        QEN::ParseHex(text);
        QEN::HexToBytes(text);
        if (QEN::HexToBytes(QEN::BytesToHex(text)) != text)
            std::abort();
        break;
    case 2: {
        // Sanitized text is well-formed: it survives the trip through UTF-16 unchanged.
        const String clean = QEN::SanitizeUtf8(text);
        if (QEN::SanitizeUtf8(clean) != clean || QEN::Utf16ToUtf8(QEN::Utf8ToUtf16(clean)) != clean)
            std::abort();
        break;
    }
    case 3: {
        // UTF-16 from raw bytes, lone surrogates included.
        std::u16string wide(text.size() / 2, u'\0');
        for (size_t i = 0; i < wide.size(); ++i)
            wide[i] = char16_t(uint8_t(text[2 * i]) | uint8_t(text[2 * i + 1]) << 8);
        QEN::Utf16ToUtf8(wide);
        wide.push_back(u'\0');
        QEN::WideToUtf8(wide.data());
        break;
    }
    case 4:
        QEN::IsNumberText(text);
        QEN::IsInt32Text(text);
        QEN::IsInt64Text(text);
        QEN::TextToDouble(text);
        QEN::TextToFloat(text);
        QEN::TextToInt32(text);
        QEN::TextToInt64(text);
        break;
    case 5: {
        int64_t time = 0;
        String format = text;
        if (format.size() >= 8) {
            for (int i = 0; i < 8; ++i)
                time = time << 8 | uint8_t(format[size_t(i)]);
            format.erase(0, 8);
        }
        QEN::FormatTime(format, time);
        QEN::TimeStamp(time);
        break;
    }
    }
    return 0;
}
