// GUI::Canvas: the drawing control. Its Draw event gets the canvas's render context: the module's own, bound to the
// painter of each paint, or the OpenGL module's, which the active renderer draws once per frame.
#pragma once

#include "API/GUI/Control.h"
#include "API/GUI/RenderContext.h"
#include "Base/Array.h"
#include "GUI/GUIEnums.gen.h"
#include "Toolkit/EventHandler.h"

#include <cstdint>
#include <memory>

namespace QEN {
class KeptScriptContext;
} // namespace QEN

namespace GUI {

class Canvas : public Control, public CanvasEnums {
    QEN_OBJECT(Canvas)

public:
    static QEN::StrongPtr<Canvas> Func__New();
    static QEN::StrongPtr<QEN::Abstract> NewAbstract() { return Func__New(); }

    // The trace line of a raised Draw or EditorDraw, when events are logged.
    void LogDrawEvent(const Root::APINode& node) const;
    // A Draw script run for this canvas with the locals "RenderContext" and "Area".
    void RunDrawScript(const QEN::StrongPtr<Root::Script>& script, const QEN::StrongPtr<Root::APINode>& node,
        const QEN::StrongPtr<GUI::RenderContext>& context, const Root::Rect& area);
    ~Canvas() override;

    void Func_Create() override;
    void Func_Destroy() override;

    void Serialize(QEN::Serial* serial) override;
    QEN::StrongPtr<QEN::Abstract> AbstractClone() const override;
    void Overwrite(QEN::StrongPtr<QEN::Abstract> other) override;
    void CopyEvents() override;
    bool operator==(const Canvas& other) const;

    void Set_FramerateCalculateBufferTime(const QEN::Array<float>& values) { FramerateCalculateBufferTime = values; }

    // The contract with the renderer that draws OpenGL canvases: pacing, clearing and virtual reality.
    float FramerateMaximum = 120.0f;
    float FramerateMaximumInactive = 6.0f;
    Enum_CanvasClearing Clearing = Enum_CanvasClearing::E_ColorDepth;
    bool VREnabled = false;
    bool VRActive = false;
    bool VREmulated = false;
    float DrawInterval = 0.0f;
    float FramerateCurrent = 0.0f;
    float FramerateCalculateTime = 0.0f;
    int32_t FramerateCalculateFrames = 0;
    QEN::Array<float> FramerateCalculateBufferTime;
    QEN::Array<int32_t> FramerateCalculateBufferFrames;
    Enum_CanvasRenderer Renderer = Enum_CanvasRenderer::E_System;
    QEN::StrongPtr<Root::Script> evt_Draw;
    QEN::StrongPtr<Root::Script> evt_EditorDraw;

protected:
    Canvas();
    Canvas(const Canvas& other);
    Canvas& operator=(const Canvas& other);

private:
    // The render context Create makes when the canvas has none.
    QEN::StrongPtr<GUI::RenderContext> MakeRenderContext() const;

    // The context of the Draw runs, kept between them; never copied.
    std::unique_ptr<QEN::KeptScriptContext> m_drawContext;
};

// The one paint handler of every canvas; it keeps no state.
class CanvasEventHandler : public Toolkit::gui_event_handler {
public:
    void on_paint(Toolkit::gui_paint_event& record, void* userData) override;

    // Native handlers of Draw and EditorDraw.
    using DrawFunction = void (*)(QEN::StrongPtr<Root::Instance> owner, QEN::StrongPtr<Canvas> canvas,
        QEN::StrongPtr<RenderContext> context, Root::Rect* area);
};

} // namespace GUI

QEN_READABLE_TYPE_NAME(GUI::Canvas, "class GUI::Canvas")
