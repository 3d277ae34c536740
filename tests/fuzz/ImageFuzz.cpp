// The toolkit's image readers: BMP, PNG and XPM from memory, chosen by the first bytes as the loader does, and the
// decoded image written back as PNG.
#include "FuzzSupport.h"

#include "Toolkit/Image.h"
#include "Toolkit/ImageStream.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::InstallLog();
    if (size > (1 << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    Toolkit::gui_memory_stream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    Toolkit::gui_image image;
    if (!image.load(stream)) {
        // The readers called directly, as a caller that knows the format does.
        Toolkit::gui_memory_stream again(bytes.data(), static_cast<int32_t>(bytes.size()));
        Toolkit::gui_image xpm;
        xpm.load_xpm(again);
        return 0;
    }
    // Encoding is not what is tested: keep it to small images, or a run spends its time in zlib.
    if (int64_t(image.get_size().width) * image.get_size().height > 256 * 256)
        return 0;
    std::vector<uint8_t> out(1 << 16);
    Toolkit::gui_memory_stream written(out.data(), static_cast<int32_t>(out.size()));
    image.save_png(written);
    return 0;
}
