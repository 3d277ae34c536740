// The Game tree with the GUI and OpenGL types bound, and builders of small sprite data: tiles of poses of sequences
// of tracks, linked as the API links them.
#pragma once

#include "tests/API/Game/objects/GameObjectFixture.h"

#include "API/GUI/GUIModule.h"
#include "API/Game/plugin/Config.h"
#include "API/Game/sprites/HologramParameters.h"
#include "API/Game/sprites/SpriteData.h"
#include "API/OpenGL/OpenGLModule.h"
#include "API/Root/project/Project.h"

#include <cmath>

namespace GameTest {

class SpriteFixture : public GameObjectFixture {
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUpWith("; GUI and OpenGL types", [] {
            GUI::RegisterTypes();
            OpenGL::RegisterTypes();
        });
        Game::HologramParameters::ManagedHolograms.clear();
    }
    void TearDown() override
    {
        Game::HologramParameters::ManagedHolograms.clear();
        Root::SystemInfo::Set_AppProject(nullptr);
        m_project = nullptr;
        GameObjectFixture::TearDown();
    }

    // A running project whose Game configuration lists these sprite poses.
    QEN::StrongPtr<Game::Config> UseProject(const QEN::Array<String>& poses)
    {
        QEN::StrongPtr<Game::Config> config = Game::Config::Func__New();
        config->SpritePoses = poses;
        m_project = Root::Project::Func__New();
        m_project->Plugins.push_back({ {}, config });
        Root::SystemInfo::Set_AppProject(m_project);
        return config;
    }

    // The running project holds no reference of its own.
    QEN::StrongPtr<Root::Project> m_project;

    static QEN::StrongPtr<Game::SpriteData> Data() { return Game::SpriteData::Func__New(); }

    static QEN::StrongPtr<Game::SpriteTile> AddTile(const QEN::StrongPtr<Game::SpriteData>& data)
    {
        QEN::StrongPtr<Game::SpriteTile> tile = Game::SpriteTile::Func__New();
        tile->Parent = data;
        data->Tiles.push_back(tile);
        return tile;
    }
    static QEN::StrongPtr<Game::SpritePose> AddPose(const QEN::StrongPtr<Game::SpriteTile>& tile, const String& name)
    {
        QEN::StrongPtr<Game::SpritePose> pose = Game::SpritePose::Func__New();
        pose->Name = name;
        pose->Parent = tile;
        tile->Poses.push_back(pose);
        return pose;
    }
    // A sequence facing the angle (radians) about Z, with the given number of plain tracks.
    static QEN::StrongPtr<Game::SpriteSequence> AddSequence(
        const QEN::StrongPtr<Game::SpritePose>& pose, float angle, int tracks = 1)
    {
        QEN::StrongPtr<Game::SpriteSequence> sequence = Game::SpriteSequence::Func__New();
        sequence->Orientation = Facing(angle);
        sequence->Parent = pose;
        pose->Sequences.push_back(sequence);
        for (int i = 0; i < tracks; ++i)
            AddTrack(sequence);
        return sequence;
    }
    static QEN::StrongPtr<Game::SpriteSequenceTrack> AddTrack(const QEN::StrongPtr<Game::SpriteSequence>& sequence)
    {
        QEN::StrongPtr<Game::SpriteSequenceTrack> track = Game::SpriteSequenceTrack::Func__New();
        track->Parent = sequence;
        sequence->Tracks.push_back(track);
        return track;
    }
    static Root::Vector4 Facing(float angle) { return Root::Vector4(0, 0, std::sin(angle / 2), std::cos(angle / 2)); }
};

} // namespace GameTest
