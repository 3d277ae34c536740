// The QRCode module's registration: its type rows and member registration are generated from the description, except
// the Lua caller of GenerateQRCode, written here so that a text too long for a symbol ends as a Lua error.
#include "API/QRCode/QRCodeModule.h"

#include "API/QRCode/QRCode.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Lua/GlueLua.h"
#include "Engine/Lua/LuaValues.h"

namespace QRCode {

namespace {

int LuaGenerateQRCode(lua_State* state, void*)
{
    QEN::Glue::CheckLuaArguments(state, "QRCode::GenerateQRCode", false, 3, 3);
    const String text = QEN::LuaToString(state, -3);
    const auto width = int32_t(QEN::LuaReadInteger(state, -2));
    const auto height = int32_t(QEN::LuaReadInteger(state, -1));
    String error;
    QEN::StrongPtr<Root::Image> image = EncodeToImage(text, width, height, &error);
    if (!image)
        QEN::LuaRaise(state, error);
    QEN::LuaPushStrongPtr(state, image);
    return 1;
}

} // namespace

// Runs before the generated member registration, which keeps and marks the nodes and leaves GenerateQRCode's Lua
// caller.
void RegisterTypes()
{
    if (!QEN::gAPI)
        return;
    size_t count = 0;
    const TypeRow* rows = TypeRows(count);
    QEN::BindTypeRows(rows, count);
    if (QEN::StrongPtr<Root::APINode> node = QEN::gAPI->Find("QRCode.GenerateQRCode"))
        node->LuaCaller = &LuaGenerateQRCode;
}

// RegisterMembers is generated from the description (the QRCodeGlue library).

} // namespace QRCode
