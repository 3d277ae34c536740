// Stylesheet readiness over a resource class that takes the operations as its own: placeholders looked up again in
// the project by URI, formats converted, and applications run at once or from the queued wait callback once the
// stylesheet has finished loading.
#include "API/Root/stylesheet/StylesheetReadiness.h"
#include "API/Root/project/Project.h"
#include "API/Root/resources/Resource.h"
#include "API/Root/system/SystemInfo.h"
#include "API/Root/tree/APINode.h"
#include "Base/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using QEN::StrongPtr;
using QEN::WeakPtr;
using Root::Enum_ResourceFormatStatus;

class SheetFormat : public Root::ResourceFormat {
    QEN_OBJECT(SheetFormat)
public:
    bool Func_CanImport(const TypeHandle&) override { return false; }
    bool Func_CanExport(const TypeHandle&) override { return false; }
    int32_t Func_Import(const FormatHandle&) override { return 0; }
    int32_t Func_Export(const FormatHandle&) override { return 0; }

protected:
    SheetFormat() = default;
    SheetFormat(const SheetFormat&) = default;
};

// The wait callbacks the engine would hold, run one frame at a time.
struct WaitQueue {
    struct Wait {
        String file;
        int32_t line;
        std::function<bool()> condition;
        std::function<void()> action;
    };
    std::vector<Wait> waits;

    // Every wait whose condition holds runs its action once and leaves.
    void Tick()
    {
        for (size_t i = 0; i < waits.size();) {
            if (waits[i].condition()) {
                std::function<void()> action = waits[i].action;
                waits.erase(waits.begin() + static_cast<std::ptrdiff_t>(i));
                action();
            } else {
                ++i;
            }
        }
    }
};
WaitQueue* g_queue = nullptr;

class Sheet : public Root::Resource, public Root::StylesheetReadiness<Sheet> {
    QEN_OBJECT(Sheet)
public:
    static void AddWaitCallback(
        const char* file, int32_t line, std::function<bool()> condition, std::function<void()> action)
    {
        g_queue->waits.push_back({ file, line, std::move(condition), std::move(action) });
    }

protected:
    Sheet() = default;
    Sheet(const Sheet&) = default;
};

class StylesheetReadiness : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_queue = &queue;
        formatNode = QEN::NewPtr<Root::APINode>();
        SheetFormat::sType = formatNode;
        formatType = formatNode;
        project = Root::Project::Func__New();
    }
    void TearDown() override
    {
        Root::SystemInfo::UnresolvedResources.Clear();
        SheetFormat::sType.reset();
        g_queue = nullptr;
    }

    static StrongPtr<Sheet> MakeSheet(const String& name, Enum_ResourceFormatStatus status)
    {
        StrongPtr<Sheet> sheet = QEN::NewPtr<Sheet>();
        sheet->Name = name;
        StrongPtr<SheetFormat> format = QEN::NewPtr<SheetFormat>();
        format->Status = status;
        sheet->AddFormat(format);
        return sheet;
    }

    // A placeholder for a stylesheet the project does not hold yet, kept where the look-up keeps placeholders.
    StrongPtr<Sheet> MakePlaceholder(const String& name)
    {
        StrongPtr<Sheet> placeholder = MakeSheet(name, Enum_ResourceFormatStatus::E_Pending);
        placeholder->UnresolvedDomain = project;
        Root::SystemInfo::UnresolvedResources.Set(name, placeholder);
        return placeholder;
    }

    WaitQueue queue;
    StrongPtr<Root::APINode> formatNode;
    WeakPtr<Root::APINode> formatType;
    StrongPtr<Root::Project> project;
    int32_t applied = 0;
    std::function<void()> apply = [this] { ++applied; };
};

TEST_F(StylesheetReadiness, ALoadedStylesheetIsAppliedBeforeWhenReadyReturns)
{
    StrongPtr<Sheet> sheet = MakeSheet("Style", Enum_ResourceFormatStatus::E_Success);
    WeakPtr<Sheet> reference = sheet;
    EXPECT_TRUE(Sheet::WhenReady(__FILE__, __LINE__, formatType, reference, true, apply));
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(queue.waits.empty());
}

TEST_F(StylesheetReadiness, APlaceholderIsReboundAndAppliedWhenTheRealStylesheetHasLoaded)
{
    StrongPtr<Sheet> placeholder = MakePlaceholder("Style");
    WeakPtr<Sheet> reference = placeholder;
    ASSERT_TRUE(Sheet::WhenReady("Style.lua", 12, formatType, reference, true, apply));
    EXPECT_EQ(reference.lock(), placeholder);
    ASSERT_EQ(queue.waits.size(), 1u);
    EXPECT_EQ(queue.waits[0].file, "Style.lua");
    EXPECT_EQ(queue.waits[0].line, 12);

    queue.Tick();
    EXPECT_EQ(applied, 0);
    StrongPtr<Sheet> real = MakeSheet("Style", Enum_ResourceFormatStatus::E_Pending);
    project->Resources.push_back(real);
    queue.Tick();
    EXPECT_EQ(applied, 0);
    ASSERT_EQ(queue.waits.size(), 1u);
    real->Formats[0]->Status = Enum_ResourceFormatStatus::E_Success;
    queue.Tick();
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(queue.waits.empty());
}

TEST_F(StylesheetReadiness, NothingIsAppliedWithoutAStylesheetOrItsFormat)
{
    WeakPtr<Sheet> empty;
    EXPECT_FALSE(Sheet::WhenReady(__FILE__, __LINE__, formatType, empty, true, apply));
    StrongPtr<Sheet> gone = MakeSheet("Gone", Enum_ResourceFormatStatus::E_Success);
    WeakPtr<Sheet> expired = gone;
    gone.reset();
    EXPECT_FALSE(Sheet::WhenReady(__FILE__, __LINE__, formatType, expired, true, apply));
    // The conversion that finds no format reports it; nothing is applied either way.
    QEN::LogCapture log;
    StrongPtr<Sheet> noFormats = MakeSheet("Plain", Enum_ResourceFormatStatus::E_Success);
    noFormats->Formats.clear();
    WeakPtr<Sheet> reference = noFormats;
    EXPECT_FALSE(Sheet::WhenReady(__FILE__, __LINE__, formatType, reference, false, apply));
    // Finished, but its only format is of another type.
    StrongPtr<Sheet> otherFormat = MakeSheet("Other", Enum_ResourceFormatStatus::E_Success);
    StrongPtr<Root::APINode> otherNode = QEN::NewPtr<Root::APINode>();
    WeakPtr<Root::APINode> otherType = otherNode;
    reference = otherFormat;
    EXPECT_FALSE(Sheet::WhenReady(__FILE__, __LINE__, otherType, reference, false, apply));
    EXPECT_EQ(log.Count(), 2u) << log.Text();
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Invalid format provided.")) << log.Text();
    EXPECT_EQ(applied, 0);
    EXPECT_TRUE(queue.waits.empty());
}

TEST_F(StylesheetReadiness, ResolveAndConvertGivesNullWhileStillUnresolved)
{
    StrongPtr<Sheet> placeholder = MakePlaceholder("Style");
    placeholder->Formats[0]->Status = Enum_ResourceFormatStatus::E_Success;
    WeakPtr<Sheet> reference = placeholder;
    EXPECT_EQ(Sheet::ResolveAndConvert(formatType, reference, true), nullptr);
    EXPECT_EQ(reference.lock(), placeholder);
    Sheet::ResolveReference(reference);
    EXPECT_EQ(reference.lock(), placeholder);

    StrongPtr<Sheet> real = MakeSheet("Style", Enum_ResourceFormatStatus::E_Success);
    project->Resources.push_back(real);
    StrongPtr<Root::ResourceFormat> format = Sheet::ResolveAndConvert(formatType, reference, true);
    EXPECT_EQ(reference.lock(), real);
    EXPECT_EQ(format, real->Formats[0]);
}

TEST_F(StylesheetReadiness, ResolveReferenceRebindsToTheProjectsStylesheet)
{
    StrongPtr<Sheet> placeholder = MakePlaceholder("Style");
    StrongPtr<Sheet> real = MakeSheet("Style", Enum_ResourceFormatStatus::E_Success);
    project->Resources.push_back(real);
    WeakPtr<Sheet> reference = placeholder;
    Sheet::ResolveReference(reference);
    EXPECT_EQ(reference.lock(), real);
    // A resolved reference stays, whatever the project holds.
    project->Resources.clear();
    Sheet::ResolveReference(reference);
    EXPECT_EQ(reference.lock(), real);
}

TEST_F(StylesheetReadiness, AStylesheetDestroyedWhileWaitingEndsTheWaitWithoutApplying)
{
    StrongPtr<Sheet> sheet = MakeSheet("Style", Enum_ResourceFormatStatus::E_Pending);
    WeakPtr<Sheet> reference = sheet;
    ASSERT_TRUE(Sheet::WhenReady(__FILE__, __LINE__, formatType, reference, true, apply));
    ASSERT_EQ(queue.waits.size(), 1u);
    EXPECT_EQ(sheet.UseCount(), 1);
    sheet.reset();
    queue.Tick();
    EXPECT_TRUE(queue.waits.empty());
    EXPECT_EQ(applied, 0);
}

} // namespace
