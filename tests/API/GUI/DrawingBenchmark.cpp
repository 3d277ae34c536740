// Not a test: 10,000 filled rectangles per paint, drawn by a Lua Draw handler through the render context, by C++
// through the render context, and by C++ straight through the painter, on a 400 by 300 image surface. Run it by
// hand from a release build; the aim is a Lua call within twice the cost of a direct painter call.
#include "API/GUI/GUIModule.h"
#include "API/GUI/RenderContext.h"
#include "API/Root/RootModule.h"
#include "API/Root/script/Script.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/Abstract.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/ScriptContext.h"
#include "TestPaths.h"
#include "Toolkit/Painter.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

constexpr int kRectangles = 10000;

String ReadSource(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::unique_ptr<QEN::Engine> engine;

void Start()
{
    if (engine)
        return;
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    Root::SystemInfo::Dpi = 96;
    QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
    QEN::gAPI->ReadPluginText(ReadSource("API/Root/Root.xml"));
    QEN::gAPI->ResolveIntrinsics();
    QEN::gAPI->ReadPluginText(ReadSource("API/GUI/GUI.xml"));
    QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
    QEN::Abstract::sType = QEN::gAPI->mAbstract;
    Root::RegisterTypes();
    Root::RegisterMembers();
    GUI::RegisterTypes();
    GUI::RegisterMembers();
    engine = std::make_unique<QEN::Engine>();
    QEN::gEngine = engine.get();
    engine->RegisterType(QEN::gAPI->GetRoot());
}

// One paint: a surface, its painter, and the render context bound to it.
struct Paint {
    Paint()
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300);
        cr = cairo_create(surface);
        event.device_context = cr;
        painter = std::make_unique<Toolkit::gui_painter>(event);
        context->BindPainter(painter.get());
    }
    ~Paint()
    {
        context->BindPainter(nullptr);
        painter.reset();
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    cairo_surface_t* surface;
    cairo_t* cr;
    Toolkit::gui_paint_event event;
    std::unique_ptr<Toolkit::gui_painter> painter;
    QEN::StrongPtr<GUI::RenderContext> context = GUI::RenderContext::Func__New();
};

void PainterDirect(benchmark::State& run)
{
    Start();
    Paint paint;
    const Toolkit::gui_draw_style style { { 255, 0, 0, 255 }, { 255, 0, 0, 255 }, true, 1 };
    for (auto _ : run) {
        for (int i = 0; i < kRectangles; ++i)
            paint.painter->draw_rectangle({ 10 + i % 50, 10, 50, 30 }, style);
    }
    run.SetItemsProcessed(run.iterations() * kRectangles);
}

void RenderContextFromCpp(benchmark::State& run)
{
    Start();
    Paint paint;
    const Root::Color red(255, 0, 0, 255);
    for (auto _ : run) {
        for (int i = 0; i < kRectangles; ++i)
            paint.context->Func_DrawFilledRectangle(Root::Rect(float(10 + i % 50), 10, 50, 30), red);
    }
    run.SetItemsProcessed(run.iterations() * kRectangles);
}

// The handler as a canvas runs it: a script context with "RenderContext" for each paint.
void LuaDrawHandler(benchmark::State& run)
{
    Start();
    Paint paint;
    QEN::StrongPtr<Root::Script> script = Root::Script::Func__New();
    script->Code = "local c = Root.Color(255, 0, 0, 255) local r = Root.Rect(10, 10, 50, 30) "
                   "for i = 1, "
        + std::to_string(kRectangles)
        + " do r.X = 10 + i % 50 "
          "RenderContext:DrawFilledRectangle(r, c) end";
    for (auto _ : run) {
        QEN::ScriptContext context = QEN::ScriptContext::Create(engine.get(), nullptr, nullptr, nullptr, script);
        context.Local("RenderContext") = Root::Variant(QEN::StrongPtr<QEN::Abstract>(paint.context));
        context.mEngine->RunScript(script, context);
    }
    run.SetItemsProcessed(run.iterations() * kRectangles);
}

BENCHMARK(PainterDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderContextFromCpp)->Unit(benchmark::kMillisecond);
BENCHMARK(LuaDrawHandler)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QEN::gEngine = nullptr;
    engine.reset();
    QEN::Abstract::sType.reset();
    QEN::gAPI.reset();
    return 0;
}
