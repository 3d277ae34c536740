// Game::Input: the stored form and the names CreateInput reads.
#include "API/Game/input/Input.h"

#include "API/Root/text/Text.h"
#include "Base/NumberText.h"
#include "Game/GameEnums.gen.h"
#include "Root/RootEnums.gen.h"

#include <unordered_map>

namespace Game {

namespace {

using NameTable = std::unordered_map<String, int32_t>;

// Lower-cased prefix + name to value; of two names that lower-case alike the later one wins.
NameTable BuildTable(const char* prefix, const QEN::StringArray& names)
{
    // The index in the enum's name list is the value stored, so the order of that list decides
    // which number a text turns into.
    NameTable table;
    for (size_t i = 0; i < names.size(); ++i)
        table[Root::Text::Func_CaseLower(prefix + names[i])] = int32_t(i);
    return table;
}

struct NameTables {
    NameTable keyboard = BuildTable("", Root::EnumNames_KeyboardKey);
    NameTable cursor = BuildTable("Cursor", EnumNames_CursorAction);
    NameTable gamepad = BuildTable("Gamepad", EnumNames_GamepadAction);
    NameTable vr = BuildTable("VR", EnumNames_VRAction);
};

const NameTables& Tables()
{
    // Built on the first call and then shared, so the lower-casing of every name is paid for once.
    // Callers get a const reference and can't alter the tables.
    static const NameTables tables;
    return tables;
}

bool Find(const NameTable& table, const String& name, int32_t& value)
{
    auto found = table.find(name);
    if (found == table.end())
        return false;
    // Written on a hit only. A miss leaves the caller's field at 0, which lets Func_CreateInput
    // try one field after another.
    value = found->second;
    return true;
}

} // namespace

Input Input::Func_CreateInput(const String& name)
{
    String text = Root::Text::Func_CaseLower(name);
    Input input;
    // For "gamepadbutton3__1" the split is 14: the device is read from "1" and the name left is
    // "gamepadbutton3". A text whose only "__" is at its very start is kept whole and looked up as
    // a name.
    const size_t split = text.rfind("__");
    if (split != String::npos && split > 0) {
        input.Device = QEN::TextToInt32(text.substr(split + 2));
        text.resize(split);
    }
    // The first table that knows the name ends the search, so at most one action is set. A name at
    // index 0 also ends it, but the input stays not valid because 0 means unset.
    const NameTables& tables = Tables();
    // Keys first: "left" is the key, never a cursor action.
    if (!Find(tables.keyboard, text, input.KeyboardKey) && !Find(tables.cursor, text, input.CursorAction)
        && !Find(tables.gamepad, text, input.GamepadAction))
        Find(tables.vr, text, input.VRAction);
    return input;
}

void Input::Serialize(QEN::Serial* serial)
{
    // The last argument of each call repeats the field's initialiser in Input.h; keep the two in
    // step.
    serial->Serialize("KeyboardKey", Root::EnumNames_KeyboardKey, &KeyboardKey, 0);
    serial->Serialize("CursorAction", EnumNames_CursorAction, &CursorAction, 0);
    serial->Serialize("GamepadAction", EnumNames_GamepadAction, &GamepadAction, 0);
    serial->Serialize("VRAction", EnumNames_VRAction, &VRAction, 0);
    serial->Serialize("Device", &Device, 0);
    serial->Serialize("Player", &Player, 0);
    serial->Serialize("Factor", &Factor, 1.0f);
}

} // namespace Game
