// Material textures: a texture becomes an image from the file's embedded textures, or by its name from the owning
// sprite's image list or the model's auxiliary files in memory or on disk, the first place that has it.
#include "API/OpenGL/ModelImport.h"

#include "API/GUI/RFImage.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/Model.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "Toolkit/Image.h"

#include <cstring>

namespace OpenGL {

QEN::StrongPtr<Root::Image> ImportEmbeddedTexture(const ModelAnswerTexture& texture)
{
    QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
    if (texture.Height > 0) {
        if (!GUI::RFImage::FitsRasterBound(texture.Width, texture.Height)
            || texture.Bytes.size() != size_t(texture.Width) * size_t(texture.Height) * 4)
            return nullptr;
        auto raster = std::make_shared<Toolkit::gui_image>(
            int32_t(texture.Width), int32_t(texture.Height), Toolkit::GUI_IMAGE_RGBA32);
        std::memcpy(raster->get_data(), texture.Bytes.data(), size_t(texture.Width) * size_t(texture.Height) * 4);
        QEN::StrongPtr<GUI::RFImage> format = GUI::RFImage::Func__New();
        format->RasterImage = raster;
        image->AddFormat(format);
    } else {
        QEN::StrongPtr<Root::RFMemoryFiles> files = Root::RFMemoryFiles::Func__New();
        files->Files.emplace_back().Stream.WriteRawData(texture.Bytes.data(), int64_t(texture.Bytes.size()));
        files->Files.back().Stream.Set_Seek(0);
        image->AddFormat(files);
    }
    return image;
}

namespace {

// The image made before for AuxPaths entry index, or null.
QEN::StrongPtr<Root::Image> KnownAuxImage(const Root::Model& model, size_t index)
{
    return index < model.AuxImages.size() ? model.AuxImages[index] : nullptr;
}

QEN::StrongPtr<Root::Image> AuxImage(ModelImportSource& source, const String& name)
{
    Root::Model& model = *source.Resource;
    int32_t index = -1;
    for (size_t i = 0; i < model.AuxPaths.size() && index < 0; ++i)
        if (IsSameFileName(model.AuxPaths[i], name))
            index = int32_t(i);
    // Assimp does not open the textures of a disk model itself: a texture file beside the model joins its files
    // here, so that the packed model finds it again.
    if (index < 0 && source.FileList) {
        bool exists = false;
        ChooseAuxFile(*source.FileList, name, &exists);
        if (exists) {
            RecordAuxFile(model, *source.FileList, name);
            index = FindAuxPathIndex(model, name);
        }
    }
    if (index < 0 || size_t(index) >= source.FileCount())
        return nullptr;
    if (QEN::StrongPtr<Root::Image> known = KnownAuxImage(model, size_t(index)))
        return known;
    QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
    if (source.Memory) {
        const Root::ResourceMemoryFile& from = source.Memory->Files[size_t(index)];
        QEN::StrongPtr<Root::RFMemoryFiles> files = Root::RFMemoryFiles::Func__New();
        Root::ResourceMemoryFile& copy = files->Files.emplace_back();
        copy.Name = from.Name;
        copy.Path = from.Path;
        copy.ContentType = from.ContentType;
        copy.Stream = from.Stream;
        copy.Stream.Set_Seek(0);
        image->AddFormat(files);
    } else {
        QEN::StrongPtr<Root::RFFilenames> files = Root::RFFilenames::Func__New();
        files->Files.push_back(source.FileList->Files[size_t(index)]);
        image->AddFormat(files);
    }
    return image;
}

} // namespace

QEN::StrongPtr<Root::Image> ImportNamedTexture(ModelImportSource& source, const String& name)
{
    if (!source.Resource)
        return nullptr;
    if (gSpriteTextureHook) {
        QEN::StrongPtr<Root::Image> image;
        switch (gSpriteTextureHook(*source.Resource, name, image)) {
        case SpriteTextureResult::Found:
            return image;
        case SpriteTextureResult::Delayed:
            return nullptr;
        case SpriteTextureResult::NotFound:
            break;
        }
    }
    if (QEN::StrongPtr<Root::Image> image = AuxImage(source, name))
        return image;
    source.ReportMissing("model", "texture", name);
    return nullptr;
}

} // namespace OpenGL
