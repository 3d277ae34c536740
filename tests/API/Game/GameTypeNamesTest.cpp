// The names the Game arrays give their element types in bad-index messages: a handle is named by its class alone,
// a value type by its qualified name.
#include "API/Game/GameTypeNames.h"

#include "Base/Array.h"
#include "Base/LogCapture.h"
#include "Base/Ptr.h"

#include <gtest/gtest.h>

// Each pair holds the name the template reports and the spelling it must have. Handles and values
// share one table, since both go through the same GetTypeName call.
TEST(GameTypeNames, ElementTypesAreNamedAsTheAPIWritesThem)
{
    const std::pair<String, String> cases[] = {
        { QEN::GetTypeName<QEN::StrongPtr<Game::GameCanvas>>(), "Game::GameCanvas" },
        { QEN::GetTypeName<QEN::StrongPtr<Game::SpriteAsset>>(), "Game::SpriteAsset" },
        { QEN::GetTypeName<QEN::StrongPtr<Root::Model>>(), "Root::Model" },
        { QEN::GetTypeName<QEN::StrongPtr<Root::Image>>(), "Root::Image" },
        { QEN::GetTypeName<QEN::WeakPtr<Game::Scene>>(), "Game::Scene" },
        { QEN::GetTypeName<QEN::WeakPtr<Game::SceneResource>>(), "Game::SceneResource" },
        { QEN::GetTypeName<Game::ActorLayer>(), "Game::ActorLayer" },
        { QEN::GetTypeName<Game::SpriteSequenceKeyColor>(), "Game::SpriteSequenceKeyColor" },
        { QEN::GetTypeName<Root::Matrix4x4>(), "Root::Matrix4x4" },
        { QEN::GetTypeName<String>(), "String" },
    };
    // EXPECT lets the loop go on, so one run shows all the names that differ.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(name, expected);
}

TEST(GameTypeNames, ABadIndexNamesTheHandlesClass)
{
    // The capture must exist before RemoveAt runs, or the message would be gone before it could be
    // checked.
    QEN::LogCapture log;
    QEN::Array<QEN::WeakPtr<Game::View>> views;
    views.RemoveAt(0);
    // With size 0 even index 0 is out of range. The message spells the class with a dot,
    // "Game.View", unlike the "::" form in the table above.
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Invalid 'Game.View' array remove index: 0, size: 0"))
        << log.Text();
}
