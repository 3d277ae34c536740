// The settings-file reader: a file in either encoding, looked up by a section and key the input also gives
// (the first line, "section=key"), then one value written back into it.
#include "FuzzSupport.h"

#include "Platform/ProfileFile.h"

#include <string>

namespace {

std::u16string Wide(const std::string& text)
{
    std::u16string wide;
    for (const char byte : text)
        wide += char16_t(static_cast<unsigned char>(byte));
    return wide;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    String names;
    String file;
    QENFuzz::Split(QENFuzz::Text(data, size), '\n', names, file);
    String section;
    String key;
    QENFuzz::Split(names, '=', section, key);
    const std::string path = QENFuzz::WriteScratchFile(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    std::u16string value;
    if (Platform::ReadProfileString(path, Wide(section), Wide(key), value))
        Platform::ProfileInt(value);
    Platform::ProfileIsUnicode(path);
    Platform::WriteProfileString(path, Wide(section), Wide(key), u"value");
    Platform::ReadProfileString(path, Wide(section), Wide(key), value);
    return 0;
}
