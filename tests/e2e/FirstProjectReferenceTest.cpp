// The reference's defaults against the real player: a project's script makes a new object of every class it can make
// and reads every property its class declares, and each value is the Default its description gives (written as the
// reference shows it, through the player's own text conversion); a handle without a Default is null and an array
// empty. Each Default text reads back as a value of its property's type without an error.
#include "TestPaths.h"
#include "e2e/Display.h"
#include "e2e/QenRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace QENTest;

namespace {

// Values as the descriptions write them: numbers as C's %.7g (%.15g for a double), an enumeration by its constant's
// URI, flags by theirs joined by "|" (no flag: nothing), a record as the brace list of its fields.
const char* const kCheck = R"lua(
local function say(t) Root.Log.Add(Root.LogEntry(Root.LogProcess.App, Root.LogLevel.Info, t)) end
local ARRAY, POINTER, WEAK, CPOINTER, STATIC, TRANSIENT = 1 << 11, 1 << 8, 1 << 9, 1 << 10, 1 << 12, 1 << 20
local function kids(node) local out = {} for _, c in ipairs(node.Children) do out[#out + 1] = c end return out end
local function zero(s) return (s:gsub('^%-0$', '0')) end
local text
local function consts(typeNode)
  local out = {}
  for _, k in ipairs(kids(typeNode)) do if k.NodeType == Root.APINodeType.const then out[#out + 1] = k end end
  return out
end
local function fields(typeNode)
  local chain, out, t = {}, {}, typeNode
  while t ~= null and t.NodeType == Root.APINodeType.class do table.insert(chain, 1, t) t = t.Type end
  for _, c in ipairs(chain) do
    for _, k in ipairs(kids(c)) do
      if k.NodeType == Root.APINodeType.property and k.IsDataMember == 1 and k.Flags & TRANSIENT == 0 then
        out[#out + 1] = k
      end
    end
  end
  return out
end
text = function(v, typeNode, flags, depth)
  if depth > 4 then return '...' end
  if flags & ARRAY ~= 0 then
    local parts = {}
    for i = 1, #v do parts[#parts + 1] = text(v[i], typeNode, flags & ~ARRAY, depth + 1) end
    return '{' .. table.concat(parts, ', ') .. '}'
  end
  if flags & (POINTER | WEAK | CPOINTER) ~= 0 then return v == null and 'null' or 'an object' end
  if typeNode.IsEnumInt == 1 then
    local names = {}
    for i, c in ipairs(consts(typeNode)) do
      local value = typeNode.NodeType == Root.APINodeType.flags and (1 << (i - 1)) or (i - 1)
      if typeNode.NodeType == Root.APINodeType.flags and v & value ~= 0 then names[#names + 1] = c:GetURI() end
      if typeNode.NodeType == Root.APINodeType.enum and v == value then return c:GetURI() end
    end
    return table.concat(names, '|')
  end
  if typeNode.Name == 'bool' then return v == 1 and 'true' or 'false' end
  if math.type(v) == 'integer' then return tostring(v) end
  if type(v) == 'number' then return zero(string.format(typeNode.Name == 'double' and '%.15g' or '%.7g', v)) end
  if type(v) == 'string' then return v end
  if typeNode.IsStructure == 1 then
    local parts = {}
    for _, f in ipairs(fields(typeNode)) do parts[#parts + 1] = text(v[f.Name], f.Type, f.Flags, depth + 1) end
    return '{' .. table.concat(parts, ', ') .. '}'
  end
  return v == null and 'null' or 'an object'
end
-- The value an empty Default stands for: the type's own empty value.
local function empty(k)
  local t, flags = k.Type, k.Flags
  if flags & ARRAY ~= 0 then return '{}' end
  if flags & (POINTER | WEAK | CPOINTER) ~= 0 then return 'null' end
  if t.NodeType == Root.APINodeType.enum then local c = consts(t) return #c > 0 and c[1]:GetURI() or '0' end
  if t.NodeType == Root.APINodeType.flags then return '' end
  if t.Name == 'bool' then return 'false' end
  if t.IsString == 1 then return '' end
  if t.IsStructure == 1 then
    local holder = _G
    for part in t:GetURI():gmatch('[^.]+') do holder = holder[part] end
    return text(holder._New(), t, 0, 0)
  end
  if t.IsClass == 1 then return 'an object' end
  return '0'
end
local described = { DESCRIBED }
local checked, failed = 0, 0
local function check(owner, k, read)
  -- Only what a description declares: a virtual member the player repeats in a derived class holds that class's
  -- value, and a member whose Description says what it holds has no Default to check.
  local kind = described[owner .. '.' .. k.Name]
  if kind == nil or kind == 'described' then return end
  local readable, value = pcall(read)
  if not readable then
    failed = failed + 1
    say('unread ' .. owner .. '.' .. k.Name .. ': ' .. tostring(value))
    return
  end
  local expected
  if kind == 'default' and k.Default ~= '' then
    expected = k.Default
    -- A Default reads back as a value of the property's type: a text it cannot read leaves the value empty.
    local made = Root.Variant._New13(k.Default, k.Type, k.Flags & (ARRAY | POINTER | WEAK))
    if made.Type == null then
      failed = failed + 1
      say('unreadable ' .. owner .. '.' .. k.Name .. ': ' .. k.Default)
    end
  else
    expected = empty(k)
  end
  local found = text(value, k.Type, k.Flags, 0)
  checked = checked + 1
  if found ~= expected then
    failed = failed + 1
    say('differs ' .. owner .. '.' .. k.Name .. ': Default ' .. expected .. ', a new one holds ' .. found)
  end
end
for _, module in ipairs({ MODULES }) do
  local function walk(node, uri, path)
    for _, k in ipairs(kids(node)) do
      if k.NodeType == Root.APINodeType.class then
        local curi = uri .. '.' .. k.Name
        local holder = path[k.Name]
        local ok, object = pcall(function() return k:New() end)
        if not ok or object == null then ok, object = pcall(function() return holder._New() end) end
        for _, p in ipairs(kids(k)) do
          if p.NodeType == Root.APINodeType.property then
            if p.Flags & STATIC ~= 0 then
              check(curi, p, function() return holder[p.Name] end)
            elseif ok and object ~= null then
              check(curi, p, function() return object[p.Name] end)
            end
          end
        end
        walk(k, curi, holder)
      elseif k.NodeType == Root.APINodeType.property and uri == module then
        check(uri, k, function() return path[k.Name] end)
      end
    end
  end
  walk(Root.APINode.FindURI(module), module, _G[module])
end
say('checked ' .. checked .. ', failed ' .. failed)
Root.Quit()
)lua";

// This one list drives three things: which description files are read, which plugins the project
// loads and which namespaces the script walks. A name added here must therefore be a folder and
// file name under API/, a plugin name and a global of the script's Lua state, all spelled alike.
const char* const kModules[] = { "Root", "GUI", "OpenGL", "QRCode", "Console", "Networking", "Audio", "Game",
    "PhysicsBox2D", "PhysicsJolt", "DatabaseMySQL", "TOTP", "OpenAI" };

// Each property the descriptions declare, as "'Owner.Name'", with what its description gives: "default" (a Default),
// "plain" (a handle or array without one: null or empty) or "described" (its Description says what it holds).
std::string DescribedProperties()
{
    // The result is the inside of a Lua table constructor, spliced into the script where DESCRIBED
    // stands. The script's check looks up its dotted owner and property name there and skips a
    // name it doesn't find, so keys must be spelled exactly as the walk builds them.
    std::string table;
    for (const char* module : kModules) {
        std::istringstream lines(ReadFileBytes(SourcePath(std::string("API/") + module + "/" + module + ".xml")));
        // A stack of dotted paths whose last entry is the innermost open class. The module itself
        // is the bottom entry, so properties declared outside a class get the module as owner.
        std::vector<std::string> owners { module };
        // The descriptions are read line by line, not as XML: an element must start its line and
        // have Name as its first attribute to be seen. The raw strings need the "re" delimiter
        // because the patterns themselves contain a parenthesis followed by a quote, which would
        // end a plain raw string.
        const std::regex className(R"re(^\s*<class Name="([^"]+)")re");
        const std::regex propertyName(R"re(^\s*<property Name="([^"]+)")re");
        std::smatch match;
        for (std::string line; std::getline(lines, line);) {
            // A class closed on its own line is not pushed, since no closing tag follows to pop it
            // and every later property would get the wrong owner.
            if (std::regex_search(line, match, className) && line.find("/>") == std::string::npos) {
                owners.push_back(owners.back() + "." + match[1].str());
            } else if (line.find("</class>") != std::string::npos) {
                // Pushes and pops must stay balanced. With Root at the bottom, a class Outer
                // holding a class Inner gives Root, Root.Outer, Root.Outer.Inner, and each closing
                // tag steps back by one.
                owners.pop_back();
            } else if (std::regex_search(line, match, propertyName)) {
                // Default is looked for first, so a property with both attributes is compared with
                // its Default. The leading space keeps a longer attribute name that merely ends in
                // the same word from matching. An empty Default also counts as "default"; the
                // script then expects the type's own empty value, as it does for "plain". Both
                // attributes must be on the property's first line.
                const char* kind = line.find(" Default=\"") != std::string::npos ? "default"
                    : line.find(" Description=\"") != std::string::npos          ? "described"
                                                                                 : "plain";
                // For example, property Size of class Outer in Root with a Default adds
                // ['Root.Outer.Size'] = 'default', and Lua accepts the comma left after the last
                // entry.
                table += "['" + owners.back() + "." + match[1].str() + "'] = '" + kind + "', ";
            }
        }
    }
    return table;
}

std::string Project()
{
    std::string modules, plugins;
    for (const char* module : kModules) {
        modules += std::string(modules.empty() ? "" : ", ") + "'" + module + "'";
        // Root is left out of this list because the project text below declares it separately,
        // with its configuration.
        if (std::string(module) != "Root")
            plugins += std::string("<Plugins Plugin=\"") + module + "\"/>";
    }
    std::string code = kCheck;
    // Each replace takes the first match, and 7 and 9 are the lengths of the two placeholders.
    // MODULES stands later in the script than DESCRIBED, so it is filled first: once the long
    // table is in, a property name containing that word would be found before the placeholder.
    code.replace(code.find("MODULES"), 7, modules);
    code.replace(code.find("DESCRIBED"), 9, DescribedProperties());
    // The whole script travels as one attribute value, and it contains quotes, ampersands and
    // less-than signs, so it has to pass through XmlAttribute.
    return "<Root Name=\"Reference\"><Plugins Plugin=\"Root\"><Config><Root.RootConfig BrandingType=\"NoBranding\"/>"
           "</Config></Plugins>"
        + plugins + "<API NodeType=\"namespace\"><Children NodeType=\"function\" Name=\"Start\"><Script Code=\""
        + XmlAttribute(code) + "\"/></Children></API></Root>";
}

// Returns the messages the script logged through say that begin with the prefix, in log order.
std::vector<std::string> AppLines(const std::string& log, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        // The match may sit anywhere in the line, so whatever the log writes before it is dropped.
        // The 11 is the length of "App [Info] ", which leaves the prefix at the start of the
        // returned text.
        const size_t at = line.find("App [Info] " + prefix);
        if (at != std::string::npos)
            lines.push_back(line.substr(at + 11));
    }
    return lines;
}

} // namespace

TEST(FirstProjectReference, EveryPropertysDefaultIsWhatANewObjectHolds)
{
    QenRunOptions options = GuiRunOptions();
    options.files["project.xml"] = Project();
    // Reading some members of an empty value is an Error, whose box takes OK.
    const std::string answers = ProgramFolder() + std::string("/first-project-reference-answers.txt");
    {
        // The inner scope closes the stream, so all the answers are on disk before the player
        // starts.
        std::ofstream file(answers);
        for (int i = 0; i < 1000; ++i)
            file << "ok\n";
    }
    options.environment["QEN_DIALOG_ANSWERS"] = answers;
    options.timeoutSeconds = 300;
    const QenResult result = RunQen(options);
    // The script logs its summary last, just before it quits. Exactly one such line shows that the
    // walk reached its end; a script that stopped early leaves none, and the assertion then prints
    // the last 20000 bytes of the log and keeps summary[0] from being read out of range.
    const std::vector<std::string> summary = AppLines(result.log, "checked ");
    ASSERT_EQ(summary.size(), 1u) << result.log.substr(result.log.size() > 20000 ? result.log.size() - 20000 : 0)
                                  << result.err;
    int checked = 0, failed = -1;
    ASSERT_EQ(std::sscanf(summary[0].c_str(), "checked %d, failed %d", &checked, &failed), 2) << summary[0];
    std::string faults;
    // The space ending each kind matters: without it "unread" would also match the "unreadable"
    // lines and list them twice.
    for (const char* kind : { "differs ", "unreadable ", "unread " })
        for (const std::string& line : AppLines(result.log, kind))
            faults += line + "\n";
    // Compared before the count so that a failing run names each property with its expected and
    // found values.
    EXPECT_EQ(faults, "");
    // Zero failures alone prove little: were the descriptions not parsed, the table would be
    // empty, each property would be skipped and this would still hold. The lower bound on checked
    // rules that out.
    EXPECT_EQ(failed, 0);
    // Most of the descriptions' 1,600 properties belong to classes a script can make.
    EXPECT_GT(checked, 1000);
    // Sanitizer reports go to the error stream, so in a build with one enabled a memory fault
    // fails the test even when all the values agree.
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}
