// The renderer's tick registration through the kept node "GUI.Renderer.Tick".
#include "API/GUI/Renderer.h"

#include "API/Root/script/Callback.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "API/Root/variant/StreamMemory.h"
#include "Base/CheckPointer.h"
#include "Base/Serial.h"
#include "Engine/ApiBuilder.h"

namespace GUI {

namespace {

QEN::StrongPtr<Root::APINode> TickNode()
{
    static QEN::WeakPtr<Root::APINode> node;
    QEN::StrongPtr<Root::APINode> found = node.lock();
    if (!found && QEN::gAPI) {
        // Renderers are also made on trees without the GUI glue registered, where no handle is set: found by name.
        found = QEN::gAPI->Find("GUI.Renderer.Tick");
        node = found;
    }
    return found;
}

} // namespace

QEN::StrongPtr<Renderer> Renderer::Func__New()
{
    QEN::StrongPtr<Renderer> renderer = QEN::NewPtr<Renderer>();
    renderer->Constructor();
    renderer->PostInit();
    return renderer;
}

void Renderer::PostInit()
{
    QEN::Abstract::PostInit();
    // Without the GUI description there is no node to tick through.
    if (QEN::StrongPtr<Root::APINode> node = TickNode()) {
        Root::Callback tick(node, Root::StreamMemory(), GetThis().lock());
        // Every frame: a renderer paces each canvas itself, by the frame time and the canvas's rate limits, and
        // would miss both at the tick functions' usual interval.
        tick.TickCallInterval = 0.0f;
        Root::SystemInfo::Func_RegisterTick(tick);
    }
}

Renderer::~Renderer()
{
    // At program end the registry goes first, and with it the tick list: nothing is left to remove.
    if (!QEN::gAPI)
        return;
    if (QEN::StrongPtr<Root::APINode> node = TickNode())
        Root::SystemInfo::Func_UnregisterTick(node, this);
}

void Renderer::Serialize(QEN::Serial* serial)
{
    serial->SetThis(this);
    QEN::Abstract::Serialize(serial);
}

void Renderer::Overwrite(QEN::StrongPtr<QEN::Abstract> other)
{
    const auto* source = dynamic_cast<const Renderer*>(QEN::CheckPointer(other));
    if (source && source != this)
        QEN::Abstract::operator=(*source);
}

} // namespace GUI
