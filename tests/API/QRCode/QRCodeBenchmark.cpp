// Not a test: QRCode.GenerateQRCode of a 100-character URL at 1000 x 1000 from Lua beside the same grid painted
// straight into a pixel buffer. Run it by hand from a release build; the aim is at most twice the plain painting.
#include "API/GUI/GUIModule.h"
#include "API/QRCode/QRCodeModule.h"
#include "API/QRCode/QRSymbol.h"
#include "API/Root/RootModule.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/Abstract.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"
#include "Engine/Lua/LuaScripter.h"
#include "TestPaths.h"

#include <benchmark/benchmark.h>

#include <lauxlib.h>
#include <lua.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// The Lua chunk in GenerateFromLua spells the same size out as 1000, 1000; both must change
// together or the two timings stop being comparable.
constexpr int kSide = 1000;

// The path is joined to the source folder, so the working directory does not matter. A file that
// cannot be opened gives an empty string rather than an error.
String ReadSource(const char* relative)
{
    std::ifstream file(String(QENTest::SourceFolder()) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

String Url()
{
    // These 43 characters are filled up to 100 with letters picked by the current length: the
    // first is 'a' + 43 % 26, an 'r'. No quote can appear, so the text fits inside a single-quoted
    // Lua string.
    String url = "https://example.org/enrol?user=alice&token=";
    while (url.size() < 100)
        url += char('a' + url.size() % 26);
    return url;
}

std::unique_ptr<QEN::Engine> engine;

lua_State* State()
{
    // Only the first call builds the API tree and the engine; Root.xml is read and resolved before
    // the GUI and QRCode texts are added to the tree.
    if (!engine) {
        Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
        QEN::gAPI = std::make_unique<QEN::ApiBuilder>();
        QEN::gAPI->ReadPluginText(ReadSource("API/Root/Root.xml"));
        QEN::gAPI->ResolveIntrinsics();
        QEN::gAPI->ReadPluginText(ReadSource("API/GUI/GUI.xml"));
        QEN::gAPI->ReadPluginText(ReadSource("API/QRCode/QRCode.xml"));
        QEN::gAPI->SpawnNode(QEN::gAPI->GetRoot());
        QEN::Abstract::sType = QEN::gAPI->mAbstract;
        Root::RegisterTypes();
        Root::RegisterMembers();
        GUI::RegisterTypes();
        GUI::RegisterMembers();
        QRCode::RegisterTypes();
        QRCode::RegisterMembers();
        engine = std::make_unique<QEN::Engine>();
        QEN::gEngine = engine.get();
        engine->RegisterType(QEN::gAPI->GetRoot());
    }
    return static_cast<QEN::LuaScripter&>(engine->GetScripter(3)).GetState();
}

void GenerateFromLua(benchmark::State& run)
{
    // Fetched ahead of the timed loop, so building the engine is not measured.
    lua_State* state = State();
    const String chunk = "return QRCode.GenerateQRCode('" + Url() + "', 1000, 1000)";
    for (auto _ : run) {
        // Loading is timed along with the call. Whichever of the two fails leaves its message on
        // top of the stack, where the next step reads it.
        if (luaL_loadbuffer(state, chunk.data(), chunk.size(), "=benchmark") != LUA_OK
            || lua_pcall(state, 0, 1, 0) != LUA_OK) {
            run.SkipWithError(lua_tostring(state, -1));
            break;
        }
        // Takes the returned image off, so the stack stays level however many iterations run.
        lua_pop(state, 1);
    }
}

void PaintStraight(benchmark::State& run)
{
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 3);
    for (auto _ : run) {
        QRCode::Symbol symbol;
        String error;
        // Encoding is timed here too, since the Lua call also encodes on each iteration.
        QRCode::Symbol::Encode(Url(), symbol, error);
        // One border cell on each side: 21 modules make 23 cells. Pixel 43 then gives 23 * 43 /
        // 1000 - 1 = -1, the border, and pixel 44 gives module 0.
        const int32_t cells = symbol.Size() + 2;
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                const bool dark = symbol.IsDark(cells * x / kSide - 1, cells * y / kSide - 1);
                uint8_t* p = &pixels[(size_t(y) * kSide + size_t(x)) * 3];
                p[0] = p[1] = p[2] = dark ? 0 : 255;
            }
        }
        // Keeps the compiler from dropping pixel writes that nothing else reads.
        benchmark::DoNotOptimize(pixels.data());
    }
}

BENCHMARK(GenerateFromLua)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintStraight)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The global is a plain pointer into the engine, so it is cleared first; the API tree goes
    // last, after the engine and the type that came from it.
    QEN::gEngine = nullptr;
    engine.reset();
    QEN::Abstract::sType.reset();
    QEN::gAPI.reset();
    return 0;
}
