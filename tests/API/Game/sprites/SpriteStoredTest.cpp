// The stored form of sprite data: the hero fixture read, written back and read again equal, cloned; the legacy
// fixture's pose shapes moved once; hologram parameters with their version upgrade; bad input; the sprite resource.
#include "SpriteFixture.h"

#include "API/Game/physics/Shape.h"
#include "API/Game/sprites/Sprite.h"
#include "Base/LogCapture.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"

namespace {

using namespace GameTest;
using Level = Root::Enum_LogLevel;

// Write and Read send an object through the same Serialize call; the archive handed in, writer or
// reader, decides the direction. A round trip is therefore ReadData(Write(*data)), compared with
// operator== and once more as text.
class SpriteStored : public SpriteFixture {
protected:
    static String Write(QEN::Abstract& object)
    {
        QEN::SerialXMLWrite writer;
        object.Serialize(&writer);
        String text;
        writer.Print(text);
        // Trailing NUL characters are cut so that the text can be compared, searched and parsed
        // again as plain XML. The empty check comes first because back() needs at least one
        // character.
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        return text;
    }
    // Fills an object that already exists, so values set before the call can be checked for
    // surviving it. Serialize runs whatever Parse made of the text, which lets the bad-input test
    // reach it with broken XML.
    template <class T> static void Read(T& object, const String& text)
    {
        QEN::SerialXMLRead reader;
        reader.Parse(text);
        object.Serialize(&reader);
    }
    // The data sits in its strong pointer before anything is read, so that Parent links can be
    // compared with this very object afterwards.
    static QEN::StrongPtr<Game::SpriteData> ReadData(const String& text)
    {
        QEN::StrongPtr<Game::SpriteData> data = Game::SpriteData::Func__New();
        Read(*data, text);
        return data;
    }
};

TEST_F(SpriteStored, TheHeroFixtureReadsWritesBackAndClones)
{
    QEN::StrongPtr<Game::SpriteData> data = ReadData(ReadSource("tests/API/Game/fixtures/HeroSprite.xml"));
    EXPECT_EQ(data->Name, "Hero");
    EXPECT_EQ(data->TileColumns, 2);
    EXPECT_EQ(data->TileCountX, 4);
    EXPECT_EQ(data->TileCountY, 2);
    EXPECT_EQ(data->TileCountZ, 1);
    EXPECT_EQ(data->TileAxisZ, Root::Vector3(0, 0, 16));
    // Sizes that guard an index are asserted, not expected: a short list ends the test here
    // instead of letting the next line read past its end.
    ASSERT_EQ(data->Animations.size(), 1u);
    ASSERT_EQ(data->Animations[0]->Frames.size(), 2u);
    // Children refer to their parent weakly and so do not keep it alive; lock() gives the pointer
    // to compare. Equal pointers mean the same object, not just equal content.
    EXPECT_EQ(data->Animations[0]->Parent.lock().Ptr(), data.Ptr());
    EXPECT_EQ(data->Animations[0]->Frames[1]->Parent.lock().Ptr(), data->Animations[0].Ptr());
    EXPECT_FLOAT_EQ(data->Animations[0]->Frames[1]->Time, 0.5f);
    ASSERT_EQ(data->PhysicsShapes.size(), 1u);
    // The list holds shapes by their base type, so the cast shows that the element's own class was
    // created.
    EXPECT_TRUE(dynamic_cast<Game::ShapeBox*>(data->PhysicsShapes[0].Ptr()));
    ASSERT_EQ(data->Assets.size(), 1u);
    EXPECT_EQ(data->Assets[0]->ModelTextureImageIndices, (QEN::Array<int32_t> { 0, 1 }));
    ASSERT_EQ(data->Tiles.size(), 2u);
    QEN::StrongPtr<Game::SpriteTile> hero = data->Tiles[0];
    EXPECT_EQ(hero->Parent.lock().Ptr(), data.Ptr());
    EXPECT_EQ(hero->DirectionFlip, 3);
    EXPECT_EQ(data->Tiles[1]->DirectionFlip, 0);
    EXPECT_EQ(hero->RenderGroup, "actors");
    // Reading also fills the cached pose, with the first pose object itself and not a copy.
    EXPECT_EQ(hero->CachedPrimaryPose.lock().Ptr(), hero->Poses[0].Ptr());
    ASSERT_EQ(hero->Poses.size(), 2u);
    QEN::StrongPtr<Game::SpritePose> idle = hero->Poses[0];
    EXPECT_EQ(idle->Parent.lock().Ptr(), hero.Ptr());
    EXPECT_EQ(idle->Sequences[0]->Orientation, Root::Vector4(0, 0, 0, 1));
    QEN::StrongPtr<Game::SpriteSequenceTrack> track = idle->Sequences[0]->Tracks[0];
    EXPECT_EQ(track->Parent.lock().Ptr(), idle->Sequences[0].Ptr());
    EXPECT_EQ(track->TransitionCurve, 2);
    EXPECT_EQ(track->RenderLayer, 1);
    // The flags are compared as a number: 5 is 4 + 1, so two drawing flags are set together.
    EXPECT_EQ(int32_t(track->Hologram.Drawing), 5);
    ASSERT_EQ(track->KeysPosition.size(), 2u);
    EXPECT_EQ(track->KeysPosition[1].Value, Root::Vector3(0, 0, 12));
    EXPECT_EQ(track->KeysScale.size(), 1u);
    EXPECT_EQ(track->KeysOrientation.size(), 1u);
    EXPECT_EQ(track->KeysColor[0].Value, Root::ColorHDR(1, 0.5f, 0.5f, 1));
    EXPECT_FLOAT_EQ(idle->Get_SequenceDurationConcrete(), 4.0f);
    QEN::StrongPtr<Game::SpritePose> walk = hero->Poses[1];
    EXPECT_EQ(int32_t(walk->Sequences[0]->Tracks[1]->Shared), 2);
    EXPECT_EQ(walk->Sequences[0]->Tracks[0]->RepeatingMethod, 2);
    EXPECT_FLOAT_EQ(walk->Get_SequenceDurationDisplay(), 6.0f);
    EXPECT_EQ(data->Tiles[1]->Poses[0]->Sequences[0]->Tracks[0]->Hologram.Type,
        Game::HologramParameters::Enum_HologramType::E_PlaneTall);

    // Written back and read again: equal, and a second writing gives the same text.
    const String written = Write(*data);
    QEN::StrongPtr<Game::SpriteData> again = ReadData(written);
    EXPECT_TRUE(*again == *data) << written;
    // Comparing the text as well would show a stored difference that operator== does not look at.
    EXPECT_EQ(Write(*again), written);

    QEN::StrongPtr<Game::SpriteData> copy = QEN::StaticCast<Game::SpriteData>(data->AbstractClone());
    EXPECT_TRUE(*copy == *data);
    // Parent links inside the clone have to lead to the clone. A link copied as it stood would
    // still lead to the original.
    EXPECT_EQ(copy->Tiles[1]->Parent.lock().Ptr(), copy.Ptr());
    EXPECT_EQ(copy->Animations[0]->Parent.lock().Ptr(), copy.Ptr());
    EXPECT_EQ(copy->Animations[0]->Frames[0]->Parent.lock().Ptr(), copy->Animations[0].Ptr());
    // The clone shares its physics shapes with the original, the same objects, while the tracks
    // checked next are new ones. A change made to a shape through one data shows in the other; a
    // change to a track does not.
    EXPECT_EQ(copy->PhysicsShapes[0].Ptr(), data->PhysicsShapes[0].Ptr());
    EXPECT_NE(copy->Tiles[0]->Poses[1]->Sequences[0]->Tracks[0].Ptr(), walk->Sequences[0]->Tracks[0].Ptr());
}

TEST_F(SpriteStored, LegacyPoseShapesMoveOnceIntoTheData)
{
    QEN::StrongPtr<Game::SpriteData> data = ReadData(ReadSource("tests/API/Game/fixtures/LegacySprite.xml"));
    ASSERT_EQ(data->PhysicsShapes.size(), 2u);
    EXPECT_TRUE(dynamic_cast<Game::ShapeCapsule*>(data->PhysicsShapes[1].Ptr()));
    // The moved shapes also get the data as their parent, since they now live in its list and the
    // poses' own lists are empty.
    EXPECT_EQ(data->PhysicsShapes[0]->Parent.lock().Ptr(), data.Ptr());
    QEN::StrongPtr<Game::SpriteTile> tile = data->Tiles[0];
    for (const auto& pose : tile->Poses)
        EXPECT_TRUE(pose->PhysicsShapes.empty());
    EXPECT_TRUE(tile->Poses[0]->Sequences[0]->Tracks.empty());
    const auto& tracks = tile->Poses[0]->Sequences[1]->Tracks;
    ASSERT_EQ(tracks.size(), 3u);
    // Track i must show shape i - 1: track 1 has shape index 0 and track 2 has shape index 1, so
    // each moved shape has a track of its own, whose parent is the sequence it was put into.
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(tracks[size_t(i)]->PhysicsShapeIndex, i - 1);
        EXPECT_EQ(int32_t(tracks[size_t(i)]->Shared), 2);
        EXPECT_EQ(tracks[size_t(i)]->Parent.lock().Ptr(), tile->Poses[0]->Sequences[1].Ptr());
    }
    // Stored again and read back: nothing more to move.
    QEN::StrongPtr<Game::SpriteData> again = ReadData(Write(*data));
    // Had the poses kept their shapes, the second reading would move them again and the counts
    // would grow past 2 and 3.
    EXPECT_EQ(again->PhysicsShapes.size(), 2u);
    EXPECT_EQ(again->Tiles[0]->Poses[0]->Sequences[1]->Tracks.size(), 3u);
    EXPECT_TRUE(*again == *data);
}

TEST_F(SpriteStored, HologramParametersUpgradeOldDrawingAndKeepUnstoredMembers)
{
    struct Case {
        const char* text;
        // Without a stored version the flags count as old and gain the bit 16: 13 becomes 13 + 16
        // = 29. With InternalVersion 1001001 the same three names stay at 13, and an element that
        // names nothing ends at 29.
        int32_t drawing;
    } cases[] = {
        { "<Root Drawing=\"Tinted,Lit,Depth\"/>", 29 },
        { "<Root Drawing=\"Tinted,Lit,Depth\" InternalVersion=\"1001001\"/>", 13 },
        { "<Root/>", 29 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Game::HologramParameters parameters;
        // Neither member is named in the texts, so reading must leave both values alone instead of
        // setting them back to their defaults.
        parameters.Section = Root::Rect(0.5f, 0, 0.5f, 1);
        parameters.Scale = Root::Vector3(3, 4, 5);
        Read(parameters, c.text);
        EXPECT_EQ(int32_t(parameters.Drawing), c.drawing);
        // The upgraded set carries the current version, so the upgrade does not run again once it
        // has been stored and read.
        EXPECT_EQ(parameters.InternalVersion, 1001001);
        EXPECT_EQ(parameters.Section, Root::Rect(0.5f, 0, 0.5f, 1));
        EXPECT_EQ(parameters.Scale, Root::Vector3(3, 4, 5));
    }
    // A default record always writes its version, and only that.
    Game::HologramParameters defaults;
    QEN::SerialXMLWrite writer;
    defaults.Serialize(&writer);
    String text;
    writer.Print(text);
    // The version has to be written even when all else is left out: a set stored with 13 and no
    // version would come back as 29.
    EXPECT_NE(text.find("InternalVersion=\"1001001\""), String::npos) << text;
    EXPECT_EQ(text.find("Section"), String::npos) << text;
    EXPECT_EQ(text.find("Drawing"), String::npos) << text;
}

TEST_F(SpriteStored, BadStoredDataLeavesAnUsableObject)
{
    // In turn: a document that breaks off after a time that is no number, text without markup,
    // counts outside the range along with empty tiles and poses, and a shape list naming an
    // unknown class and a type that is no shape.
    const char* texts[] = {
        "<Game.SpriteData><Tiles><Poses><Sequences><Tracks><KeysPosition Time=\"x\"/>",
        "not xml at all",
        "<Game.SpriteData TileCountX=\"100000\" TileCountZ=\"-3\"><Tiles/><Tiles><Poses/></Tiles></Game.SpriteData>",
        "<Game.SpriteData><PhysicsShapes><Game.NoSuchShape/><Root.Vector3/></PhysicsShapes></Game.SpriteData>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        QEN::LogCapture log;
        QEN::StrongPtr<Game::SpriteData> data = ReadData(text);
        // Stored counts out of range are refused with the count check's message: the defaults stay.
        if (std::string(text).find("TileCountX") != std::string::npos) {
            size_t refusals = 0;
            for (const QEN::LogRecord& entry : log.Entries())
                refusals += entry.level == Level::E_Error && entry.message == "Tile counts must be between 1 and 64.";
            // Two refusals, one for 100000, above 64, and one for -3, below 1. The capture is made
            // anew for each text, so no earlier text adds to the count.
            EXPECT_EQ(refusals, 2u) << log.Text();
        }
        EXPECT_EQ(data->TileCountX, 8);
        EXPECT_EQ(data->TileCountZ, 1);
        for (const auto& tile : data->Tiles) {
            // The list may come out empty, but it must not hold a null tile, which the calls below
            // would dereference.
            ASSERT_TRUE(tile);
            // This result and those of FindClosestSequence and Write below are not looked at. The
            // calls have to get through half-filled objects, such as a pose without sequences.
            tile->Get_BoundingBox();
            for (const auto& pose : tile->Poses)
                pose->Func_FindClosestSequence(Root::Vector4());
        }
        for (const auto& shape : data->PhysicsShapes)
            EXPECT_TRUE(shape);
        Write(*data);
    }
}

TEST_F(SpriteStored, TheSpriteResourceHoldsOneDataObject)
{
    QEN::StrongPtr<Game::Sprite> sprite = Game::Sprite::Func__New();
    {
        // The capture has a block of its own, so the single entry counted is the one from this
        // call.
        QEN::LogCapture log;
        EXPECT_FALSE(sprite->Func_GetNextInstance(nullptr, nullptr));
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Entries()[0].message, "No sprite specified.");
        EXPECT_EQ(log.Entries()[0].level, Level::E_Error);
    }
    QEN::StrongPtr<Game::Config> config = UseProject({});
    // The axes are changed before CreateDefaultObject, which takes them from the project's config.
    // Y is left alone and compared with the config's own value.
    config->DefaultAxisX = Root::Vector3(10, 0, 0);
    config->DefaultAxisZ = Root::Vector3(0, 0, 7);
    const size_t formats = sprite->Formats.size();
    sprite->CreateDefaultObject();
    EXPECT_EQ(sprite->Formats.size(), formats + 1);
    QEN::StrongPtr<Game::SpriteData> data = QEN::StaticCast<Game::SpriteData>(sprite->Object);
    ASSERT_TRUE(data);
    EXPECT_EQ(sprite->Get_Type().lock().Ptr(), Root::NodeOf(Game::SpriteData::sType).Ptr());
    EXPECT_EQ(data->TileAxisX, Root::Vector3(10, 0, 0));
    EXPECT_EQ(data->TileAxisY, config->DefaultAxisY);
    EXPECT_EQ(data->TileAxisZ, Root::Vector3(0, 0, 7));
    // Stepping through the instances starts with null and hands back the last one found: null
    // gives the data, the data gives null, so a loop runs once.
    EXPECT_EQ(sprite->Func_GetNextInstance(sprite->Object, nullptr).Ptr(), data.Ptr());
    EXPECT_FALSE(sprite->Func_GetNextInstance(sprite->Object, data));
    EXPECT_FALSE(sprite->Func_GetInstanceParent(sprite->Object, data));
    // Asked with null, the children are the top level, here the one data object; asked with the
    // data, there are none.
    EXPECT_EQ(sprite->Func_GetInstanceChildren(sprite->Object, nullptr).size(), 1u);
    EXPECT_TRUE(sprite->Func_GetInstanceChildren(sprite->Object, data).empty());
    QEN::StrongPtr<Game::Sprite> copy = QEN::StaticCast<Game::Sprite>(sprite->AbstractClone());
    // Cloning the resource clones its object too: another address, equal content.
    EXPECT_NE(copy->Object.Ptr(), sprite->Object.Ptr());
    EXPECT_TRUE(*QEN::StaticCast<Game::SpriteData>(copy->Object) == *data);
}

} // namespace
