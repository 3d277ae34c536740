// Conversion between formats with fake formats: the cheapest chain, ties, failures, pending steps and the list.
#include "API/Root/resources/RFNull.h"
#include "API/Root/resources/Resource.h"
#include "Base/LogCapture.h"
#include "ResourceFixture.h"

using namespace QENTest;
using Root::Enum_LogLevel;
using Root::Enum_ResourceFormatStatus;
using Root::Resource;

namespace {

// The fake formats take their behaviour from Rules(): which steps are possible, the priority of a
// type and the result of a step. They also record there what was run, so a test sets the rules
// first and then reads steps and calls.
class ResourceConversion : public ResourceFixture {
protected:
    void SetUp() override
    {
        ResourceFixture::SetUp();
        a = FakeType<0>("A");
        b = FakeType<1>("B");
        c = FakeType<2>("C");
        d = FakeType<3>("D");
        resource = Resource::Func__New();
        // Together with the folder this gives the 'Images/Logo' that the messages name.
        resource->Name = "Logo";
        resource->FolderPath = "Images";
    }

    // Appends in the order given, and that order is the prototype index that settles ties. A test
    // that wants another order has to clear the list first.
    void UsePrototypes(std::initializer_list<StrongPtr<APINode>> types)
    {
        for (const StrongPtr<APINode>& type : types)
            Root::ResourceFormat::ResourceFormats.push_back(Prototype(type));
    }
    // Lets "to" read "from". The target comes first here, whereas in Exports the source does, so
    // both calls put the type that does the work first.
    static void Imports(const StrongPtr<APINode>& to, const StrongPtr<APINode>& from)
    {
        Rules().imports.insert({ to.Ptr(), from.Ptr() });
    }
    static void Exports(const StrongPtr<APINode>& from, const StrongPtr<APINode>& to)
    {
        Rules().exports.insert({ from.Ptr(), to.Ptr() });
    }
    // Puts a new format of the type into the resource without any conversion. The status is set
    // directly, so no call is recorded, and the type need not be among the prototypes.
    StrongPtr<Root::ResourceFormat> Hold(
        const StrongPtr<APINode>& type, Enum_ResourceFormatStatus status = Enum_ResourceFormatStatus::E_Success)
    {
        StrongPtr<Root::ResourceFormat> format = Prototype(type);
        format->Status = status;
        resource->AddFormat(format);
        return format;
    }
    // Gives the names in list order, so a test can check the order as well as the content.
    std::vector<String> FormatNames() const
    {
        std::vector<String> names;
        for (const auto& format : resource->Formats)
            names.push_back(Root::NodeOf(format->GetType())->Name);
        return names;
    }

    StrongPtr<APINode> a, b, c, d;
    StrongPtr<Resource> resource;
};

} // namespace

TEST_F(ResourceConversion, TakesTheChainWithTheLowestSummedPriorities)
{
    UsePrototypes({ a, b, c, d });
    // A>B>D costs 1+1 + 1+1 = 4 with B at 1; A>C>D is dearer once C is 10.
    Imports(b, a);
    Imports(d, b);
    Imports(c, a);
    Imports(d, c);
    // Counting both ends of each step, with A and D at 1, the chain through B costs (1+5) + (5+1)
    // = 12 and the one through C (1+2) + (2+1) = 6, so C is taken although B comes first in the
    // prototypes.
    Rules().priority[b.Ptr()] = 5;
    Rules().priority[c.Ptr()] = 2;
    Hold(a);
    QEN::LogCapture log;
    StrongPtr<Root::ResourceFormat> result = resource->Func_ConvertFormat(d);
    ASSERT_TRUE(result);
    EXPECT_EQ(Root::NodeOf(result->GetType()), d);
    EXPECT_EQ(Rules().steps, (std::vector<String> { "A>C", "C>D" }));
    // The format in the middle is kept as well as the wanted one, appended in the order in which
    // the steps ran.
    EXPECT_EQ(FormatNames(), (std::vector<String> { "A", "C", "D" }));
    for (const auto& format : resource->Formats)
        EXPECT_EQ(format->Resource.lock(), resource);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    // The format is kept: asking again converts nothing.
    EXPECT_EQ(resource->Func_ConvertFormat(d), result);
    // Still the two steps of the first call.
    EXPECT_EQ(Rules().steps.size(), 2u);
}

TEST_F(ResourceConversion, EqualCostsGoToTheLowerPrototypeIndex)
{
    // Both chains cost the same, and B and C just swap the indexes 1 and 2 between the rounds. The
    // result must follow the index and not the order in which the rules were added.
    for (bool bFirst : { true, false }) {
        SCOPED_TRACE(bFirst);
        // The prototypes, the recorded steps and the resource's formats would otherwise carry over
        // from the first round; a D still held would be returned with no conversion at all.
        Root::ResourceFormat::ResourceFormats.clear();
        Rules().steps.clear();
        resource->Formats.clear();
        if (bFirst)
            UsePrototypes({ d, b, c, a });
        else
            UsePrototypes({ d, c, b, a });
        Imports(b, a);
        Imports(c, a);
        Exports(b, d);
        Exports(c, d);
        Hold(a);
        ASSERT_TRUE(resource->Func_ConvertFormat(d));
        const String middle = bFirst ? "B" : "C";
        EXPECT_EQ(Rules().steps, (std::vector<String> { "A>" + middle, middle + ">D" }));
    }
}

TEST_F(ResourceConversion, ImportIsPreferredOverExportForOneStep)
{
    UsePrototypes({ a, b });
    Imports(b, a);
    Exports(a, b);
    Hold(a);
    ASSERT_TRUE(resource->Func_ConvertFormat(b));
    // Both rules allow the step from A to B, but it must run only once, with one Initialize for
    // the new format.
    ASSERT_EQ(Rules().steps.size(), 1u);
    EXPECT_EQ(Rules().calls, (std::vector<String> { "Initialize B" }));
}

TEST_F(ResourceConversion, FailedStepDropsTheNewFormatsAndNamesTheFailedType)
{
    UsePrototypes({ a, b, c });
    Imports(b, a);
    Imports(c, b);
    // Only the second step fails, so B has already been produced by then.
    Rules().result[c.Ptr()] = Root::FormatFailed;
    Hold(a);
    QEN::LogCapture log;
    EXPECT_FALSE(resource->Func_ConvertFormat(c));
    EXPECT_EQ(Rules().steps, (std::vector<String> { "A>B", "B>C" }));
    // B is dropped together with C although its own step worked: a failed chain leaves the
    // resource with just the formats it had before.
    EXPECT_EQ(FormatNames(), (std::vector<String> { "A" }));
    // This records the type that failed, not the format object, which is gone.
    EXPECT_EQ(resource->LastFailedFormat.lock(), c);
    // The message names the step that failed, B to C, and not the chain from A to C.
    EXPECT_TRUE(
        log.Contains(Enum_LogLevel::E_Warning, "Failed resource conversion 'Images/Logo' from Test.B to Test.C."))
        << log.Text();
}

TEST_F(ResourceConversion, FailureMessageIsVerboseOutsideClientAndProcess)
{
    const std::pair<Root::Enum_SystemLaunchMode, Enum_LogLevel> cases[] = {
        { Root::Enum_SystemLaunchMode::E_Client, Enum_LogLevel::E_Warning },
        { Root::Enum_SystemLaunchMode::E_Server, Enum_LogLevel::E_Verbose },
        { Root::Enum_SystemLaunchMode::E_Master, Enum_LogLevel::E_Verbose },
        { Root::Enum_SystemLaunchMode::E_Process, Enum_LogLevel::E_Warning },
    };
    UsePrototypes({ a, b });
    Imports(b, a);
    Rules().result[b.Ptr()] = Root::FormatFailed;
    Hold(a);
    // One resource serves all the modes, because a failed B that is new gets dropped. Each call
    // therefore starts again from A; a B left behind as Failed would be returned without an
    // attempt.
    for (const auto& [mode, level] : cases) {
        SCOPED_TRACE(int(mode));
        // The mode is global state and is read when the message is logged, so it has to be set
        // before the conversion.
        Root::SystemInfo::LaunchMode = mode;
        QEN::LogCapture log;
        EXPECT_FALSE(resource->Func_ConvertFormat(b));
        EXPECT_TRUE(log.Contains(level, "Failed resource conversion 'Images/Logo' from Test.A to Test.B."))
            << log.Text();
        EXPECT_FALSE(resource->Func_ConvertFormat(b, false));
    }
}

TEST_F(ResourceConversion, FailedFormatThatExistedStaysAndIsReturnedUnchanged)
{
    UsePrototypes({ a, b });
    Imports(b, a);
    Hold(a);
    // An expired format does not count as present, so the conversion runs again, but into an
    // object the resource already holds.
    StrongPtr<Root::ResourceFormat> old = Hold(b, Enum_ResourceFormatStatus::E_Expired);
    Rules().result[b.Ptr()] = Root::FormatFailed;
    QEN::LogCapture log;
    EXPECT_FALSE(resource->Func_ConvertFormat(b));
    // Formats are dropped after a failure only if the chain added them, so the old B stays and is
    // marked Failed.
    ASSERT_EQ(resource->Formats.size(), 2u);
    EXPECT_EQ(old->Status, Enum_ResourceFormatStatus::E_Failed);
    // A Failed format is answered as it is, with no new attempt.
    EXPECT_EQ(resource->Func_ConvertFormat(b), old);
    // The second call made no step. A pointer that is not null can therefore be a Failed format,
    // and a caller that cares has to look at its status.
    EXPECT_EQ(Rules().steps.size(), 1u);
}

TEST_F(ResourceConversion, NoChainIsReportedByWhatTheResourceHeld)
{
    // There are prototypes but no rules, so no chain can exist whatever the resource holds.
    UsePrototypes({ a, b, c });
    QEN::LogCapture log;
    EXPECT_FALSE(resource->Func_ConvertFormat(c));
    EXPECT_TRUE(resource->Formats.empty());
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, "Could not convert resource 'Images/Logo' to Test.C."));
    // With something held, the message is a different one and lists the formats, marking the
    // expired one with [E].
    Hold(a);
    Hold(b, Enum_ResourceFormatStatus::E_Expired);
    log.Clear();
    EXPECT_FALSE(resource->Func_ConvertFormat(c));
    EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning,
        "Could not indirectly convert resource 'Images/Logo' from {Test.A, [E]Test.B} to Test.C."))
        << log.Text();
    log.Clear();
    // The second argument turns the message off; the result is the same.
    EXPECT_FALSE(resource->Func_ConvertFormat(c, false));
    EXPECT_EQ(log.Count(), 0u);
}

// A chain whose only start is a format still importing waits for it: no Warning, nothing appended, nothing run, and
// the chain runs once the format has finished. A format on no chain, or one that failed, is still no start.
TEST_F(ResourceConversion, AChainFromAFormatStillImportingWaitsWithoutAWarning)
{
    UsePrototypes({ a, b, c, d });
    Imports(b, a);
    Imports(c, b);
    StrongPtr<Root::ResourceFormat> importing = Hold(a, Enum_ResourceFormatStatus::E_Pending);
    QEN::LogCapture log;
    // Asking repeatedly, as a caller that waits would do, must not log or append anything on any
    // of the tries.
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_FALSE(resource->Func_ConvertFormat(c));
    EXPECT_EQ(log.Count(), 0u) << log.Text();
    EXPECT_EQ(FormatNames(), (std::vector<String> { "A" }));
    EXPECT_TRUE(Rules().steps.empty());
    // Finishing makes A a valid start; the chain itself runs only when it is asked for again.
    importing->Func_Finish();
    ASSERT_TRUE(resource->Func_ConvertFormat(c));
    EXPECT_EQ(Rules().steps, (std::vector<String> { "A>B", "B>C" }));

    struct Case {
        const char* what;
        StrongPtr<APINode> held;
        Enum_ResourceFormatStatus status;
        const char* warning;
    };
    // D is on no chain, so waiting for it would be pointless and the Warning comes at once. A is
    // on the chain, but a failed format is no start either. In the list pending shows as [P],
    // while failed has no mark.
    const Case cases[] = {
        { "pending on no chain", d, Enum_ResourceFormatStatus::E_Pending,
            "Could not indirectly convert resource 'Images/Logo' from {[P]Test.D} to Test.C." },
        { "failed", a, Enum_ResourceFormatStatus::E_Failed,
            "Could not indirectly convert resource 'Images/Logo' from {Test.A} to Test.C." },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // The rules A>B and B>C stay in force for these cases; only the held formats and the
        // record are reset.
        resource->Formats.clear();
        Rules().steps.clear();
        Hold(test.held, test.status);
        log.Clear();
        EXPECT_FALSE(resource->Func_ConvertFormat(c));
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Warning, test.warning)) << log.Text();
        EXPECT_TRUE(Rules().steps.empty());
    }

    // Beside a format still importing, a finished one that starts a chain is taken as before.
    resource->Formats.clear();
    // A could start a chain later, but B can start one now, so there is no reason to wait.
    Hold(a, Enum_ResourceFormatStatus::E_Pending);
    Hold(b);
    log.Clear();
    ASSERT_TRUE(resource->Func_ConvertFormat(c));
    EXPECT_EQ(Rules().steps, (std::vector<String> { "B>C" }));
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST_F(ResourceConversion, WantedTypeMustBeAConcreteFormatClass)
{
    UsePrototypes({ a });
    // The base class of the formats, a class that is no format, and no class at all. Each is an
    // Error, unlike a missing chain, which is a Warning.
    for (const StrongPtr<APINode>& type : { formatClass, resourceClass, StrongPtr<APINode>() }) {
        QEN::LogCapture log;
        EXPECT_FALSE(resource->Func_ConvertFormat(type));
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Error, "Invalid format provided.")) << log.Text();
    }
}

TEST_F(ResourceConversion, NullFormatStartsAChainOnlyWhenNothingElseDoes)
{
    UsePrototypes({ a, b, Node("Root.RFNull") });
    Imports(b, Node("Root.RFNull"));
    QEN::LogCapture log;
    // The resource holds nothing, so the null format is the only possible start.
    ASSERT_TRUE(resource->Func_ConvertFormat(b));
    EXPECT_EQ(Rules().steps, (std::vector<String> { "RFNull>B" }));
    // The null format serves as a source but is not added to the resource.
    EXPECT_EQ(FormatNames(), (std::vector<String> { "B" }));
    EXPECT_EQ(log.Count(), 0u) << log.Text();

    // With a real source the null format's 100001 loses.
    Imports(b, a);
    // The B made before has to go, or it would be returned without a new search. The step from A
    // then costs 1+1 = 2 against the 100001 of the null format.
    resource->Formats.clear();
    Rules().steps.clear();
    Hold(a);
    ASSERT_TRUE(resource->Func_ConvertFormat(b));
    EXPECT_EQ(Rules().steps, (std::vector<String> { "A>B" }));
}

TEST_F(ResourceConversion, PendingStepWaitsForFinishThenTheChainGoesOn)
{
    UsePrototypes({ a, b, c });
    Imports(b, a);
    Imports(c, b);
    Rules().result[b.Ptr()] = Root::FormatPending;
    Hold(a);
    // B was started but is not ready, so the chain stops there and no format is returned. B stays
    // in the list, unlike after a failure.
    EXPECT_FALSE(resource->Func_ConvertFormat(c));
    EXPECT_FALSE(resource->Get_Finished());
    // Asking for the pending format itself gives nothing either, so a caller never gets a format
    // that is still importing.
    EXPECT_FALSE(resource->Func_ConvertFormat(b));
    // A search that reaches the pending format does not start it again.
    EXPECT_FALSE(resource->Func_ConvertFormat(c));
    EXPECT_EQ(Rules().steps, (std::vector<String> { "A>B" }));
    // B was appended behind A, so it has index 1.
    StrongPtr<Root::ResourceFormat> pending = resource->Formats[1];
    EXPECT_EQ(pending->Status, Enum_ResourceFormatStatus::E_Pending);
    Rules().result.clear();
    pending->Func_Finish();
    EXPECT_TRUE(resource->Get_Finished());
    // Finishing B does not carry the chain on; a new request does, and it starts from B without
    // repeating A>B.
    ASSERT_TRUE(resource->Func_ConvertFormat(c));
    EXPECT_EQ(Rules().steps, (std::vector<String> { "A>B", "B>C" }));
}

TEST_F(ResourceConversion, FinishFailsOnlyTheFirstOtherPendingFormat)
{
    UsePrototypes({ a, b, c });
    StrongPtr<Root::ResourceFormat> first = Hold(a, Enum_ResourceFormatStatus::E_Pending);
    StrongPtr<Root::ResourceFormat> second = Hold(b, Enum_ResourceFormatStatus::E_Pending);
    StrongPtr<Root::ResourceFormat> third = Hold(c, Enum_ResourceFormatStatus::E_Pending);
    // Finishing one format also fails the next one still pending, but not those after it: the
    // second becomes Failed and the third keeps waiting.
    first->Func_Finish();
    EXPECT_EQ(first->Status, Enum_ResourceFormatStatus::E_Success);
    EXPECT_EQ(second->Status, Enum_ResourceFormatStatus::E_Failed);
    EXPECT_EQ(third->Status, Enum_ResourceFormatStatus::E_Pending);
    // Initialize runs when a pending format finishes, and the one that was failed never gets it.
    EXPECT_EQ(Rules().calls, (std::vector<String> { "Initialize A" }));
    EXPECT_TRUE(Rules().steps.empty());
}

TEST_F(ResourceConversion, DescribesThePathWithExpiredAndPendingMarks)
{
    Hold(a, Enum_ResourceFormatStatus::E_Expired);
    Hold(b);
    Hold(c, Enum_ResourceFormatStatus::E_Pending);
    // The held formats appear in list order: [E] for expired, [P] for pending and no mark for a
    // finished one. The wanted type follows outside the braces.
    EXPECT_EQ(resource->DescribeConversionPath(d), "{[E]Test.A, Test.B, [P]Test.C} to Test.D");
    resource->Formats.clear();
    EXPECT_EQ(resource->DescribeConversionPath(d), "{} to Test.D");
}

TEST_F(ResourceConversion, DebugMessagesOnlyWithTheSwitch)
{
    UsePrototypes({ a, b });
    Imports(b, a);
    Hold(a);
    {
        QEN::LogCapture log;
        resource->Func_ConvertFormat(b);
        EXPECT_EQ(log.Count(), 0u);
    }
    // B is removed while the switch is still off, so the removal is not logged and the next
    // conversion has a step to make.
    resource->Func_RemoveFormat(b);
    Root::gSystemLogOptions.LogResourceConversions = true;
    QEN::LogCapture log;
    // The four calls give six messages: two for the conversion, one for the chain and one for its
    // step, then two for expiring A and B, one for unexpiring A and one for removing B.
    resource->Func_ConvertFormat(b);
    resource->Func_ExpireFormats({});
    resource->Func_UnexpireFormat(a);
    resource->Func_RemoveFormat(b);
    const char* expected[] = {
        "Resource 'Images/Logo' converting from {Test.A} to Test.B.",
        "Resource converting from Test.A to Test.B.",
        "Resource 'Images/Logo' expiring format Test.A.",
        "Resource 'Images/Logo' expiring format Test.B.",
        "Resource 'Images/Logo' unexpiring format Test.A.",
        "Resource 'Images/Logo' removing format Test.B.",
    };
    for (const char* text : expected)
        EXPECT_TRUE(log.Contains(Enum_LogLevel::E_Debug, text)) << text << "\n" << log.Text();
    // The count shows that nothing else was logged.
    EXPECT_EQ(log.Count(), std::size(expected));
}

TEST_F(ResourceConversion, ExpireTerminatesOnceAndKeepsTheNamedTypes)
{
    Hold(a);
    Hold(b);
    Hold(c);
    resource->Func_ExpireFormats({ b });
    // The second call finds A and C expired already and must not terminate them again; B is spared
    // both times because it is named.
    resource->Func_ExpireFormats({ b });
    EXPECT_EQ(Rules().calls, (std::vector<String> { "Terminate A", "Terminate C" }));
    EXPECT_EQ(resource->Formats[1]->Status, Enum_ResourceFormatStatus::E_Success);
    // An expired format stays in the list, but a search by type passes over it.
    EXPECT_FALSE(resource->Func_FindFormat(a));
    resource->Func_UnexpireFormat(a);
    EXPECT_EQ(resource->Func_FindFormat(a), resource->Formats[0]);
    // Unexpiring only changes the status back. It does not call Initialize, so the two Terminate
    // calls are still all that is recorded.
    EXPECT_EQ(Rules().calls.size(), 2u);
}

TEST_F(ResourceConversion, ExpiredFormatIsProducedAgainIntoTheSameObject)
{
    UsePrototypes({ a, b });
    Imports(b, a);
    Hold(a);
    StrongPtr<Root::ResourceFormat> old = Hold(b, Enum_ResourceFormatStatus::E_Expired);
    // The new content goes into the existing object, so pointers to it held elsewhere stay good
    // and no second B is added.
    EXPECT_EQ(resource->Func_ConvertFormat(b), old);
    EXPECT_EQ(old->Status, Enum_ResourceFormatStatus::E_Success);
    EXPECT_EQ(resource->Formats.size(), 2u);
}

TEST_F(ResourceConversion, MuteMovesTheOthersBehindTheKeptOnes)
{
    Hold(a);
    Hold(b);
    Hold(c);
    // The argument lists the formats to keep; A and C move to MutedFormats.
    resource->Func_MuteFormats({ b });
    EXPECT_EQ(FormatNames(), (std::vector<String> { "B" }));
    EXPECT_EQ(resource->MutedFormats.size(), 2u);
    resource->Func_UnmuteFormats();
    // Muted formats are put back at the end, so the original order A, B, C is not restored.
    EXPECT_EQ(FormatNames(), (std::vector<String> { "B", "A", "C" }));
    EXPECT_TRUE(resource->MutedFormats.empty());
}

TEST_F(ResourceConversion, LinkedFormatsMuteOnlyIntoAnEmptyList)
{
    resource->LinkedFormats.push_back(Prototype(a));
    resource->Func_MuteLinkedFormats();
    EXPECT_TRUE(resource->LinkedFormats.empty());
    EXPECT_EQ(resource->MutedLinkedFormats.size(), 1u);
    resource->LinkedFormats.push_back(Prototype(b));
    // EXPECT_EXIT runs the call in a child process, so the lists in this process stay as they were
    // and the next check can use them.
    EXPECT_EXIT(resource->Func_MuteLinkedFormats(), ::testing::ExitedWithCode(1),
        "\\[Fatal\\] Failed assertion: m_MutedLinkedFormats.empty\\(\\)");
    // The rule holds both ways: unmuting needs an empty LinkedFormats, and B is still in it here.
    EXPECT_EXIT(resource->Func_UnmuteLinkedFormats(), ::testing::ExitedWithCode(1),
        "\\[Fatal\\] Failed assertion: m_LinkedFormats.empty\\(\\)");
    resource->LinkedFormats.clear();
    // With B gone the muted A can move back.
    resource->Func_UnmuteLinkedFormats();
    EXPECT_EQ(resource->LinkedFormats.size(), 1u);
}

TEST_F(ResourceConversion, CreateFormatConvertsOrMakesOneAndReplaceStartsAfresh)
{
    UsePrototypes({ a, b });
    Imports(b, a);
    StrongPtr<Root::ResourceFormat> first = Hold(a);
    QEN::LogCapture log;
    StrongPtr<Root::ResourceFormat> converted = resource->Func_CreateFormat(b);
    EXPECT_EQ(Rules().steps.size(), 1u);
    // A format that is already there is returned as it is, with no further step.
    EXPECT_EQ(resource->Func_CreateFormat(b), converted);
    // With true, the held A is removed and a new one is made instead of being returned. The new
    // one goes to the end, so the order becomes B, A.
    StrongPtr<Root::ResourceFormat> fresh = resource->Func_CreateFormat(a, true);
    EXPECT_NE(fresh, first);
    EXPECT_EQ(FormatNames(), (std::vector<String> { "B", "A" }));
    EXPECT_EQ(fresh->Resource.lock(), resource);
    EXPECT_EQ(log.Count(), 0u) << log.Text();
}

TEST_F(ResourceConversion, RemoveTakesTheFirstOfItsType)
{
    StrongPtr<Root::ResourceFormat> first = Hold(a);
    Hold(b);
    StrongPtr<Root::ResourceFormat> second = Hold(a);
    // Two formats of one type may be held at once. Removal takes only the first, so the later A
    // stays behind B.
    resource->Func_RemoveFormat(a);
    EXPECT_EQ(FormatNames(), (std::vector<String> { "B", "A" }));
    EXPECT_EQ(resource->Formats[1], second);
    // Removing a type that is not held does nothing.
    resource->Func_RemoveFormat(c);
    EXPECT_EQ(resource->Formats.size(), 2u);
}

TEST_F(ResourceConversion, FileFiltersOfThePrototypesThatReadFileLists)
{
    UsePrototypes({ c, a, b });
    // No prototype can read a file list yet, so the filter string is empty.
    EXPECT_EQ(Root::ResourceFormat::Func_FindFileFilters(resourceClass), "");
    Imports(b, Node("Root.RFFilenames"));
    Imports(c, Node("Root.RFFilenames"));
    // The filters follow the prototype order, C before B, not the order of the rules. A has no
    // rule and is left out. Each filter ends with a bar, the last one too.
    EXPECT_EQ(Root::ResourceFormat::Func_FindFileFilters(resourceClass), "C files|*.C|B files|*.B|");
}
