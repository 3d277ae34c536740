// Scripts set and read the members of list boxes, graphic list boxes and their items, dataless list boxes and
// notebooks through the generated glue, with the count and setter messages; misuse is an error, never a crash.
#include "ValueControlsFixture.h"

#include "API/GUI/DatalessListbox.h"
#include "API/GUI/GraphicListbox.h"
#include "API/GUI/Label.h"
#include "Engine/Lua/LuaValues.h"

// Runs short Lua chunks through Eval, whose answer is compared as text: the concatenated values a
// chunk returns, or the whole message when it fails. The first test is a table of independent
// chunks that each build their own object. In the second, the rows share one list stored in the
// script state as G, so each starts from the selection the earlier ones left. The third puts Lua
// handlers on two self-drawn lists, shows them, and reads back the globals the handlers wrote
// while painting.
class ListsLuaFixture : public QENTest::ValueControlsFixture { };

TEST_F(ListsLuaFixture, ScriptsReadAndSetListMembers)
{
    // The result must match to the last character, so an error row holds the "test:1:" prefix, the
    // function or member name with its argument counts, and the Lua signature in brackets.
    // Changing a parameter's name, type or default in the glue changes these rows too.
    struct Case {
        const char* chunk;
        const char* result;
    };
    // Values are joined without separators, with booleans as 0 or 1 and floats with a decimal
    // part. So "kpt20.0-1100.0-1" reads: key k, parent key p, tag t, height 20.0, handle -1 (the
    // item is in no list), visible 1, selected 0, area width 0.0, parent index -1. "13" shows two
    // conversions: MultiSelect = 5 becomes 1, and 4294967299, which is 2^32 + 3, is cut to 3. In
    // "5-112" the selected index is -1 although 3 was set, because that list was not created
    // first.
    const Case cases[] = {
        { "local l = GUI.Listbox() return l.ConcreteTheme", "1" },
        { "local l = GUI.Listbox() l.Items = { 'a', 'b', 'c' } l.IDs = { 7, 8, 9 } l.SelectedID = 8 "
          "return l.SelectedIndex .. l.SelectedText .. l.SelectedID",
            "1b8" },
        { "local l = GUI.Listbox() l.Items = { 'a', 'b', 'A' } l:_Remove_Items('A') return #l.Items .. l.Items[2]",
            "2b" },
        { "local l = GUI.Listbox() l.IDs = { 7, 8, 9 } l:_Insert_IDs(8, 5) local s = l:_GetBackAt_IDs(0) "
          "l:_Remove_IDs(8) return s .. ',' .. l:_Size_IDs() .. ',' .. l.IDs[2]",
            "9,3,5" },
        { "local l = GUI.Listbox() l:_Add_IDs(1, 2)",
            "test:1: Function 'GUI::Listbox::_Add_IDs' expected 1 argument(s), but 2 was provided. "
            "(GUI.Listbox._Add_IDs(Value: int))" },
        { "local l = GUI.Listbox() l:_Set_SelectedIndices()",
            "test:1: Setter function 'GUI::Listbox::SelectedIndices' expected 1 argument, but 0 was provided. "
            "(GUI.Listbox.SelectedIndices: int[])" },
        { "local l = GUI.Listbox() l.Items = { 'a', 'b', 'c' } l:Create() l:_Add_SelectedIndices(2) "
          "local s = l.SelectedText l:Destroy() return s",
            "c" },
        { "local l = GUI.Listbox() l.Style = 3 l:Create() local k = l.Style l:Destroy() return k", "3" },
        { "local l = GUI.Listbox() l.ArrowColor = nil", "test:1: Value of type 'Root.Color' expected; found: nil" },
        // Graphic list boxes and their items.
        { "local g = GUI.GraphicListbox() return g.ConcreteTheme .. g.HoveredIndex .. g.HoveredMappedIndex .. '['"
          " .. g.HoveredKey .. ']' .. g.HoveredEllipsis",
            "2-1-1[]0" },
        { "local g = GUI.GraphicListbox() g:_Set_ArrowColor()",
            "test:1: Setter function 'GUI::GraphicListbox::ArrowColor' expected 1 argument, but 0 was provided. "
            "(GUI.GraphicListbox.ArrowColor: Root.Color)" },
        { "local g = GUI.GraphicListbox() g.MultiSelect = 5 g.Indentation = 4294967299 return g.MultiSelect .. "
          "g.Indentation",
            "13" },
        { "local g = GUI.GraphicListbox() local c = g.ArrowColor c.Red = 9 return g.ArrowColor.Red", "9" },
        { "local i = GUI.GraphicListboxItem('k', GUI.Label(), 'p', GUI.Label(), Root.Vector2(10, 20), 't') "
          "return i.Key .. i.ParentKey .. i.Tag .. i.Size.Y .. i.IndexHandle .. i.Visible .. i.Selected .. "
          "i.Area.Width .. i.ParentIndex",
            "kpt20.0-1100.0-1" },
        { "local i = GUI.GraphicListboxItem('k')",
            "test:1: Function 'GUI::GraphicListboxItem::_New2' expected 6 argument(s), but 1 was provided. "
            "(GUI.GraphicListboxItem(Key: String, Data: Abstract, ParentKey: String, ParentData: Abstract = null, "
            "Size: Root.Vector2 = 0,0, Tag: String))" },
        { "local i = GUI.GraphicListboxItem._New() i.Selected = 1 i.Expanded = 1 return i.Selected .. i.Expanded "
          ".. i.Hovered",
            "110" },
        // Dataless list boxes.
        { "local d = GUI.DatalessListbox() d.ItemCount = 5 d.SelectedIndex = 3 d.BlendSelection = 5 "
          "return d.ItemCount .. d.SelectedIndex .. d.BlendSelection .. d.ConcreteTheme",
            "5-112" },
        { "local d = GUI.DatalessListbox() d:_Set_ItemHeight(1, 2)",
            "test:1: Setter function 'GUI::DatalessListbox::ItemHeight' expected 1 argument, but 2 was provided. "
            "(GUI.DatalessListbox.ItemHeight: int)" },
        { "local d = GUI.DatalessListbox() d.ItemCount = 9 d:Create() d.SelectedIndex = 4 local s = d.SelectedIndex "
          "d:Destroy() return s",
            "4" },
        // Notebooks and tabs.
        { "local n = GUI.Notebook() n:AddTab(GUI.Label(), 'One') n:AddTab(GUI.Label(), 'Two', GUI.CreateImage(4, 4, "
          "Root.Color(1, 2, 3, 255), 0), GUI.Label(), true) "
          "return #n.Tabs .. n.Tabs[2].Text .. n.Tabs[2].CloseButton .. n.ConcreteTheme",
            "2Two12" },
        { "local n = GUI.Notebook() n:AddTab(GUI.Label())",
            "test:1: Function 'GUI::Notebook::AddTab' expected 2 to 5 arguments, but 1 was provided. "
            "(GUI.Notebook.AddTab(Control: GUI.Control, Text: String, Icon: Root.Image = null, Data: Abstract = null, "
            "CloseButton: bool = false))" },
        { "local n = GUI.Notebook() n:AddTab(GUI.Label(), 'One') n:AddTab(GUI.Label(), 'Two') n:Create() "
          "n.SelectedTabText = 'Two' local s = n.SelectedTabIndex .. n.LastSelectedTabText n:RemoveTab(0) "
          "s = s .. #n.Tabs .. n.SelectedTabText n:Destroy() return s",
            "1Two1Two" },
        { "local n = GUI.Notebook() n:DestroyTab(nil) return #n.Tabs", "0" },
        // A notebook given itself as a page refuses it instead of creating itself for ever.
        { "local n = GUI.Notebook() n:AddTab(n, 'Self') n:Create() local s = #n.Tabs .. #n.Children n:Destroy() "
          "return s",
            "10" },
    };
    for (const Case& item : cases) {
        // All rows share one EXPECT line, so the trace is what tells which chunk failed.
        SCOPED_TRACE(item.chunk);
        EXPECT_EQ(Eval(item.chunk), item.result);
    }
    // Several chunks create controls and destroy them again; the tick runs once they have all
    // returned.
    GUI::Func_Tick();
}

// Every array operation of the graphic list box's selection arrays from Lua, on a created list.
TEST_F(ListsLuaFixture, SelectionArraysThroughEveryOperation)
{
    QEN::StrongPtr<GUI::GraphicListbox> list = GUI::GraphicListbox::Func__New();
    // Must be on for the rows below that expect several selected items; a single-selection list
    // keeps just the last one.
    list->MultiSelect = true;
    QEN::StrongPtr<QEN::Abstract> data = GUI::Label::Func__New();
    // The parent keys build a chain, a over b over c, and d, added below, stands alone. Selecting
    // a therefore brings b and c into the recursive views. Only b carries data, so a selection by
    // that data can mean no other item.
    GUI::GraphicListboxItem a("a", nullptr), b("b", data, "a"), c("c", nullptr, "b");
    // The tags are set before SetItems because the braced list there copies the items; a later
    // change to these locals would not reach the list.
    a.Tag = "ta";
    c.Tag = "tc";
    list->SetItems({ a, b, c, GUI::GraphicListboxItem("d", nullptr) });
    list->Func_Create();
    // The cast is unchecked, so scripter 3 has to be the Lua one, and the same one Eval runs its
    // chunks in, or they would not find G.
    lua_State* state = static_cast<QEN::LuaScripter&>(m_engine->GetScripter(3)).GetState();
    // The script state's globals answer unknown names with an error: the list is stored raw.
    lua_pushglobaltable(state);
    // Key and then value go on top of the globals table, which puts the table at -3 for
    // lua_rawset. That call pops the pair, and the pop after it removes the table, leaving the
    // stack as it was.
    lua_pushstring(state, "G");
    QEN::LuaPushStrongPtr(state, list);
    lua_rawset(state, -3);
    lua_pop(state, 1);
    struct Case {
        const char* chunk;
        const char* result;
    };
    // The order of the rows matters. Indices { 3, 1 } read back as 1,3, in item order; adding key
    // c gives b,c,d; tag ta adds a; removing position 3 drops d; removing b leaves a and c, so
    // position 1 and the last position are both c. Adding index 3 then gives 0,2,3, which the two
    // SetAt rows leave at three entries. The recursive view adds b through its parent a, hence
    // 0,1,2,3.
    const Case cases[] = {
        { "return G.SelectedCount .. G.SelectedIndex .. '[' .. G.SelectedKey .. ']'", "0-1[]" },
        { "return G:_Size_SelectedIndices() .. G:_Size_SelectedRecursiveKeys()", "00" },
        { "G.SelectedIndices = { 3, 1 } return table.concat(G.SelectedIndices, ',')", "1,3" },
        { "G:_Add_SelectedKeys('c') return table.concat(G.SelectedKeys, ',')", "b,c,d" },
        { "G:_InsertAt_SelectedTags(0, 'ta') return table.concat(G.SelectedIndices, ',')", "0,1,2,3" },
        { "G:_RemoveAt_SelectedIndices(3) return table.concat(G.SelectedKeys, ',')", "a,b,c" },
        { "G:_Remove_SelectedKeys('b') return G:_GetAt_SelectedKeys(1) .. G:_GetBackAt_SelectedKeys(0)", "cc" },
        { "G:_Insert_SelectedIndices(2, 3) return table.concat(G.SelectedIndices, ',')", "0,2,3" },
        { "G:_SetAt_SelectedKeys(0, 'x') return G.SelectedCount", "3" },
        { "G:_SetBackAt_SelectedIndices(0, 1) return G:_Size_SelectedIndices()", "3" },
        { "return table.concat(G.SelectedRecursiveIndices, ',') .. ' ' .. G:_GetAt_SelectedRecursiveTags(2) .. "
          "G:_GetBackAt_SelectedRecursiveKeys(0) .. G:_Size_SelectedRecursiveDatas()",
            "0,1,2,3 tcd4" },
        { "G.SelectedData = G:_GetAt_SelectedRecursiveDatas(1) return G.SelectedKey .. G:_Size_SelectedDatas()", "b1" },
        { "G:_Add_SelectedDatas(G:_GetAt_SelectedDatas(0)) return table.concat(G.SelectedKeys, ',')", "b" },
        { "G:_Clear_SelectedTags() return G.SelectedCount .. G.SelectedMappedIndex", "0-1" },
        { "G.SelectedMappedIndex = 1 return G.SelectedKey", "b" },
        { "G.SelectedIndices = 5", "test:1: Array expected but non-array was provided." },
        { "G:_GetAt_SelectedIndices(0, 1)",
            "test:1: Function 'GUI::GraphicListbox::_GetAt_SelectedIndices' expected 1 argument(s), but 2 was "
            "provided. (GUI.GraphicListbox._GetAt_SelectedIndices(Index: int))" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.chunk);
        EXPECT_EQ(Eval(item.chunk), item.result);
    }
    // Takes the list out of the globals before it is destroyed, so no later chunk in this state
    // can reach it by that name.
    Eval("rawset(_G, 'G', nil)");
    list->Func_Destroy();
    GUI::Func_Tick();
}

// Lua handlers of the owner-drawn lists: MeasureItem changes the Area it was given, DrawItem gets the measured one;
// the graphic list's Item is a copy whose own fields do not reach the list while its Selected acts on the widget.
TEST_F(ListsLuaFixture, LuaHandlersMeasureAndDrawRows)
{
    QEN::StrongPtr<GUI::DatalessListbox> rows = GUI::DatalessListbox::Func__New();
    rows->ItemHeight = 20;
    rows->Set_ItemCount(6);
    rows->evt_MeasureItem = Root::Script::Func__New();
    // Only row 2 is made taller; the others keep the ItemHeight of 20.
    rows->evt_MeasureItem->Code = "if Index == 2 then\nArea.Height = 40\nend";
    rows->evt_DrawItem = Root::Script::Func__New();
    // Filling Area shows that the handler can paint, and the globals keep the rectangle each of
    // the first four rows was given. They are written with rawset and read with rawget, since a
    // plain read of an unknown global is an error.
    rows->evt_DrawItem->Code = "RenderContext:DrawFilledRectangle(Area, Root.Color(0, 90, 0, 255))\n"
                               "if Index < 4 then\nrawset(_G, 'Row' .. Index, Area.Y .. '+' .. Area.Height)\nend";
    QEN::StrongPtr<GUI::GraphicListbox> list = GUI::GraphicListbox::Func__New();
    list->MultiSelect = true;
    list->SetItems({ GUI::GraphicListboxItem("first", nullptr, "", nullptr, Root::Vector2(120, 20)),
        GUI::GraphicListboxItem("second", nullptr, "", nullptr, Root::Vector2(120, 20)) });
    list->evt_DrawItem = Root::Script::Func__New();
    // The keys are noted before Item.Key is changed. A repaint writes Seen again, so a change that
    // leaked into the list would show up there as "changed".
    list->evt_DrawItem->Code = "rawset(_G, 'Seen' .. Index, Key .. '/' .. Item.Key .. '/' .. Item.IndexHandle)\n"
                               "Item.Key = 'changed'\n"
                               "if Index == 1 then\nItem.Selected = 1\nend";
    // Self-drawn lists have no natural size; this alignment lets them take the room of the column,
    // so that there are rows to paint. Naming the pointer type gives both lists the one element
    // type the braced list needs.
    for (const QEN::StrongPtr<GUI::Control>& control :
        { QEN::StrongPtr<GUI::Control>(rows), QEN::StrongPtr<GUI::Control>(list) })
        control->Alignment = GUI::Control::Enum_ControlAlignment(1 | 2);
    // The handlers run while the lists are painted here, so the globals exist only from this point
    // on.
    Show({ rows, list });
    // Each pair is top + height: rows 0 to 2 start at 0, 20 and 40, and the 40 high row 2 pushes
    // row 3 down to 80 instead of 60.
    EXPECT_EQ(Eval("return rawget(_G, 'Row0') .. ' ' .. rawget(_G, 'Row1') .. ' ' .. rawget(_G, 'Row2') .. ' ' .. "
                   "rawget(_G, 'Row3')"),
        "0.0+20.0 20.0+20.0 40.0+40.0 80.0+20.0");
    EXPECT_EQ(Eval("return rawget(_G, 'Seen0') .. ' ' .. rawget(_G, 'Seen1')"), "first/first/0 second/second/1");
    EXPECT_EQ(list->Items[0].Key, "first");
    // Set by the handler for index 1 alone, through its copy of the item: the copy still carries
    // the handle that leads to the widget's entry.
    EXPECT_EQ(list->Get_SelectedKeys(), (QEN::Array<String> { "second" }));
    GUI::Func_Tick();
}
