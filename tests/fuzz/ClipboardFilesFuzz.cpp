// The clipboard's file list: a "text/uri-list" text another program placed there, turned into the paths a script's
// file list gets.
#include "FuzzSupport.h"

#include "Toolkit/Clipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    if (size > (1 << 20))
        return 0;
    QEN::Array<String> files;
    for (const std::string& path : Toolkit::gui_clipboard_files_of_uri_list(std::string(QENFuzz::Text(data, size))))
        files.push_back(path);
    return 0;
}
