// The stored image list: a count and length-prefixed image files from a memory file, read back and written again.
#include "FuzzSupport.h"

#include "API/GUI/RFImageList.h"
#include "API/Root/resources/RFMemoryFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    QENFuzz::UseRootTree();
    if (size > (1 << 20))
        return 0;
    QEN::StrongPtr<Root::RFMemoryFiles> source = Root::RFMemoryFiles::Func__New();
    Root::ResourceMemoryFile file;
    file.Stream.Set_Data(QENFuzz::Text(data, size));
    source->Files.push_back(std::move(file));
    QEN::StrongPtr<GUI::RFImageList> list = GUI::RFImageList::Func__New();
    if (list->Func_Import(source) != Root::FormatSuccess)
        return 0;
    if (list->Images.size() > size_t(GUI::RFImageList::kMaxImages))
        __builtin_trap();
    // Written again, every entry is there: the images still hold their memory files.
    QEN::StrongPtr<Root::RFMemoryFiles> target = Root::RFMemoryFiles::Func__New();
    list->Func_Export(target);
    return 0;
}
