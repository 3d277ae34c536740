// Flow graphs written as Lua and native text: loops, branches, labels, sub-scripts and waits, run by lua5.3.
#include "TranscriberFixture.h"

#include "API/Root/script/ScriptNode.h"
#include "API/Root/system/SystemInfo.h"
#include "Engine/ApiBuilder.h"
#include "Engine/Engine.h"

using QEN::StrongPtr;
using Root::ScriptNode;

namespace {

// One link of a node's entry chain: the URI of an API node and its arguments as expression text.
// Chained entries make one statement, as the two that Assign passes do.
struct EntrySpec {
    String node;
    QEN::Array<String> arguments;
};

} // namespace

class TranscriberFlow : public TranscriberFixture {
protected:
    void SetUp() override
    {
        // The base set-up must run first, since it makes the script and the API node that take the
        // variables. m_start is read after the clear, so that it belongs to the graph the test
        // goes on to build.
        TranscriberFixture::SetUp();
        AddVariable("x", "int");
        AddVariable("total", "int");
        AddVariable("list", "int", int32_t(Root::Enum_APINodeFlags::E_array));
        AddVariable("item", "int");
        m_script->Func_Clear();
        m_start = m_script->RootNode->Nodes[0];
    }

    // A node of the graph (or of owner's body) with its entry chain.
    StrongPtr<ScriptNode> Add(std::vector<EntrySpec> entries, const StrongPtr<ScriptNode>& owner = nullptr)
    {
        // Each entry points back to its node, and the node joins its owner's body before it is
        // given the script. The order of Add calls counts: the first node added to a loop or
        // sub-script is where its body begins.
        StrongPtr<ScriptNode> node = ScriptNode::Func__New();
        for (const EntrySpec& spec : entries) {
            Root::ScriptNodeEntry entry;
            entry.Parent = node;
            entry.Node = spec.node;
            entry.Arguments = spec.arguments;
            node->Entries.push_back(entry);
        }
        (owner ? owner : m_script->RootNode)->AddNode(node);
        node->Set_Script(m_script);
        return node;
    }

    // The variable and the value are two chained entries, Root.Identifier and then Root.Value.Set,
    // which read as one expression: "x" and "x + 1" become x = x + 1.
    StrongPtr<ScriptNode> Assign(
        const String& variable, const String& value, const StrongPtr<ScriptNode>& owner = nullptr)
    {
        return Add({ { "Root.Identifier", { variable } }, { "Root.Value.Set", { value } } }, owner);
    }

    // The order of calls is the order of the connections: for a plain test the first target is the
    // branch taken when it holds, the second the other. Connections refer to their target weakly,
    // so the body that holds the node keeps it alive.
    static void Connect(const StrongPtr<ScriptNode>& from, const StrongPtr<ScriptNode>& to)
    {
        // A start node may already have one connection without a target. That one is filled,
        // because appending would leave the empty connection at index 0, ahead of the real one.
        if (from->Connections.size() == 1 && !from->Connections[0].Node.lock() && from->Entries.size() == 1
            && from->Entries[0].Node == "Root.Start") {
            from->Connections[0].Node = to;
            return;
        }
        from->Connections.push_back(Root::ScriptConnection(from, to));
    }

    // Language 3 gives the Lua text and 7 the native text that the tests compare. With keepOnError
    // the text written before a failure is returned instead of an empty string.
    String Write(int32_t language = 3, bool keepOnError = false)
    {
        return QEN::TranscribeScript(m_context, m_script, language, keepOnError);
    }

    // The Lua text run with the variables set first; prints the named variables.
    static String Run(const String& lua, const String& variables)
    {
        // The variables are plain Lua globals here. The text must end in a newline or a semicolon
        // before print is appended; print puts tabs between the values and a newline after them,
        // hence expectations such as "6\t60\n".
        return RunLua("x, total, item, list = 0, 0, 0, {4, 5, 6}\n" + lua + "print(" + variables + ")");
    }

    StrongPtr<ScriptNode> m_start;
};

TEST_F(TranscriberFlow, RepeatLoopRunsItsBodyTheGivenNumberOfTimes)
{
    StrongPtr<ScriptNode> first = Assign("x", "0");
    Connect(m_start, first);
    StrongPtr<ScriptNode> loop = Add({ { "Root.LoopRepeat", { "3" } } });
    Connect(first, loop);
    // The loop is passed as owner, which puts the assignment in its body; the connection made from
    // the loop below is what follows once it ends. Three passes take x from 0 to 6, so total is
    // 60.
    Assign("x", "x + 2", loop);
    Connect(loop, Assign("total", "x * 10"));
    const String lua = Write();
    // Lua treats the number 0 as true, so each comparison is turned into 1 or 0 and the loop tests
    // it against 0. The native text further down needs neither, but declares its counter var1.
    EXPECT_EQ(lua,
        "x = 0;\n"
        "var1 = 0\n"
        "while ((((var1) < (3)) and 1 or 0)) ~= 0 do\n"
        "\tx = ((x) + (2));\n"
        "\tvar1 = ((var1) + (1))\n"
        "end\n"
        "total = ((x) * (10));\n");
    EXPECT_EQ(CompileLua(lua), "");
    EXPECT_EQ(Run(lua, "x, total"), "6\t60\n");
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();

    const String native = Write(7);
    EXPECT_EQ(native,
        "x = 0;\n"
        "int var1;\n"
        "var1 = 0\n"
        "while (((var1) < (3))) {\n"
        "\tx = ((x) + (2));\n"
        "\tvar1 = ((var1) + (1))\n"
        "}\n"
        "total = ((x) * (10));\n");
}

TEST_F(TranscriberFlow, ANodeReachedTwiceGetsALabelAndLaterArrivalsJumpToIt)
{
    StrongPtr<ScriptNode> first = Assign("x", "0");
    Connect(m_start, first);
    StrongPtr<ScriptNode> test = Add({ { "Root.Structure.LessThan", { "x", "3" } } });
    Connect(first, test);
    StrongPtr<ScriptNode> increment = Assign("x", "x + 1");
    Connect(test, increment);
    Connect(test, Assign("total", "x"));
    // This connection back is the second arrival at the test. The node is still written once, with
    // a label before it, and the increment ends in a jump to that label.
    Connect(increment, test);
    const String lua = Write();
    EXPECT_EQ(lua,
        "x = 0;\n"
        "::g1::\n"
        "if ((((x) < (3)) and 1 or 0)) ~= 0 then\n"
        "\tx = ((x) + (1));\n"
        "goto g1\n"
        "else\n"
        "\ttotal = x;\n"
        "end\n");
    EXPECT_EQ(Run(lua, "x, total"), "3\t3\n");
    // The two visits are the arrivals from the first assignment and from the increment; Goto holds
    // the number used in the label g1.
    EXPECT_EQ(test->Visits, 2);
    EXPECT_EQ(test->Goto, 1);

    const String native = Write(7);
    EXPECT_EQ(native,
        "x = 0;\n"
        "g1:\n"
        "if (((x) < (3))) {\n"
        "\tx = ((x) + (1));\n"
        "goto g1;\n"
        "} else {\n"
        "\ttotal = x;\n"
        "}\n");
    // The header of CompileNative declares x but not total, so total is declared in front.
    EXPECT_EQ(CompileNative("int total = 0;\n" + native), "");
}

TEST_F(TranscriberFlow, NumericLoopsPickTheirTestByTheStep)
{
    // A constant step settles the comparison when the text is written: <= for 1, >= for -1. The
    // sign of item + 1 is known only at run time, so both tests are written and the step's sign
    // picks one. The end value is included, so each case adds 1, 2, 3 and 4 to 10; item is 0,
    // which makes the computed step 1.
    const struct {
        const char* start;
        const char* end;
        const char* step;
        const char* test;
    } cases[] = {
        { "1", "4", "1", "(((x) <= (4)) and 1 or 0)" },
        { "4", "1", "-1", "(((x) >= (1)) and 1 or 0)" },
        { "1", "4", "item + 1",
            "(((((((item) + (1))) >= (0)) and 1 or 0) ~= 0) and (((x) <= (4)) and 1 or 0) or (((x) >= (4)) and 1 or "
            "0))" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // A fresh script for each case; otherwise the loops of earlier cases would stay in the
        // graph.
        SetUp();
        StrongPtr<ScriptNode> loop = Add({ { "Root.LoopNumeric", { "x", c.start, c.end, c.step } } });
        Connect(m_start, loop);
        Assign("total", "total + x", loop);
        const String lua = Write();
        EXPECT_NE(lua.find("while (" + String(c.test) + ") ~= 0 do\n"), String::npos) << lua;
        EXPECT_EQ(Run(lua, "total"), "10\n");
        TearDown();
    }
}

TEST_F(TranscriberFlow, ArrayLoopsFetchEachElementForwardAndBackward)
{
    for (const char* kind : { "Root.LoopArray", "Root.LoopArrayReverse" }) {
        SCOPED_TRACE(kind);
        SetUp();
        StrongPtr<ScriptNode> loop = Add({ { kind, { "item", "list" } } });
        Connect(m_start, loop);
        // Multiplying by 10 before adding makes the order of the elements visible: 4, 5, 6 gives
        // 4, 45, 456 forward and 6, 65, 654 backward.
        Assign("total", "total * 10 + item", loop);
        const String lua = Write();
        EXPECT_EQ(CompileLua(lua), "");
        EXPECT_EQ(Run(lua, "total"), String(kind) == "Root.LoopArray" ? "456\n" : "654\n") << lua;
        TearDown();
    }
}

TEST_F(TranscriberFlow, BranchesFollowTheMatchingConnection)
{
    // A switch has one connection for each listed case and a last one for the default, so x = 2
    // takes the second of {1, 2} and 7 the third. A range branches to below, within or above, and
    // its upper bound 4 counts as within. A difference compares the distance with the tolerance: 5
    // is 1 away from 4 and within, 6 is 2 away and beyond.
    const struct {
        const char* name;
        std::vector<EntrySpec> entries;
        int connections;
        const char* x;
        const char* total;
    } cases[] = {
        { "switch on a listed case", { { "Root.BranchSwitch", { "x", "{1, 2}" } } }, 3, "2", "2\n" },
        { "switch default", { { "Root.BranchSwitch", { "x", "{1, 2}" } } }, 3, "7", "3\n" },
        { "range below", { { "Root.BranchRange", { "x", "2", "4" } } }, 3, "1", "1\n" },
        { "range within", { { "Root.BranchRange", { "x", "2", "4" } } }, 3, "4", "2\n" },
        { "range above", { { "Root.BranchRange", { "x", "2", "4" } } }, 3, "5", "3\n" },
        { "difference within", { { "Root.BranchDifference", { "x", "4", "1" } } }, 2, "5", "1\n" },
        { "difference beyond", { { "Root.BranchDifference", { "x", "4", "1" } } }, 2, "6", "2\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        StrongPtr<ScriptNode> first = Assign("x", c.x);
        Connect(m_start, first);
        StrongPtr<ScriptNode> branch = Add(c.entries);
        Connect(first, branch);
        // Connection i assigns i + 1, so the printed total tells which connection was followed.
        for (int i = 0; i < c.connections; ++i)
            Connect(branch, Assign("total", std::to_string(i + 1)));
        const String lua = Write();
        EXPECT_EQ(CompileLua(lua), "");
        EXPECT_EQ(Run(lua, "total"), c.total) << lua;
        EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
        TearDown();
    }
}

namespace {

// Matches do not overlap, as the search resumes after the one found. The part must not be empty:
// the search would then stay at the same position forever.
size_t CountOf(const String& text, const String& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != String::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

} // namespace

// A graph is entered at its first node without a connection, so one connection back to it is a second arrival: the
// node needs a label, in the script's own graph as in a loop's body or a sub-script's graph.
TEST_F(TranscriberFlow, AGraphsFirstNodeReachedAgainByAConnectionGetsALabel)
{
    const struct {
        const char* name;
        const char* holder;
        const char* after;
        const char* values;
    } cases[] = {
        // x counts up to 3 in the graph; total takes x once per pass through it.
        { "the script's graph", nullptr, nullptr, "3\t3\n" },
        { "a loop's body", "Root.LoopRepeat", nullptr, "3\t6\n" },
        { "a sub-script's graph", "Root.SubScript", "total * 10", "3\t30\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        StrongPtr<ScriptNode> holder;
        if (c.holder) {
            // Two passes show that the label works again in the next one: the first raises x to 3
            // and makes total 3, the second finds x at 3 already and makes it 6. The sub-script
            // runs once, and the assignment after it turns 3 into 30.
            holder = Add({ { c.holder, { "2" } } });
            Connect(m_start, holder);
            if (c.after)
                Connect(holder, Assign("total", c.after));
        }
        StrongPtr<ScriptNode> test = Add({ { "Root.Structure.LessThan", { "x", "3" } } }, holder);
        StrongPtr<ScriptNode> increment = Assign("x", "x + 1", holder);
        Connect(test, increment);
        Connect(test, Assign("total", "total + x", holder));
        // In the script's graph the first node is the start node; elsewhere it is the test.
        Connect(increment, holder ? test : m_start);
        // The test needs a connection of its own only in the script's graph, where the start node
        // comes first. In a holder the test is the first node and is entered without one.
        if (!holder)
            Connect(m_start, test);
        const String lua = Write();
        EXPECT_EQ(CountOf(lua, "::g"), 1u) << lua;
        EXPECT_EQ(CountOf(lua, "goto g"), 1u) << lua;
        EXPECT_EQ(CompileLua(lua), "") << lua;
        EXPECT_EQ(Run(lua, "x, total"), c.values) << lua;
        EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
        // Native text: the label line is the first of the graph's text, or of the loop's body.
        const String native = Write(7);
        const bool loop = c.holder && String(c.holder) == "Root.LoopRepeat";
        // Adding 2 skips the brace and its newline, so the label must begin the body's first line,
        // with no tab before it.
        EXPECT_EQ(native.find("g1:\n"), loop ? native.find("{\n") + 2 : 0u) << native;
        EXPECT_EQ(CountOf(native, "goto g1;\n"), 1u) << native;
        TearDown();
    }
}

// With no case but the default, the default branch runs whatever the value.
TEST_F(TranscriberFlow, ASwitchWithOnlyItsDefaultBranchRunsIt)
{
    // An empty case list leaves connection 0 as the default. The value is still stored in var1,
    // though no case compares it, and the condition is the constant 1, with no else since there is
    // no second connection.
    for (const char* x : { "0", "5" }) {
        SCOPED_TRACE(x);
        SetUp();
        StrongPtr<ScriptNode> first = Assign("x", x);
        Connect(m_start, first);
        StrongPtr<ScriptNode> branch = Add({ { "Root.BranchSwitch", { "x", "{}" } } });
        Connect(first, branch);
        Connect(branch, Assign("total", "7"));
        const String lua = Write();
        EXPECT_EQ(lua, "x = " + String(x) + ";\nvar1 = x\nif (1) ~= 0 then\n\ttotal = 7;\nend\n");
        EXPECT_EQ(Run(lua, "total"), "7\n");
        EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
        const String native = Write(7);
        EXPECT_NE(native.find("\nif (1) {\n\ttotal = 7;\n}\n"), String::npos) << native;
        EXPECT_EQ(native.find("else"), String::npos) << native;
        TearDown();
    }
}

// An endless loop takes no arguments: its body runs until a break, and nothing is reported missing.
TEST_F(TranscriberFlow, AnEndlessLoopRunsUntilABreakAndReadsNoArguments)
{
    StrongPtr<ScriptNode> loop = Add({ { "Root.LoopInfinite", {} } });
    Connect(m_start, loop);
    // The test is added to the body first and so starts each pass. It holds for x at 0, 1 and 2;
    // at 3 the second branch breaks out, and total becomes 6.
    StrongPtr<ScriptNode> test = Add({ { "Root.Structure.LessThan", { "x", "3" } } }, loop);
    Connect(test, Assign("x", "x + 1", loop));
    Connect(test, Add({ { "Root.LoopBreak", {} } }, loop));
    Connect(loop, Assign("total", "x * 2"));
    const String lua = Write();
    EXPECT_EQ(lua,
        "while (1) ~= 0 do\n"
        "\tif ((((x) < (3)) and 1 or 0)) ~= 0 then\n"
        "\t\tx = ((x) + (1));\n"
        "\telse\n"
        "\t\tbreak;\n"
        "\tend\n"
        "end\n"
        "total = ((x) * (2));\n");
    EXPECT_EQ(Run(lua, "x, total"), "3\t6\n");
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
    EXPECT_EQ(CompileNative("int total = 0;\n" + Write(7)), "");
}

TEST_F(TranscriberFlow, SubScriptsAreWrittenInPlace)
{
    // The sub-script adds no block, indent or label: its two statements stand in line before the
    // one that follows, so x goes to 5, then 6, and total to 12.
    StrongPtr<ScriptNode> sub = Add({ { "Root.SubScript", {} } });
    Connect(m_start, sub);
    StrongPtr<ScriptNode> inner = Assign("x", "5", sub);
    Connect(inner, Assign("x", "x + 1", sub));
    Connect(sub, Assign("total", "x * 2"));
    const String lua = Write();
    EXPECT_EQ(lua, "x = 5;\nx = ((x) + (1));\ntotal = ((x) * (2));\n");
    EXPECT_EQ(Run(lua, "total"), "12\n");
}

TEST_F(TranscriberFlow, AWaitingConditionDelaysUntilItHolds)
{
    // A waiting node turns its condition round into a loop that delays while it does not hold,
    // then follows connection 0 only, so total = 2 is not written. With x at 0 the condition holds
    // from the start and the loop body does not run.
    StrongPtr<ScriptNode> wait = Add({ { "Root.Structure.GreaterEqual", { "x", "0" } } });
    wait->Wait = true;
    Connect(m_start, wait);
    Connect(wait, Assign("total", "1"));
    Connect(wait, Assign("total", "2"));
    const String lua = Write();
    EXPECT_EQ(lua,
        "while (((not (((((x) >= (0)) and 1 or 0)) ~= 0)) and 1 or 0)) ~= 0 do\n"
        "\tRoot.Delay(Root.Time(0));\n"
        "end\n"
        "total = 1;\n");
    EXPECT_EQ(Run(lua, "total"), "1\n");

    // A waiting node without connections has no connection 0 to follow, which is the one entry
    // expected. The log is cleared just before Write so that nothing logged earlier is counted.
    SetUp();
    StrongPtr<ScriptNode> alone = Add({ { "Root.Structure.GreaterEqual", { "x", "0" } } });
    alone->Wait = true;
    Connect(m_start, alone);
    m_log.Clear();
    Write();
    EXPECT_EQ(OnlyLogEntry(), "5|Invalid 'Root.ScriptConnection' array index: 0, size: 0");
}

TEST_F(TranscriberFlow, CallsTakeDefaultsForMissingArgumentsAndDropExtraOnes)
{
    StrongPtr<ScriptNode> call = Add({ { "Root.Structure.IsType", { "null", "null" } } });
    Connect(m_start, call);
    Connect(call, Add({ { "Root.Structure.PointerValid", { "null", "1", "2" } } }));
    // IsType gets its third argument, 1, from its default, while PointerValid takes a single
    // argument and drops "1" and "2".
    EXPECT_EQ(Write(), "Root.Structure.IsType(null, null, 1);\nRoot.Structure.PointerValid(null);\n");
}

TEST_F(TranscriberFlow, ScriptsInTheTargetLanguageAndEmptyGraphs)
{
    // A script already in the target language gives back its Code unchanged, down to the \r\n.
    m_script->Language = int32_t(Root::Enum_ScriptLanguage::E_Lua);
    m_script->Code = "return 1\r\n";
    EXPECT_EQ(Write(), "return 1\r\n");

    m_script->Language = int32_t(Root::Enum_ScriptLanguage::E_Flow);
    // Clearing the nodes removes the start node too, so there is no node 0 to enter at. The text
    // is empty and the lookup is logged once; the single entry also shows that the Lua case above
    // logged nothing.
    m_script->RootNode->Nodes.clear();
    EXPECT_EQ(Write(), "");
    EXPECT_EQ(OnlyLogEntry(), "5|Invalid 'Root.ScriptNode' array index: 0, size: 0");
}

TEST_F(TranscriberFlow, AFailedExpressionEmptiesTheTextUnlessKept)
{
    StrongPtr<ScriptNode> first = Assign("x", "1");
    Connect(m_start, first);
    Connect(first, Assign("x", "nowhere + 1"));
    // One bad expression discards the good line before it as well. Keeping the text returns that
    // line and leaves out the failed node.
    EXPECT_EQ(Write(), "");
    EXPECT_EQ(
        OnlyLogEntry(), "5|Transcription Error: Identifier \"nowhere\" not defined.\n\nExpression: x = nowhere + 1");
    EXPECT_EQ(Write(3, true), "x = 1;\n");
}

// The whole road: the engine transcribes the stored graph once, keeps the lines and runs them as Lua.
TEST_F(TranscriberFlow, TheEngineRunsFlowAndExpressionScriptsAsLua)
{
    // State is static and outlives the test, so its value is remembered here and put back at the
    // end.
    const Root::Enum_SystemState savedState = Root::SystemInfo::State;
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    QEN::Engine engine;
    m_context.mEngine = &engine;
    // The script's variables reach Lua as the run's locals.
    m_context.Local("total") = Root::Variant(int32_t(0));

    StrongPtr<ScriptNode> loop = Add({ { "Root.LoopRepeat", { "4" } } });
    Connect(m_start, loop);
    Assign("total", "total + 5", loop);
    Connect(loop, Add({ { "Root.Return", { "total * 2" } } }));
    engine.RunScript(m_script, m_context);
    // Four passes add 5 each, so total is 20 and the script returns 40.
    EXPECT_EQ(m_context.Returned().Get_Long(), 40) << m_log.Text();
    // An ASSERT, since the next check reads the first line and must not run on an empty list.
    ASSERT_FALSE(m_script->m_CachedLines.empty());
    EXPECT_EQ(m_script->m_CachedLines[0], "var1 = 0");
    // The expected statement is 25 characters long with its newline, so this compares exactly the
    // end of the source.
    EXPECT_EQ(m_script->m_CachedSource.substr(m_script->m_CachedSource.size() - 25), "return(((total) * (2)));\n");

    QEN::StrongPtr<Root::Script> expression = Root::Script::Func__New();
    expression->Language = int32_t(Root::Enum_ScriptLanguage::E_Expression);
    expression->Code = "Return(Math.Maximum(3, 8) = 8)";
    QEN::ScriptContext context;
    context.mEngine = &engine;
    context.mScript = expression;
    engine.RunScript(expression, context);
    EXPECT_EQ(context.Returned().Get_Long(), 1) << m_log.Text();
    // In an expression script = compares, so it becomes ==, and Math.Maximum becomes math.max. The
    // larger of 3 and 8 equals 8, and the result is the number 1.
    EXPECT_EQ(expression->m_CachedSource, "return((((math.max(3, 8)) == (8)) and 1 or 0))");
    Root::SystemInfo::State = savedState;
}

// Lua sees a label only inside its own block: a node that two branches reach goes after the graph's text, and
// every arrival jumps there.
TEST_F(TranscriberFlow, ANodeThatTwoBranchesReachIsWrittenWhereEveryArrivalSeesItsLabel)
{
    StrongPtr<ScriptNode> test = Add({ { "Root.Structure.LessThan", { "x", "3" } } });
    Connect(m_start, test);
    StrongPtr<ScriptNode> low = Assign("total", "1");
    StrongPtr<ScriptNode> high = Assign("total", "2");
    Connect(test, low);
    Connect(test, high);
    StrongPtr<ScriptNode> join = Assign("total", "total * 10");
    Connect(low, join);
    Connect(high, join);
    Connect(join, Assign("item", "total + 1"));
    const String lua = Write();
    // The jump to g2 stands between the branches and the join, so the join's text is entered only
    // by a jump to g1. The node after the join has one arrival and simply follows it.
    EXPECT_EQ(lua,
        "if ((((x) < (3)) and 1 or 0)) ~= 0 then\n"
        "\ttotal = 1;\n"
        "goto g1\n"
        "else\n"
        "\ttotal = 2;\n"
        "goto g1\n"
        "end\n"
        "goto g2\n"
        "::g1::\n"
        "total = ((total) * (10));\n"
        "item = ((total) + (1));\n"
        "::g2::\n");
    EXPECT_EQ(CompileLua(lua), "");
    // RunLua is called directly because Run would set x to 0 and reach only the first branch. With
    // x = 1 the low branch gives 1, then 10 and 11; with x = 5 the high branch gives 2, then 20
    // and 21.
    for (const auto& [x, expected] : { std::pair { "1", "10\t11\n" }, std::pair { "5", "20\t21\n" } }) {
        SCOPED_TRACE(x);
        EXPECT_EQ(RunLua(String("x, total, item = ") + x + ", 0, 0\n" + lua + "print(total, item)"), expected);
    }
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
    // Native text may jump into a block: it keeps the label where the node is first written.
    const String native = Write(7);
    EXPECT_NE(native.find("g1:\n\ttotal = ((total) * (10));\n"), String::npos) << native;
    EXPECT_EQ(CompileNative("int x = 0, total = 0, item = 0;\n" + native), "");
}

TEST_F(TranscriberFlow, JoinedBranchesInsideLoopsAndInSequenceStayValidLua)
{
    // Three diamonds in a row inside a loop body: each join is written once, and the loop's step follows them.
    StrongPtr<ScriptNode> loop = Add({ { "Root.LoopRepeat", { "4" } } });
    Connect(m_start, loop);
    StrongPtr<ScriptNode> previous;
    // Each round builds a test, two branches and the join where they meet. The join is kept in
    // previous and leads to the next test, and after the last round to the step of x.
    for (int i = 0; i < 3; ++i) {
        StrongPtr<ScriptNode> test = Add({ { "Root.Structure.LessThan", { "x", std::to_string(i + 1) } } }, loop);
        if (previous)
            Connect(previous, test);
        StrongPtr<ScriptNode> low = Assign("total", "total + 1", loop);
        StrongPtr<ScriptNode> high = Assign("total", "total + 100", loop);
        Connect(test, low);
        Connect(test, high);
        previous = Assign("item", "item + 1", loop);
        Connect(low, previous);
        Connect(high, previous);
    }
    Connect(previous, Assign("x", "x + 1", loop));
    StrongPtr<ScriptNode> after = Assign("list", "total");
    Connect(loop, after);
    const String lua = Write();
    // Over four passes the three tests run 12 times, 6 low and 6 high: 6 * 1 + 6 * 100 = 606. Each
    // join adds 1 to item, hence 12, and x ends at 4.
    EXPECT_EQ(CompileLua(lua), "");
    // x runs 0..3: the tests x < 1, x < 2, x < 3 take the low branch 3, 2, 1 and 0 times.
    EXPECT_EQ(Run(lua, "total, item, x"), "606\t12\t4\n") << lua;
    size_t joins = 0;
    // After the first match the search uses the shorter "item =", so any further write to item is
    // counted, not just one of the same form.
    for (size_t at = lua.find("item = ((item) + (1));"); at != String::npos; at = lua.find("item =", at + 1))
        ++joins;
    EXPECT_EQ(joins, 3u) << "each join is written once";
    EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();

    // The engine's line runner reaches the same values.
    const Root::Enum_SystemState savedState = Root::SystemInfo::State;
    Root::SystemInfo::State = Root::Enum_SystemState::E_Running;
    QEN::Engine engine;
    m_context.mEngine = &engine;
    for (const char* name : { "x", "total", "item", "list" })
        m_context.Local(name) = Root::Variant(int32_t(0));
    // The return value packs two results into one number: 606 * 1000 + 12 = 606012.
    Connect(after, Add({ { "Root.Return", { "total * 1000 + item" } } }));
    engine.RunScript(m_script, m_context);
    EXPECT_EQ(m_context.Returned().Get_Long(), 606012) << m_log.Text() << m_script->m_CachedSource;
    Root::SystemInfo::State = savedState;
}

// A chain of nodes joined by their first connections is no nesting: however long, it is written node after node at
// its indent, and the last node may jump back to the first.
TEST_F(TranscriberFlow, LongChainsAreWrittenWhateverTheirLength)
{
    for (const size_t length : { size_t(10000), size_t(100000) }) {
        SCOPED_TRACE(length);
        SetUp();
        StrongPtr<ScriptNode> at = m_start;
        StrongPtr<ScriptNode> first;
        for (size_t i = 0; i < length; ++i) {
            StrongPtr<ScriptNode> next = Assign("x", "x + 1");
            Connect(at, next);
            at = next;
            if (!first)
                first = next;
        }
        // At the end the chain runs again from its first node while x is below twice its length.
        StrongPtr<ScriptNode> test = Add({ { "Root.Structure.LessThan", { "x", std::to_string(2 * length) } } });
        Connect(at, test);
        // The first node is reached from the start and again from here, so its label opens the
        // text. One pass takes x to the length, the test sends it round once more, and the second
        // pass ends at twice the length: 20000 for the chain of 10000.
        Connect(test, first);
        Connect(test, Assign("total", "x"));
        const String lua = Write();
        EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
        EXPECT_EQ(CountOf(lua, "x = ((x) + (1));\n"), length);
        EXPECT_EQ(lua.substr(0, 7), "::g1::\n");
        EXPECT_NE(lua.find("then\ngoto g1\nelse\n\ttotal = x;\nend\n"), String::npos);
        // Lua's own jumps reach only so far: the shorter chain runs.
        if (length == 10000)
            EXPECT_EQ(Run(lua, "total"), std::to_string(2 * length) + "\n");
        const String native = Write(7);
        EXPECT_EQ(CountOf(native, "x = ((x) + (1));\n"), length);
        EXPECT_EQ(native.substr(0, 4), "g1:\n");
        TearDown();
    }
}

// Branches nested in branches are written up to 1000 levels deep, in Lua text that Lua reads (deep down without
// blocks of their own); a deeper graph is refused with one Error, and its kept text stops at the bound.
TEST_F(TranscriberFlow, NestingPastTheBoundIsRefusedWithAnError)
{
    // The field graphs chooses between nested sub-scripts and nested tests, and depth is how many
    // are nested. Both shapes are tried at exactly 1000, the deepest level accepted, and beyond
    // it.
    const struct Case {
        const char* name;
        bool graphs;
        size_t depth;
        bool refused;
    } cases[] = {
        { "branches at the bound", false, 1000, false },
        { "branches past the bound", false, 1001, true },
        { "a hundred thousand branches", false, 100000, true },
        { "nested graphs at the bound", true, 1000, false },
        { "nested graphs past the bound", true, 1500, true },
    };
    const String refusal = "5|Flow graph nested more than 1000 levels deep: the script is not run.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        StrongPtr<ScriptNode> at = m_start;
        StrongPtr<ScriptNode> owner;
        for (size_t i = 0; i < c.depth; ++i) {
            StrongPtr<ScriptNode> next;
            if (c.graphs) {
                // Each sub-script holds the next as its graph, and the innermost an assignment.
                next = Add({ { "Root.SubScript", {} } }, owner);
                if (!owner)
                    Connect(at, next);
                owner = next;
            } else {
                // Each test's first branch is the next test; its second an assignment.
                next = Add({ { "Root.Structure.LessThan", { "x", "3" } } });
                Connect(at, next);
                // The next test is connected first, so it is the branch taken when the test holds.
                // The start node gets no second connection. Counting tests from 1, the second
                // branch of test n assigns n to total, which lets the checks below tell how deep
                // the text goes.
                if (at != m_start)
                    Connect(at, Assign("total", std::to_string(i)));
            }
            at = next;
        }
        // The innermost sub-script needs a node in its body, and the innermost test two branches,
        // so that the text has an end the checks can look for.
        if (c.graphs) {
            Assign("total", "1", owner);
        } else {
            Connect(at, Assign("x", "1"));
            Connect(at, Assign("x", "2"));
        }
        m_log.Clear();
        const String lua = Write();
        if (c.refused) {
            EXPECT_EQ(lua, "");
            EXPECT_EQ(OnlyLogEntry(), refusal);
            m_log.Clear();
            const String kept = Write(3, true);
            // Kept, the text reaches the bound and no further.
            if (!c.graphs) {
                // Tests 999 and 1000 have their second branches in the kept text, and test 1001
                // does not.
                EXPECT_NE(kept.find("total = 999;\n"), String::npos);
                EXPECT_NE(kept.find("total = 1000;\n"), String::npos);
                EXPECT_EQ(kept.find("total = 1001;\n"), String::npos);
            }
            EXPECT_EQ(OnlyLogEntry(), refusal);
        } else {
            EXPECT_EQ(m_log.Count(), 0u) << m_log.Text();
            EXPECT_NE(lua.find(c.graphs ? "total = 1;\n" : "x = 1;\n"), String::npos);
            // At the bound nothing may be lost or written twice: one assignment for the nested
            // graphs, and 1000 conditions for the 1000 tests.
            EXPECT_EQ(CountOf(lua, c.graphs ? "total" : "if ("), c.graphs ? 1u : 1000u);
            // Lua reads and runs it: every test holds down to the innermost branch.
            EXPECT_EQ(Run("x = 0\ntotal = -1\n" + lua, "x, total"), c.graphs ? "0\t1\n" : "1\t-1\n");
            // No line starts with 33 tabs, so the indent stops growing long before the nesting
            // does.
            EXPECT_EQ(lua.find(String(33, '\t')), String::npos);
        }
        TearDown();
    }
}
