/*
 * Registers three types with the engine, gives two of them a creation function, and keeps the
 * boards passed to the plug-in start in one shared list.
 */
#include "API/GlueGame/GlueGameModule.h"

#include "Engine/ApiBuilder.h"
#include "tests/API/Game/glue/GlueGameClasses.h"

namespace GlueGame {

namespace {

template <class T> QEN::StrongPtr<QEN::Abstract> NewGlueGameObject()
{
    return T::Func__New();
}

} // namespace

QEN::Array<QEN::StrongPtr<Board>>& StartedBoards()
{
    // Holds strong references, so a started board stays alive until its entry is removed.
    static QEN::Array<QEN::StrongPtr<Board>> boards;
    return boards;
}

void Func_PluginStart(QEN::StrongPtr<Board> config)
{
    StartedBoards().push_back(std::move(config));
}

void RegisterTypes()
{
    QEN::gAPI->RegisterType<Item>("GlueGame.Item");
    QEN::gAPI->RegisterType<Board>("GlueGame.Board");
    QEN::gAPI->RegisterType<Spot>("GlueGame.Spot");
    // A type whose node is null is skipped silently; Spot is given no creation function here.
    if (QEN::StrongPtr<Root::APINode> node = Root::NodeOf(Item::sType))
        node->Set_NewFunction(&NewGlueGameObject<Item>);
    if (QEN::StrongPtr<Root::APINode> node = Root::NodeOf(Board::sType))
        node->Set_NewFunction(&NewGlueGameObject<Board>);
}

} // namespace GlueGame
