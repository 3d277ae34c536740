// Applying a stylesheet: matching by type, name and tag, rule order, style-flagged members only, colours and fonts
// set field by field, and applications deferred until the stylesheet is ready.
#include "API/Root/project/Project.h"
#include "API/Root/resources/Instance.h"
#include "API/Root/system/SystemInfo.h"
#include "Base/LogCapture.h"
#include "Base/Serial.h"
#include "StylesheetFixture.h"

#include <functional>
#include <vector>

namespace {

using namespace QENTest;
using Root::Variant;

// A styled object: every kind of member a stylesheet sets.
class Widget : public QEN::Abstract {
    QEN_OBJECT(Widget)
public:
    double Width = 0.0;
    // Registered without the style flag in SetUp, so a rule that names it has to leave it at 0.
    double Secret = 0.0;
    String Name;
    // Differs from the default that Serialize passes, so a colour that was never set can be told
    // from one that was reset.
    Root::Color Tint = Root::Color::_New2(1, 2, 3, 4);
    Root::FontParameters Font;
    int32_t Mode = 0;
    // Counts the calls of Serialize, which shows how often an application went through the object,
    // be it to read or to set a member.
    int32_t Walks = 0;

    void Serialize(QEN::Serial* serial) override
    {
        ++Walks;
        // The names given here have to match the property nodes that SetUp adds, since a rule
        // addresses a member by that name.
        serial->Serialize("Width", &Width, 0.0);
        serial->Serialize("Secret", &Secret, 0.0);
        serial->Serialize("Name", &Name, String());
        static const Root::Color tintDefault;
        serial->SerializeMember("Tint", &Tint, &tintDefault);
        static const Root::FontParameters fontDefault;
        serial->SerializeMember("Font", &Font, &fontDefault);
        // The value is the place in this list: "Narrow" is 0 and "Wide" is 1.
        serial->Serialize("Mode", QEN::StringArray { "Narrow", "Wide" }, &Mode, 0);
    }

protected:
    Widget() = default;
};

// A named object of an object tree.
class Item : public Root::Instance {
    QEN_OBJECT(Item)
public:
    double Width = 0.0;
    // Name and Tags of the instance are not passed to the serial, so a match by either has to read
    // them from the instance itself.
    void Serialize(QEN::Serial* serial) override { serial->Serialize("Width", &Width, 0.0); }

protected:
    Item() = default;
};

// One deferred application: Tick asks the condition, and once it holds, runs the action a single
// time and drops the entry.
struct Wait {
    std::function<bool()> condition;
    std::function<void()> action;
};
// The hook set in SetUp captures nothing and reaches the queue of the running test through this
// pointer. It is null between tests.
std::vector<Wait>* g_waits = nullptr;

// Puts its own list in place of the stylesheet's wait queue, so a deferred application runs when a
// test calls Tick and at no other time.
class StylesheetApply : public StylesheetFixture {
protected:
    void SetUp() override
    {
        StylesheetFixture::SetUp();
        g_waits = &waits;
        Root::Stylesheet::sWaitQueue
            = [](const char*, int32_t, std::function<bool()> condition, std::function<void()> action) {
                  g_waits->push_back({ std::move(condition), std::move(action) });
              };
        const uint32_t style = Flag(Root::Enum_APINodeFlags::E_style);
        // Placed below the control node, which is why rules for GUI.Control match a Widget and
        // rules for GUI.Button do not.
        widgetClass = Add(gui, "Widget", Enum_APINodeType::E_class, 0, control);
        Widget::sType = widgetClass;
        Member("Width", style, doubleType);
        Member("Secret", 0, doubleType);
        Member("Name", style, stringType);
        Member("Tint", style, Node("Root.Color"));
        Member("Font", style, Node("Root.FontParameters"));
        Member("Mode", style, Add(root, "WidgetMode", Enum_APINodeType::E_enum));
        // In the node tree Item derives from Widget, although the C++ classes are unrelated. Rules
        // for GUI.Widget therefore match an Item, and its Width is found as a style member of the
        // parent node.
        itemClass = Add(gui, "Item", Enum_APINodeType::E_class, 0, widgetClass);
        Item::sType = itemClass;
    }

    void TearDown() override
    {
        // The hook goes before the pointer, because the lambda dereferences g_waits without a
        // check.
        Root::Stylesheet::sWaitQueue = nullptr;
        g_waits = nullptr;
        Widget::sType.reset();
        Item::sType.reset();
        StylesheetFixture::TearDown();
    }

    void Member(const char* name, uint32_t flags, const StrongPtr<APINode>& type)
    {
        // Adds to widgetClass, so that node has to exist before the first call.
        Add(widgetClass, name, Enum_APINodeType::E_property, flags, type);
    }

    // A loaded stylesheet of that text.
    static StrongPtr<Root::Stylesheet> Sheet(const String& css)
    {
        StrongPtr<Root::Stylesheet> stylesheet = Root::Stylesheet::Func__New();
        StrongPtr<Root::RFStylesheet> format = Root::RFStylesheet::Func__New();
        format->ImportText(css);
        stylesheet->AddFormat(format);
        return stylesheet;
    }

    void Tick()
    {
        // Due entries are taken out of the list before any action runs. An action may queue a new
        // wait, which would invalidate the iterator of the loop above; such a wait is first asked
        // at the next Tick.
        std::vector<Wait> due;
        for (auto it = waits.begin(); it != waits.end();) {
            if (it->condition()) {
                due.push_back(*it);
                it = waits.erase(it);
            } else {
                ++it;
            }
        }
        for (Wait& wait : due)
            wait.action();
    }

    std::vector<Wait> waits;
    StrongPtr<APINode> widgetClass, itemClass;
};

TEST_F(StylesheetApply, LaterRulesWinAndOnlyStyleMembersChange)
{
    StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
    Sheet("GUI.Widget { Width: 10; Secret: 5; Unknown: 1 } GUI.Control { Width: 20 } GUI.Button { Width: 30 }")
        ->Func_Apply(widget);
    // Both of the first two rules match and the later one wins with 20, although it names the more
    // general type. The Button rule does not match, so 30 is never set.
    EXPECT_EQ(widget->Width, 20.0);
    EXPECT_EQ(widget->Secret, 0.0);
    EXPECT_TRUE(waits.empty());
}

TEST_F(StylesheetApply, SetsMatchByAndRulesByOr)
{
    struct Case {
        const char* css;
        // 0 stands for no match, as it is the starting width. In "GUI.Button, #Main" the second
        // set is enough and gives 2, while "GUI.Widget#Other" fails on the name although the type
        // fits.
        double width;
    } cases[] = {
        { "GUI.Widget#Main { Width: 1 }", 1 },
        { "GUI.Widget#Other { Width: 1 }", 0 },
        { "GUI.Button, #Main { Width: 2 }", 2 },
        { "#Other, GUI.Label { Width: 2 }", 0 },
        { ":variables { Width: 3 }", 3 },
        { "[x] { Width: 4 }", 4 },
        { "GUI.Widget.Nothing { Width: 5 }", 0 },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.css);
        // A new widget for each case, so that no width is carried over from the case before.
        StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
        widget->Name = "Main";
        Sheet(item.css)->Func_Apply(widget);
        EXPECT_EQ(widget->Width, item.width);
    }
}

TEST_F(StylesheetApply, ARuleMatchingTwiceAppliesOnce)
{
    StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
    widget->Name = "Main";
    // The type set matches first: one walk sets the width, and the name set is never read.
    Sheet("GUI.Widget, #Main { Width: 7 }")->Func_Apply(widget);
    EXPECT_EQ(widget->Width, 7.0);
    EXPECT_EQ(widget->Walks, 1);
    // Every selector of a set is tested, even after one has failed: the name is read although the type fails.
    widget->Walks = 0;
    Sheet("GUI.Label#Main { Width: 1 }")->Func_Apply(widget);
    EXPECT_EQ(widget->Walks, 1);
    EXPECT_EQ(widget->Width, 7.0);
}

TEST_F(StylesheetApply, InstancesMatchByTheirNameAndTagsNeverMatchOtherObjects)
{
    StrongPtr<Item> item = QEN::NewPtr<Item>();
    item->Name = "Hero";
    Sheet("GUI.Widget#Hero { Width: 1 } #Villain { Width: 2 }")->Func_Apply(item);
    // The type and the name both match for the first rule. #Villain does not, or the later rule
    // would have left 2.
    EXPECT_EQ(item->Width, 1.0);

    StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
    StrongPtr<Root::Stylesheet> tagged = Sheet("GUI.Widget { Width: 3 }");
    auto format = tagged->FindFormatAs<Root::RFStylesheet>();
    Root::ResourceStylesheetRuleSelector tag;
    tag.Mode = enum_int(Root::ResourceStylesheetRuleSelector::Enum_SelectorMode::E_Tag);
    tag.Text = "Boss";
    // Joins the set that already holds the type selector, so type and tag must both match from
    // here on.
    format->Rules[0].SelectorSets[0].Selectors.push_back(tag);
    tagged->Func_Apply(widget);
    tagged->Func_Apply(item);
    // The widget has the right type but no tags. The item has no tags yet either and keeps the 1
    // from the earlier stylesheet.
    EXPECT_EQ(widget->Width, 0.0);
    EXPECT_EQ(item->Width, 1.0);
    item->Tags = { "Minion", "Boss" };
    tagged->Func_Apply(item);
    // One matching tag is enough, wherever it stands in the list: "Boss" comes second.
    EXPECT_EQ(item->Width, 3.0);
}

TEST_F(StylesheetApply, ColoursAreSetByteByByteFromNumbersOnly)
{
    StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
    StrongPtr<Root::Stylesheet> sheet = Sheet("GUI.Widget { Tint: #40ff8000 }");
    sheet->Func_Apply(widget);
    // The digits are read as alpha, red, green, blue: 40 is 64, ff is 255, 80 is 128 and 00 is 0.
    // _New2 takes the alpha last.
    EXPECT_EQ(widget->Tint, Root::Color::_New2(255, 128, 0, 64));

    StrongPtr<Widget> named = QEN::NewPtr<Widget>();
    Sheet("GUI.Widget { Tint: red }")->Func_Apply(named);
    // The name "red" arrives as no number, so the starting colour stays.
    EXPECT_EQ(named->Tint, Root::Color::_New2(1, 2, 3, 4));

    // A longer path is read as a colour on its first name.
    auto format = sheet->FindFormatAs<Root::RFStylesheet>();
    format->Rules[0].Declarations[0].Property = { "Tint", "Red" };
    // The cast keeps the bits, though the number becomes negative: FF is the alpha 255, and the
    // other bytes are 1, 2 and 3.
    format->Rules[0].Declarations[0].Value = Variant(int32_t(0xFF010203));
    sheet->Func_Apply(widget);
    EXPECT_EQ(widget->Tint, Root::Color::_New2(1, 2, 3, 255));
}

TEST_F(StylesheetApply, FontsSetTheParametersFieldByField)
{
    StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
    Sheet("GUI.Widget { Font: font(Mono, 9, bold) }")->Func_Apply(widget);
    // The family name comes out in lower case, the size is 9 and bold sets the first of the two
    // flags.
    EXPECT_EQ(widget->Font, Root::FontParameters::_New2("mono", 9, 0.0f, true, false));
    StrongPtr<Widget> plain = QEN::NewPtr<Widget>();
    Sheet("GUI.Widget { Font: 12 }")->Func_Apply(plain);
    // A bare number is no font value, so the parameters keep their defaults.
    EXPECT_EQ(plain->Font, Root::FontParameters());
}

TEST_F(StylesheetApply, EnumsAreSetByConstantName)
{
    StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
    Sheet("GUI.Widget { Mode: Wide; Name: \"Set\" }")->Func_Apply(widget);
    // The WidgetMode node is added without constants, so "Wide" is found in the list that
    // Serialize passes, at place 1.
    EXPECT_EQ(widget->Mode, 1);
    EXPECT_EQ(widget->Name, "Set");
}

TEST_F(StylesheetApply, AnEmptyPropertyPathIsReportedAndSkipped)
{
    StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
    StrongPtr<Root::Stylesheet> sheet = Sheet("GUI.Widget { Width: 1 }");
    sheet->FindFormatAs<Root::RFStylesheet>()->Rules[0].Declarations[0].Property.clear();
    QEN::LogCapture log;
    sheet->Func_Apply(widget);
    EXPECT_EQ(widget->Width, 0.0);
    // The error is logged and the call returns normally, with the width untouched.
    EXPECT_TRUE(log.Contains(Root::Enum_LogLevel::E_Error, "Invalid 'String' array index: 0, size: 0")) << log.Text();
}

TEST_F(StylesheetApply, WithoutFormatsNothingIsApplied)
{
    StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
    Root::Stylesheet::Func__New()->Func_Apply(widget);
    EXPECT_TRUE(waits.empty());
}

class StylesheetApplyLater : public StylesheetApply {
protected:
    StrongPtr<Root::Stylesheet> PendingSheet(const String& css)
    {
        StrongPtr<Root::Stylesheet> sheet = Sheet(css);
        // The rules are already parsed at this point, so the status alone holds the application
        // back.
        sheet->FindFormatAs<Root::RFStylesheet>()->Status = Root::Enum_ResourceFormatStatus::E_Pending;
        return sheet;
    }
    // Changes the status and nothing else. A waiting application still needs a Tick to run.
    static void Finish(const StrongPtr<Root::Stylesheet>& sheet)
    {
        sheet->FindFormatAs<Root::RFStylesheet>()->Status = Root::Enum_ResourceFormatStatus::E_Success;
    }
};

TEST_F(StylesheetApplyLater, AppliesOnceTheStylesheetIsFinished)
{
    StrongPtr<Root::Stylesheet> sheet = PendingSheet("GUI.Widget { Width: 8 }");
    StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
    sheet->Func_Apply(widget);
    EXPECT_EQ(widget->Width, 0.0);
    ASSERT_EQ(waits.size(), 1u);
    Tick();
    // The stylesheet is still pending at this first Tick, so the wait stays in the queue.
    EXPECT_EQ(widget->Width, 0.0);
    Finish(sheet);
    Tick();
    EXPECT_EQ(widget->Width, 8.0);
    EXPECT_TRUE(waits.empty());
}

TEST_F(StylesheetApplyLater, NeitherKeepsTheTargetAliveNorTouchesItAfterwards)
{
    StrongPtr<Root::Stylesheet> sheet = PendingSheet("GUI.Widget { Width: 8 }");
    StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
    QEN::WeakPtr<Widget> watch = widget;
    sheet->Func_Apply(widget);
    widget = nullptr;
    // The wait is still queued here, so this shows that it holds no owning handle to the widget.
    EXPECT_FALSE(watch.lock());
    Finish(sheet);
    QEN::LogCapture log;
    Tick();
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST_F(StylesheetApplyLater, AStylesheetGoneWhileWaitingEndsTheWait)
{
    StrongPtr<Root::Stylesheet> sheet = PendingSheet("GUI.Widget { Width: 8 }");
    StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
    sheet->Func_Apply(widget);
    // Drops the last owning handle. The wait has to end by itself, or it would stay in the queue
    // for good.
    sheet = nullptr;
    Tick();
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(widget->Width, 0.0);
}

class StylesheetApplyPlaceholder : public StylesheetApplyLater {
protected:
    void SetUp() override
    {
        // The base class sets up the node tree and the wait queue first. The placeholder then
        // shares its name with the later real stylesheet and points to the project that will hold
        // it.
        StylesheetApplyLater::SetUp();
        project = Root::Project::Func__New();
        placeholder = PendingSheet("GUI.Widget { Width: 1 }");
        placeholder->Name = "Theme";
        placeholder->UnresolvedDomain = project;
        Root::SystemInfo::UnresolvedResources.Set("Theme", placeholder);
    }
    void TearDown() override
    {
        // The table is static, so an entry left in it would reach the next test.
        Root::SystemInfo::UnresolvedResources.Clear();
        StylesheetApplyLater::TearDown();
    }
    // The real stylesheet is found by the same name, "Theme", in the project's resources. It
    // starts out pending, so the caller decides when to finish it.
    StrongPtr<Root::Stylesheet> AddReal(const String& css)
    {
        StrongPtr<Root::Stylesheet> real = PendingSheet(css);
        real->Name = "Theme";
        project->Resources.push_back(real);
        return real;
    }

    StrongPtr<Root::Project> project;
    StrongPtr<Root::Stylesheet> placeholder;
};

TEST_F(StylesheetApplyPlaceholder, AppliesTheStylesheetThatReplacedThePlaceholder)
{
    StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
    placeholder->Func_Apply(widget);
    ASSERT_EQ(waits.size(), 1u);
    Finish(AddReal("GUI.Widget { Width: 9 }"));
    Tick();
    // The width is 9 and not the placeholder's own 1. The real stylesheet was finished before the
    // Tick, so one Tick is enough.
    EXPECT_EQ(widget->Width, 9.0);
}

TEST_F(StylesheetApplyPlaceholder, APlaceholderDestroyedBeforeTheApplicationIsNeverRead)
{
    StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
    placeholder->Func_Apply(widget);
    StrongPtr<Root::Stylesheet> real = AddReal("GUI.Widget { Width: 9 }");
    // The wait now follows the real stylesheet; the placeholder goes away before it is finished.
    Tick();
    // The first wait has run and queued another one, so the count is 1 again.
    ASSERT_EQ(waits.size(), 1u);
    Root::SystemInfo::UnresolvedResources.Clear();
    QEN::WeakPtr<Root::Stylesheet> gone = placeholder;
    // The table's handle and this one both have to go before the placeholder is destroyed, which
    // the weak handle confirms.
    placeholder = nullptr;
    ASSERT_FALSE(gone.lock());
    Finish(real);
    QEN::LogCapture log;
    Tick();
    EXPECT_TRUE(waits.empty());
    // With the placeholder gone the application is dropped without a message, even though the real
    // stylesheet is finished.
    EXPECT_EQ(widget->Width, 0.0);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

// A placeholder made while a project file is read has no formats of its own; it applies the stylesheet it stands
// for, and nothing while it stands for none.
TEST_F(StylesheetApplyPlaceholder, APlaceholderWithoutFormatsAppliesTheStylesheetItStandsFor)
{
    placeholder->Formats.clear();
    StrongPtr<Widget> widget = QEN::NewPtr<Widget>();
    placeholder->Func_Apply(widget);
    // No formats and no real stylesheet yet: the call ends at once and leaves no wait behind.
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(widget->Width, 0.0);
    Finish(AddReal("GUI.Widget { Width: 6 }"));
    placeholder->Func_Apply(widget);
    // The real stylesheet is already finished, so its rules apply within the call and no Tick is
    // needed.
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(widget->Width, 6.0);
}

} // namespace
