// Material textures: a texture name becomes an image from the scene's embedded textures, the owning sprite's image
// list, or the model's auxiliary files in memory or on disk, the first place that has it.
#include "API/OpenGL/ModelImport.h"

#include "API/GUI/RFImage.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/Model.h"
#include "API/Root/resources/RFFilenames.h"
#include "API/Root/resources/RFMemoryFiles.h"
#include "Toolkit/Image.h"

#include <assimp/scene.h>

#include <charconv>
#include <cstring>

namespace OpenGL {

namespace {

String BaseName(const String& name)
{
    size_t cut = name.rfind('/');
    if (cut == String::npos)
        cut = name.rfind('\\');
    return cut == String::npos ? name : name.substr(cut + 1);
}

const aiTexture* FindEmbedded(const aiScene& scene, const String& name)
{
    if (!name.empty() && name[0] == '*') {
        int number = -1;
        const char* end = name.data() + name.size();
        auto [rest, error] = std::from_chars(name.data() + 1, end, number);
        if (error != std::errc() || rest != end || number < 0 || unsigned(number) >= scene.mNumTextures)
            return nullptr;
        return scene.mTextures[number];
    }
    const String base = BaseName(name);
    for (unsigned t = 0; t < scene.mNumTextures; ++t) {
        const aiString& file = scene.mTextures[t]->mFilename;
        if (BaseName(String(file.C_Str(), file.length)) == base)
            return scene.mTextures[t];
    }
    return nullptr;
}

QEN::StrongPtr<Root::Image> EmbeddedImage(const aiTexture& texture)
{
    QEN::StrongPtr<Root::Image> image = Root::Image::Func__New();
    if (texture.mHeight > 0) {
        if (!GUI::RFImage::FitsRasterBound(texture.mWidth, texture.mHeight))
            return nullptr;
        auto raster = std::make_shared<Toolkit::gui_image>(
            int32_t(texture.mWidth), int32_t(texture.mHeight), Toolkit::GUI_IMAGE_RGBA32);
        uint8_t* pixels = raster->get_data();
        const size_t count = size_t(texture.mWidth) * size_t(texture.mHeight);
        // Assimp's texels are blue, green, red, alpha; the image's bytes are red, green, blue, alpha.
        for (size_t p = 0; p < count; ++p) {
            const aiTexel& texel = texture.pcData[p];
            pixels[p * 4 + 0] = texel.r, pixels[p * 4 + 1] = texel.g;
            pixels[p * 4 + 2] = texel.b, pixels[p * 4 + 3] = texel.a;
        }
        QEN::StrongPtr<GUI::RFImage> format = GUI::RFImage::Func__New();
        format->RasterImage = raster;
        image->AddFormat(format);
    } else {
        QEN::StrongPtr<Root::RFMemoryFiles> files = Root::RFMemoryFiles::Func__New();
        files->Files.emplace_back().Stream.WriteRawData(texture.pcData, int64_t(texture.mWidth));
        files->Files.back().Stream.Set_Seek(0);
        image->AddFormat(files);
    }
    return image;
}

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

QEN::StrongPtr<Root::Image> ImportMaterialTexture(const aiScene& scene, ModelImportSource& source, const String& name)
{
    if (const aiTexture* embedded = FindEmbedded(scene, name))
        return EmbeddedImage(*embedded);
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
