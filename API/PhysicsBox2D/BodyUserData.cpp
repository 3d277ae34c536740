// The body record's equality and its shape insertion by identity.
#include "API/PhysicsBox2D/BodyUserData.h"

#include "API/Game/objects/Object.h"

namespace PhysicsBox2D {

// Compares and edits body records by identity: shapes and objects count as the same when their
// weak references lock to one address, so two references to gone objects match. The size test
// comes before the loop because the loop indexes both lists with one counter.
bool BodyUserData::operator==(const BodyUserData& other) const
{
    if (Object.lock().Ptr() != other.Object.lock().Ptr() || !(BoundingBox == other.BoundingBox)
        || Shapes.size() != other.Shapes.size() || PositionLimits != other.PositionLimits)
        return false;
    for (size_t i = 0; i < Shapes.size(); ++i)
        if (Shapes[i].lock().Ptr() != other.Shapes[i].lock().Ptr())
            return false;
    return true;
}

void BodyUserData::Func__Insert_Shapes(const QEN::WeakPtr<Game::Shape>& before, const QEN::WeakPtr<Game::Shape>& item)
{
    // A before that no longer locks gives null here and matches the first entry whose shape is
    // gone.
    const Game::Shape* wanted = before.lock().Ptr();
    for (size_t i = 0; i < Shapes.size(); ++i) {
        if (Shapes[i].lock().Ptr() == wanted) {
            Shapes.InsertAt(int32_t(i), item);
            // Leaving at once matters: the matched shape now sits at i + 1, so going on would find
            // it again and insert without end.
            return;
        }
    }
}

} // namespace PhysicsBox2D
