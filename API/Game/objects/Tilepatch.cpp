/*
 * Keeps a grid of one-byte tile slots and ties it to a sprite that may still be loading.
 * Set_Sprite stores the handle and asks for the sprite's internal format; OnSpriteReady then runs
 * at once or at the end of an engine wait, and fills the axes, any missing counts, the slots and
 * Midpoint. The position functions read those fields, so positions mean something only once the
 * binding has run. They count cells from the grid's corner, and Midpoint leads from that corner to
 * the patch's origin.
 */
#include "API/Game/objects/Tilepatch.h"

#include "API/Game/GameTypes.h"
#include "API/Game/sprites/Sprite.h"
#include "API/Game/sprites/SpriteData.h"
#include "API/Game/sprites/TileAxes.h"
#include "API/Root/resources/RFInternal.h"
#include "Base/Log.h"
#include "Base/Serial.h"
#include "Engine/Engine.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

constexpr const char* kSpriteSource = "api/game/game/tilepatch/property_sprite";
constexpr int32_t kSpriteLine = 17;
// Counts are bytes: a grid taken from a slot count cannot be larger on any axis.
constexpr int32_t kLargestCount = 255;

void LogTileIndex(Root::Enum_LogLevel level)
{
    QEN::LogAt(level, Tilepatch::kInvalidTileText);
}

// Half a unit along the axis's direction; an axis of no length has no direction and adds nothing.
Root::Vector3 HalfStep(const Root::Vector3& axis)
{
    const float length = std::sqrt(axis.X * axis.X + axis.Y * axis.Y + axis.Z * axis.Z);
    // The negated test also catches a NaN length, which a plain comparison with zero would let
    // through to the division. An axis of (0, 32, 0) gives (0, 0.5, 0).
    if (!(length > 0.0f))
        return {};
    return Root::Vector3::Scale(axis, 0.5f / length);
}

// The sprite a placeholder stands for once its domain has it; the handle given when it is none.
QEN::StrongPtr<Sprite> Resolved(const QEN::StrongPtr<Sprite>& sprite)
{
    if (!sprite || !sprite->Is_Placeholder())
        return sprite;
    QEN::StrongPtr<Root::Resource> found
        = Root::Resource::Func_FindURI(sprite->GetURI(), sprite->UnresolvedDomain.lock(), Root::NodeOf(Sprite::sType));
    // The static cast below is unchecked, so the type is tested here. A sprite that is not found
    // yet comes back as the same placeholder, and callers must test for that.
    if (!found || found->Is_Placeholder() || !dynamic_cast<Sprite*>(found.Ptr()))
        return sprite;
    return QEN::StaticCast<Sprite>(found);
}

// Resolves and asks for the internal format; true when the sprite has it now.
bool RequestInternal(const QEN::StrongPtr<Sprite>& sprite, bool report)
{
    // The sprite must not be null here; HasInternal accepts null, because the sprite can be gone
    // when a wait ends.
    QEN::StrongPtr<Root::APINode> internal = Root::NodeOf(Root::RFInternal::sType);
    return internal && sprite->Func_ConvertFormat(internal, report);
}

bool HasInternal(const QEN::StrongPtr<Sprite>& sprite)
{
    QEN::StrongPtr<Root::APINode> internal = Root::NodeOf(Root::RFInternal::sType);
    return sprite && internal && sprite->Func_FindFormat(internal);
}

} // namespace

QEN::StrongPtr<Tilepatch> Tilepatch::Func__New()
{
    return NewObject<Tilepatch>();
}

QEN::StrongPtr<QEN::Abstract> Tilepatch::AbstractClone() const
{
    // The copy constructor takes over the axes, counts, Midpoint and weak sprite handle, so the
    // clone of a bound patch needs no wait of its own.
    QEN::StrongPtr<Tilepatch> copy = QEN::NewPtr<Tilepatch>(*this);
    CloneInto(*copy, *this);
    return copy;
}

void Tilepatch::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    OverwriteAs(*this, other);
}

bool Tilepatch::operator==(const Tilepatch& other) const
{
    // Sprites are compared by identity, not by content; two handles whose sprites are gone both
    // lock to null and count as equal.
    return Object::operator==(other) && TintColor == other.TintColor && TintSpecular == other.TintSpecular
        && LayerColor == other.LayerColor && Tiles == other.Tiles && TileSpanX1 == other.TileSpanX1
        && TileSpanX2 == other.TileSpanX2 && TileSpanY1 == other.TileSpanY1 && TileSpanY2 == other.TileSpanY2
        && TileSpanZ1 == other.TileSpanZ1 && TileSpanZ2 == other.TileSpanZ2 && TileAxisX == other.TileAxisX
        && TileAxisY == other.TileAxisY && TileAxisZ == other.TileAxisZ && TileCountX == other.TileCountX
        && TileCountY == other.TileCountY && TileCountZ == other.TileCountZ && Midpoint == other.Midpoint
        && Sprite.lock().Ptr() == other.Sprite.lock().Ptr() && BoundingBox == other.BoundingBox;
}

void Tilepatch::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    const Root::ColorHDR white { 1, 1, 1, 1 };
    const Root::ColorHDR black { 0, 0, 0, 1 };
    serial->SerializeMember("TintColor", &TintColor, &white);
    serial->SerializeMember("TintSpecular", &TintSpecular, &black);
    serial->SerializeMember("LayerColor", &LayerColor, &white);
    // The axes and Midpoint are not stored: OnSpriteReady derives them again from the sprite data
    // on each binding.
    serial->Serialize("Tiles", &Tiles);
    serial->Serialize("TileSpanX1", &TileSpanX1, uint8_t(0));
    serial->Serialize("TileSpanX2", &TileSpanX2, uint8_t(255));
    serial->Serialize("TileSpanY1", &TileSpanY1, uint8_t(0));
    serial->Serialize("TileSpanY2", &TileSpanY2, uint8_t(255));
    serial->Serialize("TileSpanZ1", &TileSpanZ1, uint8_t(0));
    serial->Serialize("TileSpanZ2", &TileSpanZ2, uint8_t(255));
    serial->Serialize("TileCountX", &TileCountX, uint8_t(0));
    serial->Serialize("TileCountY", &TileCountY, uint8_t(0));
    serial->Serialize("TileCountZ", &TileCountZ, uint8_t(0));
    // The sprite is read into a local handle so that the member changes through Set_Sprite, which
    // also binds. This has to follow the tiles and counts: a finished sprite binds within the
    // call, and with the counts still zero it would size a new grid instead of keeping the stored
    // one.
    QEN::WeakPtr<QEN::Abstract> sprite = Sprite.lock();
    bool changed = false;
    serial->SerializeResource("Sprite", &sprite, Root::NodeOf(Game::Sprite::sType), String(), &changed, false);
    if (!serial->IsWriting()) {
        QEN::StrongPtr<Game::Sprite> read = CastTo<Game::Sprite>(sprite.lock());
        if (changed || read.Ptr() != Sprite.lock().Ptr())
            Set_Sprite(read);
    }
    Object::Serialize(serial);
}

// ---- Slots, coordinates and positions ----

int32_t Tilepatch::Func_GetSlotByCoord(int32_t x, int32_t y, int32_t z) const
{
    if (x < 0 || x >= TileCountX || y < 0 || y >= TileCountY || z < 0 || z >= TileCountZ)
        return -1;
    // X runs fastest, then Y, then Z. In a grid of 4 by 3 by 2, the coordinate (1, 2, 1) is slot 1
    // + 4 * (2 + 1 * 3) = 21.
    return x + TileCountX * (y + z * TileCountY);
}

Root::Vector3 Tilepatch::Func_GetTilePosition(int32_t slot) const
{
    if (slot < 0 || size_t(slot) >= Tiles.size()) {
        LogTileIndex(Root::Enum_LogLevel::E_Error);
        return {};
    }
    // Stored tiles can be present before the counts are known, and both counts are divisors below.
    if (TileCountX == 0 || TileCountY == 0)
        return {};
    // Undoes Func_GetSlotByCoord: with 4 by 3 cells a layer, slot 21 gives x = 21 % 4 = 1, y = 5 %
    // 3 = 2 and z = 21 / 12 = 1.
    const int32_t x = slot % TileCountX;
    const int32_t y = (slot / TileCountX) % TileCountY;
    const int32_t z = slot / (TileCountX * TileCountY);
    // Centred in its cell in X and Y; Z is the base of the layer.
    const Root::Vector3 cell(float(x) + 0.5f, float(y) + 0.5f, float(z));
    return Root::Vector3::Subtract(TransformByAxes(cell, TileAxisX, TileAxisY, TileAxisZ), Midpoint);
}

std::array<int32_t, 3> Tilepatch::CellOfVector(
    const Root::Vector3& position, const Root::Vector3& axisX, const Root::Vector3& axisY, const Root::Vector3& axisZ)
{
    Root::Vector3 shifted = Root::Vector3::Add(position, HalfStep(TileAxisX));
    shifted = Root::Vector3::Add(shifted, HalfStep(TileAxisY));
    shifted = Root::Vector3::Add(shifted, HalfStep(TileAxisZ));
    const Root::Vector3 local = Get_MatrixWorld().Inverted().TransformPosition(shifted);
    // Adding Midpoint reverses the subtraction in Func_GetTilePosition, so cells count from the
    // grid's corner. The result is not limited to the grid.
    return SlotByAxes(Root::Vector3::Add(local, Midpoint), axisX, axisY, axisZ);
}

QEN::Array<int32_t> Tilepatch::Func_GetTileCoordByVector(const Root::Vector3& position, bool whole)
{
    std::array<int32_t, 3> cell;
    // Axes multiplied by the counts make one cell as large as the whole patch, so the result tells
    // how many patches away the position lies.
    if (whole)
        cell = CellOfVector(position, Root::Vector3::Scale(TileAxisX, float(TileCountX)),
            Root::Vector3::Scale(TileAxisY, float(TileCountY)), Root::Vector3::Scale(TileAxisZ, float(TileCountZ)));
    else
        cell = CellOfVector(position, TileAxisX, TileAxisY, TileAxisZ);
    return { cell[0], cell[1], cell[2] };
}

int32_t Tilepatch::Func_GetSlotByVector(const Root::Vector3& position)
{
    // Axes that span no space have no cells: the inverse is the zero matrix, which would put everything into slot 0.
    if (AxisMatrix(TileAxisX, TileAxisY, TileAxisZ).Inverted().M44 != 1.0f)
        return -1;
    // The cell can be negative or past the counts; Func_GetSlotByCoord turns both into -1.
    const std::array<int32_t, 3> cell = CellOfVector(position, TileAxisX, TileAxisY, TileAxisZ);
    return Func_GetSlotByCoord(cell[0], cell[1], cell[2]);
}

int32_t Tilepatch::Func_GetTileSpriteTile(int32_t slot) const
{
    if (slot < 0 || size_t(slot) >= Tiles.size()) {
        LogTileIndex(Root::Enum_LogLevel::E_Warning);
        return -1;
    }
    // A stored 0 means empty and gives -1, the same answer as an invalid slot but without the
    // warning; a stored 5 is tile 4.
    return int32_t(Tiles[size_t(slot)]) - 1;
}

void Tilepatch::Func_SetTileSpriteTile(int32_t slot, int32_t tile)
{
    if (slot < 0 || size_t(slot) >= Tiles.size()) {
        LogTileIndex(Root::Enum_LogLevel::E_Error);
        return;
    }
    // Tiles are stored one higher, so -1 becomes 0 and tile 4 becomes 5; a byte has room for tiles
    // up to 254. The number is not compared with the sprite's tiles: drawing and the bounding box
    // skip those the sprite lacks.
    Tiles[size_t(slot)] = uint8_t(tile + 1);
    // An empty box makes Get_BoundingBox compute the union again on its next call.
    BoundingBox = Root::Box();
}

// ---- The sprite binding ----

void Tilepatch::Set_Sprite(QEN::WeakPtr<Game::Sprite> sprite)
{
    // The handle is stored before any early return, so a null sprite clears the binding while the
    // grid and its tiles stay as they were.
    Sprite = sprite;
    QEN::StrongPtr<Game::Sprite> bound = Resolved(sprite.lock());
    // A placeholder has no formats to ask for; the patch binds when it is resolved (ResolveSprite).
    if (!bound || bound->Is_Placeholder())
        return;
    const QEN::WeakPtr<Tilepatch> self = QEN::StaticCast<Tilepatch>(GetThis().lock());
    RequestInternal(bound, true);
    if (bound->Formats.empty())
        return;
    // A finished sprite binds before this call returns. One that finished without the internal
    // format leaves the grid untouched and starts no wait.
    if (bound->Get_Finished()) {
        if (HasInternal(bound))
            OnSpriteReady(self, bound);
        return;
    }
    if (!QEN::gEngine)
        return;
    // Only weak handles wait: neither the patch nor the sprite is kept alive by the wait.
    const QEN::WeakPtr<Game::Sprite> waiting = bound;
    // The first function is polled until it returns true, and the second then binds. Both lock
    // their handles anew each time, since the sprite or the patch can go away in between.
    QEN::gEngine->AddWaitCallback(
        kSpriteSource, kSpriteLine,
        [waiting] {
            QEN::StrongPtr<Game::Sprite> current = Resolved(waiting.lock());
            // A sprite released while loading ends the wait; the action then finds nothing to do.
            if (!current)
                return true;
            RequestInternal(current, false);
            return current->Get_Finished();
        },
        [self, waiting] {
            QEN::StrongPtr<Game::Sprite> current = Resolved(waiting.lock());
            if (HasInternal(current))
                OnSpriteReady(self, current);
        });
}

void Tilepatch::ResolveSprite()
{
    QEN::StrongPtr<Game::Sprite> held = Sprite.lock();
    if (!held || !held->Is_Placeholder())
        return;
    // The lookup works on a local handle; the member changes through Set_Sprite, so that a sprite
    // found late goes through the whole binding.
    QEN::WeakPtr<Game::Sprite> handle = held;
    if (QEN::StrongPtr<Game::Sprite> found = Game::Sprite::Resolve(handle))
        Set_Sprite(found);
}

void Tilepatch::OnSpriteReady(
    const QEN::WeakPtr<Tilepatch>& patchHandle, const QEN::WeakPtr<Game::Sprite>& spriteHandle)
{
    // Either object may have been released during the wait; the strong handles keep both alive
    // until the grid is filled.
    QEN::StrongPtr<Tilepatch> patch = patchHandle.lock();
    QEN::StrongPtr<Game::Sprite> sprite = spriteHandle.lock();
    if (!patch || !sprite)
        return;
    // A placeholder the patch was bound to is replaced by the sprite it stood for.
    QEN::StrongPtr<Game::Sprite> held = patch->Sprite.lock();
    // The addresses must match, so a placeholder that stands for a different sprite is left in
    // place.
    if (held && held != sprite && held->Is_Placeholder() && held->GetURI() == sprite->GetURI())
        patch->Sprite = sprite;
    sprite->Func_PrimeObject();
    QEN::StrongPtr<SpriteData> data = CastTo<SpriteData>(sprite->Get_Object());
    // A package can hold a sprite whose object is something else: the patch stays unbound, and the run goes on.
    if (!data) {
        QEN::LogError("Unexpected null pointer of type: Game.SpriteData");
        return;
    }
    patch->TileAxisX = data->TileAxisX;
    patch->TileAxisY = data->TileAxisY;
    patch->TileAxisZ = data->TileAxisZ;
    // A grid with all three counts set is kept, even when the patch is bound to another sprite; a
    // single zero count replaces all three.
    if (patch->TileCountX == 0 || patch->TileCountY == 0 || patch->TileCountZ == 0) {
        // The lower limit of 1 keeps the product above zero, so the patch no longer looks unbound
        // to Func_DrawProcess.
        auto clampCount = [](int32_t count) { return uint8_t(std::clamp(count, 1, SpriteData::kMaxTileCount)); };
        patch->TileCountX = clampCount(data->TileCountX);
        patch->TileCountY = clampCount(data->TileCountY);
        patch->TileCountZ = clampCount(data->TileCountZ);
        const size_t stored = patch->Tiles.size();
        const size_t product = size_t(patch->TileCountX) * patch->TileCountY * patch->TileCountZ;
        // With 20 stored slots and a sprite grid of 2 by 2 by 2, the cube root is about 2.71, so
        // the side becomes 3 and the resize below adds 7 empty slots to reach 27.
        if (stored != 0 && stored != product) {
            // Stored slots without their grid: the smallest cube that holds them all.
            const double side = std::ceil(std::cbrt(double(stored)));
            const uint8_t count = uint8_t(std::min(side, double(kLargestCount)));
            patch->TileCountX = patch->TileCountY = patch->TileCountZ = count;
        } else if (stored == 0 && product > size_t(SpriteData::kMaxTileProduct)) {
            patch->TileCountZ = 1;
        }
        // Stored bytes keep their slot numbers and added ones are empty. This runs only for a grid
        // sized here: a complete stored grid with too few tiles stays short, and drawing reports
        // it.
        patch->Tiles.resize(size_t(patch->TileCountX) * patch->TileCountY * patch->TileCountZ, 0);
    }
    // The halves are whole numbers, so a count of 5 gives 2 and not 2.5: the midpoint falls on a
    // cell corner, never inside a cell. This needs the final counts and axes, hence its place at
    // the end.
    const Root::Vector3 half(float(patch->TileCountX / 2), float(patch->TileCountY / 2), float(patch->TileCountZ / 2));
    patch->Midpoint = TransformByAxes(half, patch->TileAxisX, patch->TileAxisY, patch->TileAxisZ);
}

} // namespace Game
