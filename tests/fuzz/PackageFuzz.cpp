// The package reader: the table position, the zlib table, the entries, and every split part inflated
// from where the table says it lies.
#include "FuzzSupport.h"

#include "API/Root/project/Package.h"
#include "API/Root/variant/StreamMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    Root::Stream::sInflateLimit = 1 << 24;
    Root::StreamMemory file(QENFuzz::Text(data, size));
    QEN::StrongPtr<Root::Package> package = QEN::NewPtr<Root::Package>();
    if (!package->ReadEntries(file))
        return 0;
    for (const Root::PackageEntry& entry : package->Entries) {
        package->Func_FindEntry(entry.Path);
        for (size_t i = 0; i < entry.Offsets.size() && i < 64; ++i) {
            if (i < entry.Sizes.size() && entry.Sizes[i] == 0)
                continue;
            Root::StreamMemory part;
            file.Set_Seek(entry.Offsets[i]);
            file.Func_Decompress(part, -1);
        }
    }
    return 0;
}
