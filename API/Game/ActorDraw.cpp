// Game::Actor drawing: the sprite order list, attachments, and the attachment queries.
#include "API/Game/Actor.h"

namespace Game {

void Actor::Func_Draw(QEN::StrongPtr<GUI::RenderContext>) { }

QEN::Array<Root::Vector3> Actor::Func_GetAttachmentPositions(int32_t)
{
    return {};
}

QEN::Array<Root::Vector4> Actor::Func_GetAttachmentOrientations(int32_t)
{
    return {};
}

} // namespace Game
