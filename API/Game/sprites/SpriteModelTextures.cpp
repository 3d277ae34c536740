// The textures of a sprite's models come from the sprite's own image list: the model import asks here before it
// looks at the model's auxiliary files.
#include "API/Game/sprites/SpriteModelTextures.h"

#include "API/GUI/RFImageList.h"
#include "API/Game/objects/Object.h"
#include "API/Game/sprites/SpriteData.h"
#include "API/OpenGL/ModelImport.h"
#include "API/Root/log/SystemLogOptions.h"
#include "API/Root/resources/Image.h"
#include "API/Root/resources/ImageList.h"
#include "API/Root/resources/Model.h"
#include "Base/CheckPointer.h"
#include "Base/Log.h"
#include "Base/StringUtil.h"
#include "Root/RootEnums.gen.h"

namespace Game {

namespace {

using OpenGL::SpriteTextureResult;

// The size test comes first because the subtraction is unsigned and would wrap for a suffix longer
// than the text.
bool EndsWithNoCase(const String& text, const String& suffix)
{
    return suffix.size() <= text.size() && QEN::EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// The list's images, resolving a placeholder list by its URI first; null when there is no list format.
const QEN::Array<QEN::StrongPtr<Root::Image>>* ListImages(
    QEN::StrongPtr<Root::ImageList>& images, QEN::StrongPtr<GUI::RFImageList>& format)
{
    // Both parameters are in and out: a resolved placeholder replaces the caller's handle, and
    // format keeps alive the list whose Images array the returned pointer points into.
    if (images->UnresolvedDomain.lock()) {
        QEN::StrongPtr<QEN::Abstract> domain = images->UnresolvedDomain.lock();
        QEN::StrongPtr<Root::ImageList> found = CastTo<Root::ImageList>(
            Root::Resource::Func_FindURI(images->GetURI(), domain, Root::NodeOf(Root::ImageList::sType)));
        // A look-up that finds nothing, or another list that is itself unresolved, leaves the
        // caller's handle as it was.
        if (!found || found->UnresolvedDomain.lock())
            return nullptr;
        images = found;
        format = CastTo<GUI::RFImageList>(images->Func_ConvertFormat(Root::NodeOf(GUI::RFImageList::sType)));
    } else {
        format = CastTo<GUI::RFImageList>(images->Get_RFImageList().lock());
    }
    return format ? &format->Images : nullptr;
}

bool ValidIndex(int32_t index, const QEN::Array<QEN::StrongPtr<Root::Image>>& images)
{
    // The value -1, which marks a texture without an image, fails here, and so does any index into
    // an empty list.
    return index >= 0 && size_t(index) < images.size();
}

// The image the asset list names for the texture: the longest asset name the texture's path ends with.
int32_t MatchAssetImage(
    const SpriteData& data, const String& name, const QEN::Array<QEN::StrongPtr<Root::Image>>& images)
{
    const SpriteAsset* best = nullptr;
    // The walk runs from the last asset to the first, and the strict comparison of lengths keeps
    // the first hit, so of two equally long names the later one in Assets wins. For
    // "textures/body/skin.png" the asset "body/skin.png" with 13 characters beats "skin.png" with
    // 8.
    for (size_t i = data.Assets.size(); i-- > 0;) {
        const SpriteAsset* asset = data.Assets[i].Ptr();
        if (!asset || !OpenGL::IsSameFileName(name, asset->Name) || !EndsWithNoCase(name, asset->Name))
            continue;
        if (!best || asset->Name.size() > best->Name.size())
            best = asset;
    }
    // Only the winner's index is tested. If it lies outside the list the answer is -1, without
    // falling back to a shorter name.
    return best && ValidIndex(best->ImageIndex, images) ? best->ImageIndex : -1;
}

} // namespace

// Tries the image index remembered for this texture name first and searches the asset names only
// when that index is unset, out of range or stale. A model whose parent instance is not sprite
// data gets NotFound at once.
SpriteTextureResult SpriteModelTexture(Root::Model& owner, const String& name, QEN::StrongPtr<Root::Image>& image)
{
    QEN::StrongPtr<SpriteData> data = CastTo<SpriteData>(QEN::StrongPtr<QEN::Abstract>(owner.ParentInstance.lock()));
    if (!data)
        return SpriteTextureResult::NotFound;
    const QEN::Array<QEN::StrongPtr<Root::Image>>* images = nullptr;
    QEN::StrongPtr<GUI::RFImageList> format;
    if (data->Images) {
        // A second handle is used so that resolving a placeholder swaps only this local one and
        // leaves the sprite data's own list handle untouched.
        QEN::StrongPtr<Root::ImageList> list = data->Images;
        images = ListImages(list, format);
        // This return comes before the asset is touched, so a delayed import records nothing and
        // the repeated import starts afresh.
        if (!list->Get_Finished()) {
            if (Root::gSystemLogOptions.LogResourceConversions)
                QEN::LogDebug("Delaying import to reload with pending sprite texture: " + name);
            return SpriteTextureResult::Delayed;
        }
    }

    const QEN::StrongPtr<SpriteAsset> asset = data->FindOrCreateAsset(&owner);
    QEN::CheckPointer(asset);
    // The position found here indexes two parallel arrays, the texture paths and their image
    // indices, so entries of one must not be moved without the other.
    size_t position = 0;
    while (position < asset->ModelTexturePaths.size() && asset->ModelTexturePaths[position] != name)
        ++position;
    if (position == asset->ModelTexturePaths.size())
        asset->ModelTexturePaths.push_back(name);
    // The index array may be shorter than the path array. With three paths, one index and position
    // 2, two entries of -1 are added, which makes the access below valid.
    while (asset->ModelTextureImageIndices.size() <= position)
        asset->ModelTextureImageIndices.push_back(-1);
    // The name is recorded above even when there are no images to choose from.
    if (!images)
        return SpriteTextureResult::NotFound;

    const int32_t stored = asset->ModelTextureImageIndices[position];
    if (ValidIndex(stored, *images)) {
        const QEN::StrongPtr<Root::Image>& candidate = (*images)[size_t(stored)];
        // A stale index names an image whose asset no longer carries the texture's file name.
        if (OpenGL::IsSameFileName(QEN::CheckPointer(data->FindOrCreateAsset(candidate.Ptr()))->Name, name)) {
            image = candidate;
            return SpriteTextureResult::Found;
        }
    }
    // Reached for a new texture as well as for a stale index, which is then overwritten by the
    // match. Without a match the old index stays stored.
    const int32_t matched = MatchAssetImage(*data, name, *images);
    if (matched < 0)
        return SpriteTextureResult::NotFound;
    image = (*images)[size_t(matched)];
    asset->ModelTextureImageIndices[position] = matched;
    return SpriteTextureResult::Found;
}

void InstallSpriteModelTextures()
{
    // The hook is a single pointer, so installing again changes nothing, while another function
    // assigned to it would replace this one.
    OpenGL::gSpriteTextureHook = &SpriteModelTexture;
}

} // namespace Game
