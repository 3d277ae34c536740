// Builders of small sprite content for tests outside the sprite fixture: tiles whose primary pose holds one sequence
// of tracks, linked as the API links them, and a ready sprite resource holding the data.
#pragma once

#include "API/Game/sprites/Sprite.h"
#include "API/Game/sprites/SpriteData.h"
#include "API/Root/resources/RFInternal.h"

namespace GameTest {

// A new tile of the data with one pose, cached as its primary pose as reading the data would, of one sequence with
// the given number of plain tracks.
inline QEN::StrongPtr<Game::SpriteSequence> AddTileSequence(const QEN::StrongPtr<Game::SpriteData>& data, int tracks)
{
    QEN::StrongPtr<Game::SpriteTile> tile = Game::SpriteTile::Func__New();
    tile->Parent = data;
    data->Tiles.push_back(tile);
    QEN::StrongPtr<Game::SpritePose> pose = Game::SpritePose::Func__New();
    pose->Parent = tile;
    tile->Poses.push_back(pose);
    tile->CachedPrimaryPose = pose;
    QEN::StrongPtr<Game::SpriteSequence> sequence = Game::SpriteSequence::Func__New();
    sequence->Parent = pose;
    pose->Sequences.push_back(sequence);
    for (int i = 0; i < tracks; ++i) {
        QEN::StrongPtr<Game::SpriteSequenceTrack> track = Game::SpriteSequenceTrack::Func__New();
        track->Parent = sequence;
        sequence->Tracks.push_back(track);
    }
    return sequence;
}

// A loaded sprite resource whose object is the data: ready at once.
inline QEN::StrongPtr<Game::Sprite> MakeSprite(const QEN::StrongPtr<Game::SpriteData>& data)
{
    QEN::StrongPtr<Game::Sprite> sprite = Game::Sprite::Func__New();
    sprite->AddFormat(Root::RFInternal::Func__New());
    sprite->Set_Type(Root::NodeOf(Game::SpriteData::sType));
    sprite->Set_Object(data);
    return sprite;
}

} // namespace GameTest
