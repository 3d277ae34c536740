/*
 * Creates asset entries and reads or writes their stored fields; ModelTexturePaths is left out.
 */
#include "API/Game/sprites/SpriteAsset.h"

#include "API/Game/GameTypes.h"
#include "Base/Serial.h"

namespace Game {

QEN::StrongPtr<SpriteAsset> SpriteAsset::Func__New()
{
    return NewObject<SpriteAsset>();
}

void SpriteAsset::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    serial->Serialize("Name", &Name, String());
    serial->Serialize("Visible", &Visible, true);
    // Here and below, -1 means that the asset points at nothing: the lookup in SpriteData.cpp
    // rejects negative indices before it reads an array.
    serial->Serialize("ImageIndex", &ImageIndex, -1);
    serial->Serialize("AnimationIndex", &AnimationIndex, -1);
    serial->Serialize("ModelIndex", &ModelIndex, -1);
    serial->Serialize("PhysicsShapeIndex", &PhysicsShapeIndex, -1);
    serial->Serialize("ModelTextureImageIndices", &ModelTextureImageIndices);
    QEN::Abstract::Serialize(serial);
}

} // namespace Game
