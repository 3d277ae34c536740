// Reading "app.qen" at start-up and finding its plain entries.
#include "Engine/PackageReader.h"

#include "API/Root/project/Package.h"
#include "Base/Assert.h"
#include "Base/Files.h"
#include "Base/Log.h"

namespace QEN {

StrongPtr<Root::Package> gPackage;

namespace {

constexpr const char* kPackageMissing
    = "Could not read app.qen package file. Please make sure to extract all files if this was downloaded.";

String g_result;

} // namespace

void ReadPackage(const String& path)
{
    gPackage = NewPtr<Root::Package>();
    gPackage->PostInit();
    if (!gPackage->Func_Open(path))
        FatalStop(kPackageMissing);
}

const String& FindPlainPackageEntry(const String& path)
{
    if (!gPackage) {
        // The reader logs "Could not open file: " for a missing file and gives an empty text.
        g_result = ReadFileBytes(path, 0, 0x7FFFFFFF);
        return g_result;
    }
    const Root::PackageEntry* entry = gPackage->Func_FindEntry(path);
    if (!entry) {
        g_result.clear();
        // An entry the table lost after a refused one is missing for that reason, which the message gives.
        const String& unread = gPackage->Get_UnreadFrom();
        FatalStop("Could not find plain package entry: " + path
            + (unread.empty() ? String() : " (the entry table was not read from its invalid entry " + unread + " on)"));
    }
    if (!entry->Func__IsPlain())
        FailAssertion("!entry.Func__Size_Offsets()");
    return entry->Data;
}

} // namespace QEN
