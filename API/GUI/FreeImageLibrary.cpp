// Loading FreeImage at the first picture that needs it.
#include "API/GUI/FreeImageLibrary.h"

#include "Engine/RunStep.h"
#include "Platform/DynamicLibrary.h"

namespace GUI {

bool LoadFreeImage()
{
    static const bool s_loaded = [] {
        void* library = Platform::OpenLibrary(QEN::kFreeImageLibrary);
        if (!library)
            return false;
        bool complete = true;
        // All or none: a partial library would read some pictures and refuse others.
        struct Found {
#define QEN_FREEIMAGE_FIELD(name) decltype(&::name) name = nullptr;
            QEN_FREEIMAGE_FUNCTIONS(QEN_FREEIMAGE_FIELD)
#undef QEN_FREEIMAGE_FIELD
        } found;
#define QEN_FREEIMAGE_RESOLVE(name)                                                                                    \
    found.name = reinterpret_cast<decltype(&::name)>(Platform::LibrarySymbol(library, #name));                         \
    complete = complete && found.name;
        QEN_FREEIMAGE_FUNCTIONS(QEN_FREEIMAGE_RESOLVE)
#undef QEN_FREEIMAGE_RESOLVE
        if (!complete)
            return false;
#define QEN_FREEIMAGE_INSTALL(name) GUI::name = found.name;
        QEN_FREEIMAGE_FUNCTIONS(QEN_FREEIMAGE_INSTALL)
#undef QEN_FREEIMAGE_INSTALL
        return true;
    }();
    return s_loaded;
}

} // namespace GUI
