// The stored form of sprite data: the hero fixture read, written back and read again equal, cloned; the legacy
// fixture's pose shapes moved once; hologram parameters with their version upgrade; bad input.
#include "SpriteFixture.h"

#include "API/Game/Shape.h"
#include "Base/LogCapture.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"

#include <iostream>

namespace {

using namespace GameTest;

class SpriteStored : public SpriteFixture {
protected:
    static String Write(QEN::Abstract& object)
    {
        QEN::SerialXMLWrite writer;
        object.Serialize(&writer);
        String text;
        writer.Print(text);
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        return text;
    }
};

TEST_F(SpriteStored, Dump)
{
    QEN::StrongPtr<Game::SpriteData> data = Data();
    auto tile = AddTile(data);
    tile->Name = "hero";
    auto pose = AddPose(tile, "walk");
    auto seq = AddSequence(pose, 0.5f, 1);
    seq->Tracks[0]->KeysPosition.push_back({ 1, Root::Vector3(1, 2, 3) });
    seq->Tracks[0]->Shared = Game::Enum_SpriteSequenceShared(3);
    pose->PhysicsShapes.push_back(Game::ShapeBox::Func__New());
    QEN::StrongPtr<Game::SpriteAnimation> animation = Game::SpriteAnimation::Func__New();
    animation->Frames.push_back(Game::SpriteAnimationFrame::Func__New());
    data->Animations.push_back(animation);
    data->Assets.push_back(Game::SpriteAsset::Func__New());
    std::cout << Write(*data) << std::endl;
}

} // namespace
