// FreeImage's functions as the GUI module calls them: resolved when the first picture needs FreeImage, so that a
// program reading none never maps it nor the format libraries it brings.
#pragma once

#include <FreeImage.h>

#include <type_traits>

namespace GUI {

// Every FreeImage function the module calls.
#define QEN_FREEIMAGE_FUNCTIONS(X)                                                                                     \
    X(FreeImage_CloseMemory)                                                                                           \
    X(FreeImage_ConvertFromRawBitsEx)                                                                                  \
    X(FreeImage_ConvertToRawBits)                                                                                      \
    X(FreeImage_ConvertToType)                                                                                         \
    X(FreeImage_FIFSupportsNoPixels)                                                                                   \
    X(FreeImage_FIFSupportsReading)                                                                                    \
    X(FreeImage_GetFileType)                                                                                           \
    X(FreeImage_GetFileTypeFromMemory)                                                                                 \
    X(FreeImage_GetHeight)                                                                                             \
    X(FreeImage_GetImageType)                                                                                          \
    X(FreeImage_GetWidth)                                                                                              \
    X(FreeImage_Initialise)                                                                                            \
    X(FreeImage_Load)                                                                                                  \
    X(FreeImage_LoadFromMemory)                                                                                        \
    X(FreeImage_OpenMemory)                                                                                            \
    X(FreeImage_Rescale)                                                                                               \
    X(FreeImage_Unload)

// What a function gives while FreeImage is not loaded: nothing read, an unknown format, no picture.
template <typename Function> struct FreeImageMissing;
template <typename Result, typename... Arguments> struct FreeImageMissing<Result(DLL_CALLCONV*)(Arguments...)> {
    static Result DLL_CALLCONV Call(Arguments...)
    {
        if constexpr (std::is_same_v<Result, FREE_IMAGE_FORMAT>)
            return FIF_UNKNOWN;
        else if constexpr (!std::is_void_v<Result>)
            return Result {};
    }
};

// Calls in the module name these pointers as they would FreeImage's own functions.
#define QEN_FREEIMAGE_DECLARE(name) inline decltype(&::name) name = FreeImageMissing<decltype(&::name)>::Call;
QEN_FREEIMAGE_FUNCTIONS(QEN_FREEIMAGE_DECLARE)
#undef QEN_FREEIMAGE_DECLARE

// Loads FreeImage once and points the functions at it; false (the functions read nothing) when it or one of its
// functions is missing.
bool LoadFreeImage();

} // namespace GUI
