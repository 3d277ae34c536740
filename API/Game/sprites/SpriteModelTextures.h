// The look-up by which a model owned by sprite data takes its textures from the sprite's image list.
#pragma once

#include "API/OpenGL/ModelImport.h"

namespace Root {
class Image;
class Model;
} // namespace Root

namespace Game {

// Found: image is the list's image for the texture name; Delayed: the list is still loading; NotFound: the import
// goes on with the model's own files.
OpenGL::SpriteTextureResult SpriteModelTexture(
    Root::Model& owner, const String& name, QEN::StrongPtr<Root::Image>& image);

// Makes the model import ask the sprite data first.
void InstallSpriteModelTextures();

} // namespace Game
