// The skin's theme-file reader, and its typed look-ups over every key it found.
#include "FuzzSupport.h"

#include "Toolkit/ThemeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    Toolkit::gui_theme_file theme(QENFuzz::WriteScratchFile(data, size));
    for (const auto& [name, section] : theme.get_sections()) {
        for (const auto& [key, value] : section) {
            theme.get_color(name, key, {});
            theme.get_size(name, key, {});
            theme.get_rect(name, key, {});
            Toolkit::gui_theme_file::split(value);
        }
    }
    return 0;
}
