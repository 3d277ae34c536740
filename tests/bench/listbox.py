"""The list box row of tests/bench/bench.py: a window with a text box and a list box, written as docs/first-project.md
writes a project, whose text box's Changed script refills the list with the rows that hold the text typed. A tick
script stands in for the keys: every tenth frame it calls the same refill, in turns with "5" (3,439 of 10,000 rows)
and with nothing typed (every row back), and times each frame itself (wall time from one tick to the next, frame limits
and the pacing sleep off). The project reads the list back after each refill and says whether it held the rows it was
given; a run whose list did not is an error, not a figure.

Where a refill's time went: GTK's tree view measured every row's text after each fill, in the one frame that followed
it (the player's loop dispatches everything pending, GTK's row validation among it): about 11,000 instructions a row
for putting the rows in a list store one by one with a signal each, and 30-35 us a row for measuring them; the worst
frame took 35 / 328 / 654 ms at 1,000 / 10,000 / 20,000 rows, against 8 ms with the list drawn by the player
(Theme="Custom"). Now the rows are one line each in the list's one font, so every row takes the first row's height
and GTK measures that row alone, and a fill swaps in a list model filled before the view sees it: the view's own row
tree is about 2,200 instructions a row of what remains, the script's building of its rows most of the rest
(3.4 / 9.3 / 20.8 ms at a load of 5)."""
import games

REFILLS = 12
# The frames of a refill: the one whose tick refills and the one after, where the view takes in the new rows.
FIRST_FRAME, LAST_FRAME = 6, 7
BEFORE_FRAME = 4
BUDGET = 0.050

REFILL = """local rows = {}
for i = 1, App.Rows do
  local name = 'Customer ' .. i
  if Wanted == '' or string.find(name, Wanted, 1, true) then
    rows[#rows + 1] = name
  end
end
local list = Main:Find(GUI.Listbox, 'Names')
list.Items = rows
local first = Wanted == '' and 'Customer 1' or 'Customer ' .. Wanted
if #list.Items ~= #rows or list.Items[1] ~= first or list.Items[#rows] ~= rows[#rows] then
  App.Wrong = App.Wrong + 1
end"""

# Frame f of each ten: the refill at 5, its frames 6 and 7, the frame before it 4.
WATCH = ("""local now = Root.Time.Now().TotalMilliseconds
local before = rawget(_G, 'Before') or {}
rawset(_G, 'Before', before)
if App.Last > 0 then
  local took = now - App.Last
  local f = App.Frames % 10
  App.Frames = App.Frames + 1
  if f == BEFORE_FRAME then
    before[#before + 1] = took
  elseif (f == FIRST_FRAME or f == LAST_FRAME) and App.Frames > 10 then
    App.Worst = math.max(App.Worst, took)
  end
  if f == 5 then
    local k = App.Frames // 10
    if k > REFILLS then
      table.sort(before)
      SAY
      Root.Quit()
      return
    end
    App.Refill(k % 2 == 1 and '5' or '')
  end
end
App.Last = now""".replace("BEFORE_FRAME", str(BEFORE_FRAME)).replace("FIRST_FRAME", str(FIRST_FRAME))
         .replace("LAST_FRAME", str(LAST_FRAME)).replace("REFILLS", str(REFILLS))
         .replace("SAY", games.SAY % "string.format('Refills %d, wrong %d, worst %.3f ms, before median %.3f ms', "
                                     "k - 1, App.Wrong, App.Worst, before[#before // 2 + 1])"))


def project(rows, theme):
    theme_attribute = ' Theme="%s"' % theme if theme else ""
    return """<?xml version="1.0" encoding="UTF-8"?>
<Root Name="BenchListbox">
    <Resources>
        <GUI.WindowResource Name="Main" Type="GUI.Window">
            <Formats><Root.RFInternal/></Formats>
            <Object>
                <GUI.Window Name="Main" Caption="Filter">
                    <Size X="400" Y="500"/>
                    <Children>
                        <GUI.Container Name="Form">
                            <Children>
                                <GUI.Textbox Name="Search">
                                    <Position X="10" Y="10"/>
                                    <Size X="380" Y="28"/>
                                    <Event_Changed Code="App.Refill(this.Text)"/>
                                </GUI.Textbox>
                                <GUI.Listbox Name="Names"%s>
                                    <Position X="10" Y="48"/>
                                    <Size X="380" Y="440"/>
                                </GUI.Listbox>
                            </Children>
                        </GUI.Container>
                    </Children>
                </GUI.Window>
            </Object>
        </GUI.WindowResource>
    </Resources>
    <Plugins Plugin="Root"><Config><Root.RootConfig BrandingType="NoBranding"/></Config></Plugins>
    <Plugins Plugin="GUI"><Config><GUI.Config StartingWindow="Main"/></Config></Plugins>
    <API NodeType="namespace">
        <Children NodeType="property" Name="Rows" Type="int" GeneratedFlags="user"/>
        <Children NodeType="property" Name="Wrong" Type="int" GeneratedFlags="user"/>
        <Children NodeType="property" Name="Frames" Type="int" GeneratedFlags="user"/>
        <Children NodeType="property" Name="Last" Type="double" GeneratedFlags="user"/>
        <Children NodeType="property" Name="Worst" Type="double" GeneratedFlags="user"/>
        <Children NodeType="function" Name="Refill">
            <Children NodeType="arg" Name="Wanted" Type="String"/>
            <Script Code="%s"/>
        </Children>
        <Children NodeType="function" Name="Start">
            <Script Code="App.Rows = %d&#10;App.Refill('')"/>
        </Children>
        <Children NodeType="function" Name="Watch" Flags="tick" TickCallInterval="0">
            <Script Code="%s"/>
        </Children>
    </API>
</Root>
""" % (theme_attribute, games.attribute(REFILL), rows, games.attribute(WATCH))


class Listbox:
    """Runs the project for a row count and keeps the last run's frame before a refill for the measure beside it."""

    def __init__(self, bench):
        # The bench's game runner is asked for when a run starts: the harness's own test makes rows without one.
        self.bench = bench
        self.before = {}

    def worst(self, rows, theme=None):
        """The worst frame of the refills in seconds; the median frame before a refill is kept."""
        runner = self.bench.games
        name = "listbox-%d-%s" % (rows, theme or "default")
        text = runner.run_player(runner.package(name, project(rows, theme)),
                                 runner.environment(QEN_LOG_OPTIONS="DisableFramerateLimits,DisableSleep"))
        wrong = runner.figure(text, r"Refills \d+, wrong (\d+)", "the list box's refills")
        if wrong:
            raise RuntimeError("the list box held other rows than its script gave it in %d refills" % wrong)
        self.before[(rows, theme)] = runner.figure(text, r"before median ([\d.]+) ms", "the list box's frame") / 1000
        return runner.figure(text, r"worst ([\d.]+) ms", "the list box's refills") / 1000

    def frame_before(self, rows, theme=None):
        return self.before[(rows, theme)]


def row(bench):
    """The bench row: (title, goal, measures) as tests/bench/bench.py's rows() lists them. The frame before is the
    same runs' figure, shown beside the worst one without an anchor of its own."""
    lists = Listbox(bench)
    budget = lambda: BUDGET
    return ("a list box refilled by its text box's filter script, %d refills in turns of all rows and those holding "
            "a 5, the System theme: the worst frame of a refill (anchor: the 50 ms budget; below it the median "
            "frame before a refill, the same runs)" % REFILLS, 1.0, [
                ("10,000 rows", "ms", lambda: lists.worst(10000), budget),
                ("before, 10,000 rows", "ms", lambda: lists.frame_before(10000), None, None),
                ("1,000 rows", "ms", lambda: lists.worst(1000), budget, None),
                ("20,000 rows", "ms", lambda: lists.worst(20000), budget, None),
            ])
