// Registration glue of one module: declared records with handles, generated records with their callers.
#include "tools/bindgen/GlueEmitter.h"

#include "Base/Files.h"
#include "Base/StringUtil.h"
#include "tools/bindgen/GlueModel.h"
#include "tools/bindgen/GlueTemplates.h"
#include "tools/bindgen/Template.h"
#include "tools/bindgen/TextLiteral.h"

#include <algorithm>
#include <string_view>

namespace Bindgen {

namespace Shape = GlueTemplates;

namespace {

// Turns a module's description into C++ registration code. The constructor reads the module into
// m_model; Emit walks it in order, and Declared and AddGenerated make one Record per node while
// the caller builders append C++ text to a Block's prologue and return the names the records refer
// to. The text functions then render blocks and records into one file per class, a registration
// file and a handles header. Problems gather in m_errors and do not stop the walk. Names are kept
// unique by m_adaptorCount, which Emit resets for each class.
constexpr std::string_view kConstructorPrefix = "_New";
constexpr std::string_view kStreamSuffix = ":stream";

// The object operations and the native operation each stands for.
struct ObjectOperation {
    // The member name in the description, matched whole by CheckOperation.
    std::string_view name;
    // The name of the trait the generated check puts to the native class.
    const char* trait;
    // The wording for the message that the check shows.
    const char* operation;
};
constexpr ObjectOperation kObjectOperations[] = {
    { "_Copy", "kCopyConstructible", "copy constructor" },
    { "_Move", "kMoveConstructible", "move constructor" },
    { "_Equal", "kEqualityComparable", "equality operator" },
};

// An exception's node: "<URI>:stream" names the stream caller of <URI>.
String ExceptedNode(const String& uri)
{
    // The comparison is strict, so a bare ":stream" is returned as it stands instead of becoming
    // an empty URI. "GUI.Button.Click:stream" gives "GUI.Button.Click".
    return uri.size() > kStreamSuffix.size()
            && std::string_view(uri).substr(uri.size() - kStreamSuffix.size()) == kStreamSuffix
        ? uri.substr(0, uri.size() - kStreamSuffix.size())
        : uri;
}

// The URIs of the tables whose nodes the emitter checks.
std::set<String> LookUpsOf(const GlueExceptions& exceptions, const GlueNatives& natives)
{
    // The constructor passes this set to ReadGlueModule, and Emit later asks Named about the same
    // URIs. A new natives table whose nodes are to be checked through Named must be added here as
    // well. Hooks and late lines are absent because Emit checks them by whether they were used.
    std::set<String> uris;
    for (const auto& [uri, reason] : exceptions.entries)
        uris.insert(ExceptedNode(uri));
    for (const auto& [uri, field] : natives.links)
        uris.insert(uri);
    uris.insert(natives.through.begin(), natives.through.end());
    uris.insert(natives.sequences.begin(), natives.sequences.end());
    for (const auto& [uri, object] : natives.objects)
        uris.insert(uri);
    for (const auto& [uri, reader] : natives.readers)
        uris.insert(uri);
    return uris;
}

// A function that reaches native code through its stream caller: plug-in callbacks, self-tests, ticks,
// callbacks, network functions and constructors.
bool QualifiesForStreamCaller(const GlueMember& function)
{
    const GlueMemberFlags& flags = function.flags;
    // The rfind call with position 0 is a prefix test: "PluginStart" qualifies, "MyPlugin" does
    // not.
    return flags.tick || flags.callback || flags.selfTest || flags.network || flags.constructor
        || function.name.rfind("Plugin", 0) == 0;
}

// The adaptor that names a native member function, on the object or static.
String MemberAdaptor(const String& adaptor, const String& native, bool isStatic)
{
    return RenderTemplate(
        isStatic ? Shape::kStaticAdaptor : Shape::kMethodAdaptor, { { "adaptor", adaptor }, { "native", native } });
}

// "_New" gives the empty number, "_New2" gives 2: the suffix of the creator's native names.
String ConstructorNumber(const GlueMember& constructor)
{
    // A name without the prefix also gives the empty number, so its creator is named like that of
    // "_New".
    return constructor.name.rfind(kConstructorPrefix, 0) == 0 ? constructor.name.substr(kConstructorPrefix.size())
                                                              : String();
}

} // namespace

namespace {

// The adaptor of a function: a class member by its native name, or a module-level function of the namespace.
String FunctionAdaptor(const String& adaptor, const String& native, bool isStatic, bool module, const String& scope)
{
    // A module-level function needs its namespace in the adaptor, and isStatic plays no part for
    // it.
    if (module)
        return RenderTemplate(
            Shape::kFreeAdaptor, { { "adaptor", adaptor }, { "scope", scope }, { "native", native } });
    return MemberAdaptor(adaptor, native, isStatic);
}

// The owner's "plain" mark in the natives table decides the native name: Open stays "Open" for a
// plain owner and is "Func_Open" otherwise.
String NativeFunctionName(const GlueMember& function, bool plain)
{
    return plain ? function.name : "Func_" + function.name;
}

// Splits at blanks only, so the line must have been through CleanLine, which turns tabs into
// blanks. Runs of blanks give no empty words.
std::vector<String> Words(const String& line)
{
    std::vector<String> words;
    for (const String& word : QEN::SplitString(line, " "))
        if (!word.empty())
            words.push_back(word);
    return words;
}

// A line without its comment and surrounding blanks; tabs count as blanks.
String CleanLine(String line)
{
    // The comment is cut before trimming, so a line holding nothing but a comment comes out empty
    // and the parsers skip it.
    const size_t comment = line.find('#');
    if (comment != String::npos)
        line.erase(comment);
    for (char& c : line)
        if (c == '\t' || c == '\r')
            c = ' ';
    return QEN::TrimString(line, " ");
}

} // namespace

// The first word of a line is the URI and the rest its reason. A line without a reason is reported
// and not entered, so its node keeps all its requirements. A second line for the same URI replaces
// the first reason.
GlueExceptions GlueExceptions::Parse(const String& text)
{
    GlueExceptions exceptions;
    for (const String& raw : QEN::SplitString(text, "\n")) {
        const String line = CleanLine(raw);
        if (line.empty())
            continue;
        const size_t space = line.find(' ');
        if (space == String::npos) {
            exceptions.errors.push_back(line + ": an exception needs its reason on the same line");
            continue;
        }
        // "GUI.Window.Open   not ported yet" gives the key "GUI.Window.Open" and the reason "not
        // ported yet"; the trim removes the extra blanks between them.
        exceptions.entries[line.substr(0, space)] = QEN::TrimString(line.substr(space + 1), " ");
    }
    return exceptions;
}

// The first word picks the line kind and each kind has a fixed word count; whatever matches no
// keyword is taken as an owner line. A malformed line goes to errors and parsing goes on. A new
// keyword therefore needs its own branch before the owner form, or its lines would be read as
// owners.
GlueNatives GlueNatives::Parse(const String& text)
{
    GlueNatives natives;
    for (const String& raw : QEN::SplitString(text, "\n")) {
        const String line = CleanLine(raw);
        if (line.empty())
            continue;
        const std::vector<String> words = Words(line);
        if (!words.empty() && words[0] == "after") {
            // The hook is keyed by the URI of the node it runs after, so a second "after" line for
            // that node replaces the first.
            if (words.size() != 4)
                natives.errors.push_back(line + ": expected \"after <URI> <function> <header>\"");
            else
                natives.hooks[words[1]] = { words[2], words[3] };
            continue;
        }
        if (!words.empty() && words[0] == "link") {
            // The field named here takes precedence over the link the model itself reports; see
            // LinkFieldOf.
            if (words.size() != 3)
                natives.errors.push_back(line + ": expected \"link <array URI> <field>\"");
            else
                natives.links[words[1]] = words[2];
            continue;
        }
        if (!words.empty() && words[0] == "through") {
            if (words.size() != 2)
                natives.errors.push_back(line + ": expected \"through <array URI>\"");
            else
                natives.through.insert(words[1]);
            continue;
        }
        if (!words.empty() && words[0] == "object") {
            if (words.size() != 4)
                natives.errors.push_back(line + ": expected \"object <type URI> <class> <header>\"");
            else
                natives.objects[words[1]] = { words[2], words[3] };
            continue;
        }
        if (!words.empty() && words[0] == "reader") {
            if (words.size() != 4)
                natives.errors.push_back(line + ": expected \"reader <array URI> <C++ type> <header>\"");
            else
                natives.readers[words[1]] = { words[2], words[3] };
            continue;
        }
        if (!words.empty() && words[0] == "sequence") {
            if (words.size() != 2)
                natives.errors.push_back(line + ": expected \"sequence <array URI>\"");
            else
                natives.sequences.insert(words[1]);
            continue;
        }
        // The enumerations' and type rows' lines belong to the enum writer, which checks them.
        if (!words.empty()
            && (words[0] == "enum" || words[0] == "types" || words[0] == "abstract" || words[0] == "glued"
                || words[0] == "custom" || words[0] == "unbound"))
            continue;
        if (!words.empty() && words[0] == "late") {
            if (words.size() != 2)
                natives.errors.push_back(line + ": expected \"late <URI>\"");
            else
                natives.late.insert(words[1]);
            continue;
        }
        // Two words make an ordinary owner line, and a third one is accepted only when it is
        // "plain".
        if (words.size() < 2 || words.size() > 3 || (words.size() == 3 && words[2] != "plain")) {
            natives.errors.push_back(line + ": expected \"<owner> <header> [plain]\"");
            continue;
        }
        // Lines for the same owner add up. "GUI.Window A.h" followed by "GUI.Window B.h plain"
        // leaves the headers A.h and B.h and marks the owner plain; once set, the mark is not
        // taken back by a later line.
        Owner& owner = natives.owners[words[0]];
        owner.headers.push_back(words[1]);
        owner.plain = owner.plain || words.size() == 3;
    }
    return natives;
}

// Reading the model needs the exceptions and natives already in place, and the module name needs
// the model. Members are initialised in the order the class declares them, whatever this list
// says, so the declarations must keep that order.
GlueEmitter::GlueEmitter(const QEN::StrongPtr<Root::APINode>& module, String inputName, GlueExceptions exceptions,
    GlueNatives natives, String sourceFolder, HeaderIndex headerIndex)
    : m_inputName(std::move(inputName))
    , m_exceptions(std::move(exceptions))
    , m_natives(std::move(natives))
    , m_model(ReadGlueModule(module, LookUpsOf(m_exceptions, m_natives)))
    , m_moduleName(m_model.name)
    , m_sourceFolder(std::move(sourceFolder))
    , m_headerIndex(std::move(headerIndex))
{
}

// On failure the header is returned as written, so that emission can go on and report further
// problems; the recorded error is what marks the run as failed.
String GlueEmitter::ResolvedHeader(const String& header)
{
    String path;
    String problem;
    if (m_headerIndex.Resolve(m_moduleName, header, path, problem))
        return path;
    m_errors.push_back(header + ": the natives table names a header the index does not find: " + problem);
    return header;
}

// Replaces the headers in the natives tables in place. Emit calls it before any glue is made,
// because HeadersOf, OwnerOf, NativeTypeOf and the hook code copy these paths straight into the
// include lists.
void GlueEmitter::ResolveNativesHeaders()
{
    for (auto& [uri, owner] : m_natives.owners)
        for (String& header : owner.headers)
            header = ResolvedHeader(header);
    for (auto& [uri, hook] : m_natives.hooks)
        hook.header = ResolvedHeader(hook.header);
    for (auto& [uri, object] : m_natives.objects)
        object.header = ResolvedHeader(object.header);
    for (auto& [uri, reader] : m_natives.readers)
        reader.header = ResolvedHeader(reader.header);
}

// Matches the member's exact URI. An entry with ":stream" does not exclude the member; Declared
// looks that one up by itself.
bool GlueEmitter::Excluded(const GlueMember& member) const
{
    return m_exceptions.Has(member.uri);
}

// An unknown URI yields a shared empty node instead of a null, so callers can test its fields
// directly. The static object also keeps the returned reference valid. Only URIs collected by
// LookUpsOf can be expected here.
const GlueNamedNode& GlueEmitter::Named(const String& uri) const
{
    static const GlueNamedNode kMissing;
    auto found = m_model.named.find(uri);
    return found != m_model.named.end() ? found->second : kMissing;
}

// The dot belongs to the prefix: in module GUI, "GUI.Items" passes while "GUITools.Items" does
// not.
bool GlueEmitter::OwnArrayProperty(const String& uri) const
{
    return uri.rfind(m_moduleName + ".", 0) == 0 && Named(uri).arrayProperty;
}

// An empty require means that the caller tolerates the gap, because the node is excepted or needs
// no native. The builders can thus report each failure without asking first.
void GlueEmitter::Require(const String& require, const String& problem)
{
    if (!require.empty())
        m_errors.push_back(require + ": " + problem);
}

std::vector<GlueFile> GlueEmitter::Emit()
{
    // Everything gathered by an earlier call is dropped first, so that blocks, handles and error
    // texts do not pile up.
    m_blocks.clear();
    m_moduleBlock = Block();
    m_moduleBlock.className = "_Module";
    m_moduleBlock.classURI = m_model.uri;
    m_moduleRuns.clear();
    m_moduleGenerated.clear();
    m_handles.clear();
    // Starts from the problems found while parsing the inputs; the assignment also discards the
    // errors of an earlier call.
    m_errors = m_exceptions.errors;
    m_errors.insert(m_errors.end(), m_natives.errors.begin(), m_natives.errors.end());
    m_errors.insert(m_errors.end(), m_headerIndex.Errors().begin(), m_headerIndex.Errors().end());
    m_headerErrors.clear();
    ResolveNativesHeaders();
    String problem;
    // The path found here is included by RegistrationText, so the lookup must come before the
    // files are rendered.
    if (!m_headerIndex.Find(m_moduleName, m_moduleName + "Module.h", m_moduleHeader, problem))
        m_errors.push_back(m_moduleName + ": the module's registration header is missing: " + problem);
    m_missingHeaders.clear();
    m_usedHooks.clear();
    m_usedLate.clear();
    m_adaptorCount = 0;
    // An exception or a natives line that names no node is stale.
    for (const auto& [uri, reason] : m_exceptions.entries) {
        // Entries for other modules are passed over, so one exceptions table can cover several
        // modules. The ":stream" ending is removed before the lookup, because the model knows the
        // node only by its plain URI.
        if (uri.rfind(m_moduleName + ".", 0) == 0 && !Named(ExceptedNode(uri)).resolved)
            m_errors.push_back(uri + ": the exceptions name a node the description does not have");
    }
    // Collects neighbouring module-level members until a class interrupts them, so that
    // registration can follow the order of the description.
    std::vector<Record> run;
    // The module's own callers share one file: their numbers run on across the classes.
    int moduleCount = 0;
    for (const GlueModule::Child& child : m_model.children) {
        if (child.isClass) {
            // The number stored with a run is the count of classes finished before it.
            // RegistrationText uses it to place the run in front of the class with that index. The
            // clear afterwards gives the moved-from vector a defined empty state.
            if (!run.empty())
                m_moduleRuns.emplace_back(m_blocks.size(), std::move(run));
            run.clear();
            const GlueClass& owner = m_model.classes[child.index];
            Block block;
            block.className = owner.name;
            // Numbered per class, so that a change in one class leaves the other files unchanged.
            m_adaptorCount = 0;
            EmitClass(owner, block);
            m_blocks.push_back(std::move(block));
            continue;
        }
        const GlueMember& member = m_model.members[child.index];
        // Secret members get no record, apart from events, which still need their record and
        // handle.
        if (member.declared && (!member.flags.secret || member.kind == GlueMember::Kind::Event)) {
            // Swaps the class counter for the module's own and back again. If the first module
            // members used numbers 1 and 2 and a class then used 1 to 5, the next module member
            // gets 3. Without the swap it would go on from the class's count and could repeat a
            // name in the registration file.
            std::swap(m_adaptorCount, moduleCount);
            run.push_back(Declared(member, true, m_moduleBlock));
            std::swap(m_adaptorCount, moduleCount);
        }
    }
    if (!run.empty())
        m_moduleRuns.emplace_back(m_blocks.size(), std::move(run));
    // The check has to follow the walk, because Declared marks a hook as used when it meets the
    // node.
    for (const auto& [uri, hook] : m_natives.hooks)
        if (!m_usedHooks.count(uri))
            m_errors.push_back(
                uri + ": the natives table runs " + hook.function + " after a node that is not declared");
    // StoreLate fills the used set and runs for classes only, so a late line that names a
    // module-level member ends up here too.
    for (const String& uri : m_natives.late)
        if (!m_usedLate.count(uri))
            m_errors.push_back(
                uri + ": the natives table stores late the caller of a node that is no class's callback member");
    // A link or through line must name an array property of the module, bound yet or not.
    for (const auto& [uri, field] : m_natives.links)
        if (!OwnArrayProperty(uri))
            m_errors.push_back(uri + ": the natives table links the elements of a node that is no array property");
    for (const String& uri : m_natives.through)
        if (!OwnArrayProperty(uri))
            m_errors.push_back(
                uri + ": the natives table stores through its property a node that is no array property");
    for (const String& uri : m_natives.sequences)
        if (!OwnArrayProperty(uri))
            m_errors.push_back(uri + ": the natives table reads as a sequence a node that is no array property");
    // A reader and a sequence both decide the type a Lua setter accepts, so one array cannot have
    // both.
    for (const auto& [uri, reader] : m_natives.readers)
        if (!OwnArrayProperty(uri) || m_natives.sequences.count(uri))
            m_errors.push_back(uri
                + ": the natives table gives a reader to a node that is no array property, or to "
                  "a sequence");
    // An "object" line is meant for types without a node, since NativeTypeOf consults that table
    // for unresolved types alone. A line for a resolved type would have no effect and is reported.
    for (const auto& [uri, object] : m_natives.objects) {
        if (Named(uri).resolved)
            m_errors.push_back(uri + ": the natives table names the class of a type that has a node of its own");
    }
    // The module's own generated part comes last: its properties' hidden nodes and its branch lists.
    m_adaptorCount = moduleCount;
    for (const GlueMember& member : m_model.members)
        AddGenerated(member, m_moduleBlock, m_moduleGenerated);

    // HeadersOf is const and leaves its failures in m_headerErrors; they join the others after the
    // last call that can look up a header.
    m_errors.insert(m_errors.end(), m_headerErrors.begin(), m_headerErrors.end());

    // Rendering comes last because the registration file lists every class block, and the handles
    // header every handle gathered during the walk.
    std::vector<GlueFile> files;
    for (const Block& block : m_blocks)
        files.push_back({ block.className + ".gen.cpp", ClassFileText(block) });
    files.push_back({ m_moduleName + "Registration.gen.cpp", RegistrationText() });
    files.push_back({ m_moduleName + "Handles.gen.h", HandlesText() });
    return files;
}

// Builds the record of a node in stages, from what each node needs to what only a bound one gets.
// The handle comes first, then the hook, then the network id, and only then the test that may end
// the work. A secret, excepted or ownerless member therefore still has a handle and keeps its
// place in the registration. The returned record holds names; the C++ behind them is already in
// the block.
GlueEmitter::Record GlueEmitter::Declared(const GlueMember& member, bool ownerBound, Block& block)
{
    Record record { member.uri, member.handle, {}, {}, {} };
    // Taken before any early return, so that the handles header declares the handle even when the
    // node gets no caller.
    m_handles.push_back(record.handle);
    auto hook = m_natives.hooks.find(record.uri);
    if (hook != m_natives.hooks.end()) {
        record.after = hook->second.function;
        // The record carries the function's name, while the extra kAfter constant goes into the
        // prologue and brings the hook's header with it. The URI is then marked as used for the
        // check at the end of Emit.
        AddCaller(block, { hook->second.header }, {}, "kAfter" + std::to_string(++m_adaptorCount),
            RenderTemplate(Shape::kAfterExpression, { { "function", hook->second.function } }), Shape::kAfterType, {});
        m_usedHooks.insert(record.uri);
    }
    // A network function takes its id whether or not its glue is left out: the ids travel on the wire.
    const bool network = IsNetworkFunction(member) && !member.flags.secret;
    if (network)
        RegisterNetworkFunction(record, block);
    // A record returned here has its URI, its handle and perhaps a hook or network data, but no
    // stream or Lua caller.
    if (member.flags.secret || !ownerBound || Excluded(member))
        return record;
    const String& uri = record.uri;
    if (member.kind == GlueMember::Kind::Function) {
        const GlueMemberFlags& flags = member.flags;
        // Constructors also begin with an underscore ("_New"), so they have to be taken out before
        // the other names of that form count as object operations.
        const bool operation = !member.name.empty() && member.name[0] == '_' && !flags.constructor;
        // Intrinsics are written by the script transcriber; branch kinds get their branch-list node. An object
        // operation gets no caller, but its native operation must exist or the member be excepted.
        const String require = flags.intrinsic || flags.cloner || flags.branches ? String() : uri;
        // A module-level function is a plain name of the namespace: only those that must be bound are named.
        if (require.empty() && member.owner.kind == GlueOwner::Kind::Namespace)
            return record;
        // Network functions are completed by NetworkFunctionOf and leave here, before the ordinary
        // stream and Lua callers are built.
        if (network) {
            NetworkFunctionOf(member, record, block, require);
            return record;
        }
        // "<URI>:stream" leaves only the stream caller to the exceptions.
        record.streamCaller = StreamCallerOf(member, block, m_exceptions.Has(uri + ":stream") ? String() : require);
        // The order of the tests matters: constructors, cloners and callbacks each have their own
        // call form, and a function falls through to the ordinary method form only when none of
        // them fits. An object operation gets a compile check instead of a caller.
        if (flags.constructor)
            record.luaCaller = LuaConstructorOf(member, block, require);
        else if (flags.cloner)
            record.luaCaller = LuaClonerOf(member, block);
        else if (flags.tick || flags.callback)
            record.luaCaller = LuaCallbackOf(member, block, require);
        else if (!operation)
            record.luaCaller = LuaMethodOf(member, block, require, record.plainCaller);
        else
            CheckOperation(member, block, require);
    } else if (member.kind == GlueMember::Kind::Property) {
        // The glue is cached in the block, so AddGenerated later finds the same names for the
        // hidden getter and setter nodes instead of writing the adaptors twice.
        const LuaPropertyGlue& glue = LuaPropertyOf(member, block, uri);
        record.luaCaller = glue.getter;
        record.luaSetter = glue.setter;
        record.plainCaller = glue.plainGetter;
        record.fieldReader = glue.fieldGetter;
    }
    return record;
}

// Fills the block in registration order: the type binding, the declared members, the generated
// nodes, and last the late stores. An unbound class goes through the same steps and keeps its
// records, only without callers.
void GlueEmitter::EmitClass(const GlueClass& owner, Block& block)
{
    block.classURI = owner.uri;
    block.bound = !m_exceptions.Has(block.classURI);
    if (block.bound) {
        const std::vector<String> headers = HeadersOf(owner);
        for (const String& header : headers) {
            // Existence is tested only when a source folder was given. A header that does not
            // exist unbinds the class, so the error here stands alone and no member adds an
            // include of that file.
            if (!m_sourceFolder.empty() && !QEN::PathExists(m_sourceFolder + "/" + header)) {
                m_errors.push_back(block.classURI + ": its native header " + header
                    + " does not exist; name its header in the natives table or list the class in the exceptions");
                block.bound = false;
            }
        }
        if (block.bound)
            AddCaller(block, { headers.begin(), headers.end() }, {}, "kBindType",
                RenderTemplate(Shape::kBindExpression, { { "class", owner.path } }), Shape::kBindType, {});
    }
    for (const GlueMember& member : owner.members) {
        if (member.declared && (!member.flags.secret || member.kind == GlueMember::Kind::Event))
            block.records.push_back(Declared(member, block.bound, block));
    }
    // Declared members are all entered before the first hidden node, so the records of a class
    // form two groups, each in member order.
    for (const GlueMember& member : owner.members)
        AddGenerated(member, block, block.records);
    // Must stay last, because it hangs its step on the final record of the block.
    StoreLate(block);
}

// Moves the Lua caller of a listed member out of its record into a function that runs after the
// class's last record. The member is thus registered in its usual place, while its caller is
// stored once the rest of the class stands.
void GlueEmitter::StoreLate(Block& block)
{
    for (Record& record : block.records) {
        // Hidden nodes have no handle, and the generated function needs one to name its target.
        if (!m_natives.late.count(record.uri) || record.handle.empty())
            continue;
        m_usedLate.insert(record.uri);
        // A member without a native yet has no caller to store; the step stands all the same.
        const String caller = record.luaCaller.empty() ? String("nullptr") : record.luaCaller;
        // The plain and field forms go together with the Lua caller, so that the record itself
        // carries no reading or calling form ahead of the late step.
        record.luaCaller.clear();
        record.plainCaller.clear();
        record.fieldReader.clear();
        // This may be the late record itself when it stands last. The list is not resized in this
        // loop, so the reference holds.
        Record& last = block.records.back();
        // A record has room for one following function. A hook on the last record, or a second
        // late member in the same class, finds the place taken and is reported.
        if (!last.after.empty()) {
            m_errors.push_back(record.uri + ": the late store and a natives hook share the class's last record");
            continue;
        }
        const String number = std::to_string(++m_adaptorCount);
        const String function = "StoreLate" + number;
        block.prologue.push_back(RenderTemplate(Shape::kStoreLate,
            { { "uri", record.uri }, { "function", function }, { "module", m_moduleName }, { "handle", record.handle },
                { "caller", caller } }));
        // The function is written into the block's prologue, so its name is qualified with the
        // block's scope, for example "Glue_GUI_Window::StoreLate7".
        last.after = Scope(block) + "::" + function;
    }
}

// Adds the records of nodes that have no declaration of their own: branch lists, and the accessors
// of a property. The results go to out, which is the block's own list for a class and
// m_moduleGenerated for the module, while the C++ text goes to the block in both cases.
void GlueEmitter::AddGenerated(const GlueMember& member, Block& block, std::vector<Record>& out)
{
    if (member.kind == GlueMember::Kind::Function && member.flags.branchList) {
        if (member.flags.secret)
            return;
        Record record { member.uri, member.handle, {}, {}, {} };
        m_handles.push_back(record.handle);
        out.push_back(std::move(record));
        return;
    }
    if (member.kind != GlueMember::Kind::Property || member.flags.secret)
        return;
    // A copy of an inherited member uses the base's hidden nodes; a redeclared one was spawned none.
    if (member.flags.inheritedCopy || member.flags.overrider)
        return;
    // A read-only array keeps its three reading operations and gets neither the eight writing ones
    // nor a setter.
    const bool readonly = member.flags.readonly;
    std::vector<GlueAccessor> kinds;
    if (member.value.array) {
        kinds = { GlueAccessor::GetAt, GlueAccessor::GetBackAt, GlueAccessor::Size };
        if (!readonly)
            kinds.insert(kinds.end(),
                { GlueAccessor::Add, GlueAccessor::InsertAt, GlueAccessor::Insert, GlueAccessor::RemoveAt,
                    GlueAccessor::Remove, GlueAccessor::SetAt, GlueAccessor::SetBackAt, GlueAccessor::Clear });
    }
    // The shared empty node stands for the setter of a read-only property, so the code below needs
    // to test only whether it is present.
    static const GlueHiddenNode kNone;
    const GlueHiddenNode& getter = member.Hidden(GlueAccessor::Getter);
    const GlueHiddenNode& setter = readonly ? kNone : member.Hidden(GlueAccessor::Setter);
    // Every hidden node is looked up even where it gets no caller (a class or member without a native yet), so a
    // description that lacks one stops the start-up all the same; a setter node is looked up once per store.
    if (!block.bound || Excluded(member)) {
        // These records mirror those of the bound case with the callers left empty. The setter is
        // entered twice here as well, because its stream caller and its Lua caller take one record
        // each below.
        if (getter.present)
            out.push_back({ getter.uri, {}, {}, {}, {} });
        if (setter.present) {
            out.push_back({ setter.uri, {}, {}, {}, {} });
            out.push_back({ setter.uri, {}, {}, {}, {} });
        }
        for (GlueAccessor kind : kinds)
            if (const GlueHiddenNode& operation = member.Hidden(kind); operation.present)
                out.push_back({ operation.uri, {}, {}, {}, {} });
        return;
    }
    // For a declared property this returns the glue that Declared has already made; for others the
    // adaptors are written now.
    const LuaPropertyGlue& glue = LuaPropertyOf(member, block, member.uri);
    if (getter.present)
        out.push_back({ getter.uri, {}, {}, glue.getter, {} });
    if (setter.present) {
        // An excepted setter passes an empty requirement: the caller is still built when it can
        // be, but its absence is no error.
        String caller = SetterStreamCallerOf(member, block, m_exceptions.Has(setter.uri) ? String() : setter.uri);
        out.push_back({ setter.uri, {}, caller, {}, {} });
        out.push_back({ setter.uri, {}, {}, glue.setter, {} });
    }
    for (GlueAccessor kind : kinds) {
        const GlueHiddenNode& operation = member.Hidden(kind);
        // The operation map is empty when the property could not be bound, or when its native type
        // is no array. The record is still entered, with an empty caller.
        auto found = glue.arrayOperations.find(kind);
        if (operation.present)
            out.push_back(
                { operation.uri, {}, {}, found != glue.arrayOperations.end() ? found->second : String(), {} });
    }
}

// Nested classes use the headers of their outermost class: for GUI.Window.Row the lookup is for
// the owner GUI.Window and then for "Window.h". A line in the natives table wins over the index
// and may give several headers. A failed lookup returns an empty list and records one message, so
// the caller can go on.
std::vector<String> GlueEmitter::HeadersOf(const GlueClass& owner) const
{
    auto listed = m_natives.owners.find(owner.topURI);
    if (listed != m_natives.owners.end())
        return listed->second.headers;
    String path;
    String problem;
    if (m_headerIndex.Find(owner.module, owner.topName + ".h", path, problem))
        return { path };
    m_headerErrors.insert(
        owner.topURI + ": " + problem + "; name its header in the natives table or list the class in the exceptions");
    return {};
}

String GlueEmitter::LinkFieldOf(const GlueMember& property) const
{
    // A "link" line of the natives table overrides the field the model reports. An empty result
    // means that the elements have no pointer back to their owner.
    auto listed = m_natives.links.find(property.uri);
    if (listed != m_natives.links.end())
        return listed->second;
    // A class-level array has no owner to point back at; the model reads links of owned arrays only.
    return property.parentLink;
}

// Finds the native class or namespace that holds a member, and fills owner and headers for the
// adaptors. False means there is none; headers are added only after the checks have passed, so a
// refusal leaves the set as it was.
bool GlueEmitter::OwnerOf(const GlueMember& member, Owner& owner, std::set<String>& headers) const
{
    if (member.flags.secret)
        return false;
    if (member.owner.kind == GlueOwner::Kind::Namespace) {
        // Module-level members have no default header: without an owner line for the namespace
        // they count as having no native.
        auto listed = m_natives.owners.find(member.owner.uri);
        if (listed == m_natives.owners.end())
            return false;
        headers.insert(listed->second.headers.begin(), listed->second.headers.end());
        owner.module = true;
        owner.type = "QEN::Glue::ModuleScope";
        owner.scope = member.owner.name;
        owner.plain = listed->second.plain;
        return true;
    }
    if (member.owner.kind != GlueOwner::Kind::Class)
        return false;
    const GlueClass& parent = m_model.classes[member.owner.classIndex];
    // The test uses the outermost class, so an exception for GUI.Window also covers the members of
    // GUI.Window.Row.
    if (m_exceptions.Has(parent.topURI))
        return false;
    for (const String& header : HeadersOf(parent))
        headers.insert(header);
    // Without an owner line the class is not plain, and its functions are looked up under their
    // "Func_" names.
    auto listed = m_natives.owners.find(parent.topURI);
    owner.plain = listed != m_natives.owners.end() && listed->second.plain;
    owner.type = parent.path;
    return true;
}

// The native type that carries a value of the type through a parameter stream; of kind none when it cannot.
NativeType GlueEmitter::NativeTypeOf(const GlueType& type, const GlueValueFlags& value, std::set<String>& headers) const
{
    using Kind = NativeType::Kind;
    // A borrowed object (a stream given by reference) crosses as the record Lua holds.
    if (value.cpointer) {
        // Only a single object can be borrowed; an array or any other type has no native form in
        // this case.
        if (type.kind != GlueType::Kind::Class || value.array)
            return {};
        const GlueClass& owner = m_model.classes[type.classIndex];
        for (const String& header : HeadersOf(owner))
            headers.insert(header);
        return { Kind::Borrowed, owner.path };
    }
    // A missing type, such as that of a function without a result, gives Void, which differs from
    // the empty result for a type that cannot be carried.
    if (type.kind == GlueType::Kind::None)
        return { Kind::Void, {} };
    NativeType native;
    // Names are matched exactly, and one that is not listed has no native form. String and
    // LocalizedString share the native String.
    static const std::map<String, String> intrinsics = { { "byte", "uint8_t" }, { "short", "int16_t" },
        { "int", "int32_t" }, { "Long", "int64_t" }, { "float", "float" }, { "double", "double" }, { "bool", "bool" },
        { "String", "String" }, { "LocalizedString", "String" }, { "Abstract", "QEN::Abstract" } };
    if (type.kind == GlueType::Kind::Intrinsic) {
        auto found = intrinsics.find(type.name);
        if (found == intrinsics.end())
            return {};
        native = { Kind::Value, found->second };
    } else if (type.kind == GlueType::Kind::Enumeration) {
        // A single enumeration value needs no type name here, while an array of them has no native
        // form.
        if (value.array)
            return {};
        return { Kind::Enum, {} };
    } else if (auto object
               = type.kind == GlueType::Kind::Unresolved ? m_natives.objects.find(type.name) : m_natives.objects.end();
               object != m_natives.objects.end()) {
        // An engine object without a node of its own is always held by a handle.
        headers.insert(object->second.header);
        // Returned at once, so the pointer and weak flags below do not change the strong holder.
        return { Kind::Object, object->second.type, NativeType::Holder::Strong, value.array };
    } else if (type.kind == GlueType::Kind::Class) {
        const GlueClass& owner = m_model.classes[type.classIndex];
        // A class without a native yet carries no value.
        if (m_exceptions.Has(owner.topURI))
            return {};
        for (const String& header : HeadersOf(owner))
            headers.insert(header);
        native = { Kind::Object, owner.path };
    } else {
        return {};
    }
    // Weak is tested first and wins when both flags are set.
    if (value.weak)
        native.holder = NativeType::Holder::Weak;
    else if (value.pointer)
        native.holder = NativeType::Holder::Strong;
    native.array = value.array;
    return native;
}

// The argument types of a function as template arguments (", T1, T2"), and how many are required; false when one
// has no native form.
bool GlueEmitter::ArgumentList(
    const GlueMember& function, std::set<String>& headers, String& arguments, int& required) const
{
    // The required count is the position of the last argument without a default: (a, b = 1, c)
    // requires 3 and (a, b = 1) requires 1. When no argument lacks a default, required keeps the
    // value the caller gave it. After a false return the argument text may be half filled and must
    // not be used.
    int index = 0;
    for (const GlueArgument& argument : function.arguments) {
        ++index;
        const NativeType type = NativeTypeOf(argument.type, argument.value, headers);
        if (!type.Carries())
            return false;
        arguments += ", " + type.Text();
        if (argument.defaultText.empty())
            required = index;
    }
    return true;
}

// Adds the headers that exist to the block. One that does not exist is reported on its first use
// in the whole run and left out of the includes; without a source folder no file is tested.
void GlueEmitter::AddHeaders(Block& block, const std::set<String>& headers)
{
    for (const String& header : headers) {
        if (!m_sourceFolder.empty() && !QEN::PathExists(m_sourceFolder + "/" + header)) {
            if (m_missingHeaders.insert(header).second)
                m_errors.push_back(header + ": a header the " + m_moduleName + " glue needs does not exist");
            continue;
        }
        block.headers.insert(header);
    }
}

// Appends one named caller to the prologue, with its headers, the declarations it relies on and,
// where require is set, a compile-time requirement. Entries keep the order of the calls, and C++
// needs a name declared before its use, so a caller that reuses an adaptor must be added after the
// one that declares it.
void GlueEmitter::AddCaller(Block& block, const std::set<String>& headers, const String& declarations,
    const String& name, const String& expression, const String& type, const String& require)
{
    AddHeaders(block, headers);
    // The declarations stand in front of the caller in the same text, because its expression names
    // them.
    String text = declarations.empty()
        ? String()
        : RenderTemplate(GlueTemplates::kDeclarations, { { "declarations", declarations } });
    text
        += RenderTemplate(GlueTemplates::kCaller, { { "type", type }, { "name", name }, { "expression", expression } });
    // The message names the node's URI and the module, so that whoever compiles the glue can find
    // the member. An empty require leaves this part out, and a caller without a native is then
    // accepted.
    if (!require.empty()) {
        const String message
            = RenderTemplate(GlueTemplates::kRequiredMessage, { { "uri", require }, { "module", m_moduleName } });
        text += RenderTemplate(GlueTemplates::kRequired, { { "name", name }, { "message", QuotedLiteral(message) } });
    }
    block.prologue.push_back(std::move(text));
}

// Writes an adaptor and a stream caller for a function that qualifies and returns the caller's
// name. An empty result means that the function needs none or has no native form; in the second
// case Require has reported it, unless the gap is excepted.
String GlueEmitter::StreamCallerOf(const GlueMember& function, Block& block, const String& require)
{
    if (function.flags.secret || !QualifiesForStreamCaller(function))
        return {};
    std::set<String> headers;
    Owner owner;
    if (!OwnerOf(function, owner, headers)) {
        Require(require, "its owner has no native");
        return {};
    }
    // A record constructor finds a resource it takes by the URI the stream holds.
    const bool isRecord
        = function.owner.kind == GlueOwner::Kind::Class && m_model.classes[function.owner.classIndex].record;
    const bool recordConstructor = function.flags.constructor && isRecord;
    String arguments;
    // The loop does the work of ArgumentList by itself because a record constructor may have to
    // wrap single types.
    for (const GlueArgument& argument : function.arguments) {
        const NativeType native = NativeTypeOf(argument.type, argument.value, headers);
        if (!native.Carries()) {
            Require(require, "argument " + argument.name + " has no native form");
            return {};
        }
        String type = native.Text();
        // Only single resources held by a pointer are wrapped: a strong or weak resource argument
        // of a record constructor becomes "QEN::Glue::ByURI<...>". Arrays and resources held by
        // value keep their own type.
        if (recordConstructor && argument.type.kind == GlueType::Kind::Class
            && m_model.classes[argument.type.classIndex].resource && !argument.value.array
            && (argument.value.pointer || argument.value.weak))
            type = "QEN::Glue::ByURI<" + type + ">";
        arguments += ", " + type;
    }
    // The number is taken after the checks, so a function without a native form uses none up.
    const String number = std::to_string(++m_adaptorCount);
    const String adaptor = "Adaptor" + number;
    const String caller = "kStream" + number;
    // A constructor has no native member to name, so its adaptor is built from the number at the
    // end of its name; records and other classes differ in the caller's shape.
    if (function.flags.constructor) {
        AddCaller(block, headers,
            RenderTemplate(
                Shape::kConstructorAdaptor, { { "adaptor", adaptor }, { "number", ConstructorNumber(function) } }),
            caller,
            RenderTemplate(isRecord ? Shape::kRecordConstructor : Shape::kStreamCaller,
                { { "class", owner.type }, { "adaptor", adaptor }, { "arguments", arguments } }),
            Shape::kStreamCallerType, require);
        return caller;
    }
    AddCaller(block, headers,
        FunctionAdaptor(
            adaptor, NativeFunctionName(function, owner.plain), function.flags.isStatic, owner.module, owner.scope),
        caller,
        RenderTemplate(
            Shape::kStreamCaller, { { "class", owner.type }, { "adaptor", adaptor }, { "arguments", arguments } }),
        Shape::kStreamCallerType, require);
    return caller;
}

// Gives the hidden setter node its stream caller, separately from the Lua setter in LuaPropertyOf.
// The adaptors carry different prefixes and numbers, so both can stand in one block.
String GlueEmitter::SetterStreamCallerOf(const GlueMember& property, Block& block, const String& require)
{
    std::set<String> headers;
    Owner owner;
    if (!OwnerOf(property, owner, headers)) {
        Require(require, "its owner has no native");
        return {};
    }
    const NativeType native = NativeTypeOf(property.type, property.value, headers);
    if (!native.Carries()) {
        Require(require, "its type has no native form");
        return {};
    }
    const String type = native.Text();
    const String number = std::to_string(++m_adaptorCount);
    const String adaptor = "Adaptor" + number;
    const String caller = "kStream" + number;
    // A module-level property has no object to point back at, so links are looked up for class
    // members only.
    const String link = owner.module ? String() : LinkFieldOf(property);
    const String linkAdaptor = "Link" + number;
    // Three forms of setter: one in the namespace for module properties, one that also sets the
    // elements' owner link, and the plain one. The link adaptor is written first because the owner
    // setter refers to it.
    const String declaration = owner.module ? RenderTemplate(Shape::kFreeSetter,
                                   { { "adaptor", adaptor }, { "scope", owner.scope }, { "property", property.name } })
        : !link.empty() ? RenderTemplate(Shape::kLink, { { "adaptor", linkAdaptor }, { "field", link } })
            + RenderTemplate(
                Shape::kOwnerSetter, { { "adaptor", adaptor }, { "property", property.name }, { "link", linkAdaptor } })
                        : RenderTemplate(Shape::kSetter,
                            { { "scope", property.flags.isStatic ? "STATIC_" : "" }, { "adaptor", adaptor },
                                { "where", "" }, { "property", property.name } });
    AddCaller(block, headers, declaration, caller,
        RenderTemplate(
            Shape::kStreamCaller, { { "class", owner.type }, { "adaptor", adaptor }, { "arguments", ", " + type } }),
        Shape::kStreamCallerType, require);
    return caller;
}

// Writes all Lua callers of a property in one go: getter, plain and field getter, setter and array
// operations. They share one number, so "Getter4", "kLuaSet4" and "Array4" belong together.
// Declared and AddGenerated both ask for it and the first call decides the requirement.
const GlueEmitter::LuaPropertyGlue& GlueEmitter::LuaPropertyOf(
    const GlueMember& property, Block& block, const String& require)
{
    auto cached = block.luaProperties.find(&property);
    if (cached != block.luaProperties.end())
        return cached->second;
    // The empty entry is made before the checks, so a failure is remembered too and its problem is
    // reported once, however often the property is asked for.
    LuaPropertyGlue& glue = block.luaProperties[&property];
    std::set<String> headers;
    Owner owner;
    if (!OwnerOf(property, owner, headers)) {
        Require(require, "its owner has no native");
        return glue;
    }
    const NativeType native = NativeTypeOf(property.type, property.value, headers);
    if (!native.Carries()) {
        Require(require, "its type has no native form");
        return glue;
    }
    const String type = native.Text();
    const String& className = owner.type;
    // A namespace property has no object, so it is treated as static here whatever its own flag
    // says.
    const bool isStatic = property.flags.isStatic || owner.module;
    const String instance = isStatic ? "false" : "true";
    // The prefix picks the accessor variant: "FREE_" for a namespace, "STATIC_" for a static
    // member and none for an instance member. Only the first also needs the namespace in where.
    const String scope = owner.module ? String("FREE_") : isStatic ? String("STATIC_") : String();
    const String where = owner.module ? owner.scope + ", " : String();
    const String number = std::to_string(++m_adaptorCount);
    const String name = "Name" + number;
    const String nameText = (owner.module ? owner.scope : className) + "::" + property.name;
    glue.getter = "kLuaGet" + number;
    // An owner-linked array: its elements point back at the object when the array or one element is stored.
    const String link = owner.module ? String() : LinkFieldOf(property);
    const String linkAdaptor = link.empty() ? String() : "Link" + number;
    const bool through = !owner.module && m_natives.through.count(property.uri) != 0;
    const String getter = "Getter" + number;
    AddCaller(block, headers,
        (link.empty() ? String() : RenderTemplate(Shape::kLink, { { "adaptor", linkAdaptor }, { "field", link } }))
            + RenderTemplate(Shape::kGetter,
                { { "scope", scope }, { "adaptor", getter }, { "where", where }, { "property", property.name } }),
        glue.getter, RenderTemplate(Shape::kLuaGetter, { { "class", className }, { "adaptor", getter } }),
        Shape::kLuaCallerType, require);
    // These forms read from an object, so a static or module property has none. They reuse the
    // getter adaptor declared just above, hence the empty headers and declarations.
    if (!isStatic) {
        glue.plainGetter = "kLuaPlain" + number;
        AddCaller(block, {}, {}, glue.plainGetter,
            RenderTemplate(Shape::kPlainGetter, { { "class", className }, { "adaptor", getter } }), Shape::kPlainType,
            {});
        glue.fieldGetter = "kLuaField" + number;
        AddCaller(block, {}, {}, glue.fieldGetter,
            RenderTemplate(Shape::kFieldGetter, { { "class", className }, { "adaptor", getter } }), Shape::kFieldType,
            {});
    }
    const GlueHiddenNode& setterNode = property.Hidden(GlueAccessor::Setter);
    if (!property.flags.readonly) {
        // An exception for the hidden setter lifts the compile-time requirement only; the setter
        // itself is still written and used where the native has one.
        const bool setterExcepted = setterNode.present && m_exceptions.Has(setterNode.uri);
        glue.setter = "kLuaSet" + number;
        const String setter = "Setter" + number;
        const String setterDeclaration = link.empty()
            ? RenderTemplate(Shape::kSetter,
                { { "scope", scope }, { "adaptor", setter }, { "where", where }, { "property", property.name } })
            : RenderTemplate(
                Shape::kOwnerSetter, { { "adaptor", setter }, { "property", property.name }, { "link", linkAdaptor } });
        auto reader = m_natives.readers.find(property.uri);
        // The type read from Lua can differ from the property's native type: a "reader" line names
        // it outright, a "sequence" line wraps the native type, and otherwise it is the native
        // type itself.
        const String valueType = reader != m_natives.readers.end() ? reader->second.type
            : m_natives.sequences.count(property.uri) ? RenderTemplate(Shape::kLuaSequence, { { "type", type } })
                                                      : type;
        // Added after the getter was written. The set is passed on to the setter and the array
        // operations, whose code may name the reader's type.
        if (reader != m_natives.readers.end())
            headers.insert(reader->second.header);
        AddCaller(block, headers,
            setterDeclaration + RenderTemplate(Shape::kName, { { "name", name }, { "text", QuotedLiteral(nameText) } }),
            glue.setter,
            RenderTemplate(Shape::kLuaSetter,
                { { "class", className }, { "adaptor", setter }, { "name", name }, { "instance", instance },
                    { "type", valueType } }),
            Shape::kLuaSetterType, setterExcepted ? String() : require);
    }
    // The array operations below need both the description and the native form to be an array.
    if (!property.value.array || !native.array)
        return glue;
    const String element = native.Element().Text();
    static const std::pair<GlueAccessor, const char*> operations[] = {
        { GlueAccessor::GetAt, "GetAt" },
        { GlueAccessor::GetBackAt, "GetBackAt" },
        { GlueAccessor::Size, "Size" },
        { GlueAccessor::Add, "Add" },
        { GlueAccessor::InsertAt, "InsertAt" },
        { GlueAccessor::Insert, "Insert" },
        { GlueAccessor::RemoveAt, "RemoveAt" },
        { GlueAccessor::Remove, "Remove" },
        { GlueAccessor::SetAt, "SetAt" },
        { GlueAccessor::SetBackAt, "SetBackAt" },
        { GlueAccessor::Clear, "Clear" },
    };
    const String arrayAdaptor = "Array" + number;
    // A "through" line picks another array adaptor, one that stores by way of the property. It
    // applies to class members only, as module properties never set the flag.
    String declarations = through
        ? RenderTemplate(Shape::kThroughArray, { { "adaptor", arrayAdaptor }, { "property", property.name } })
        : RenderTemplate(Shape::kArray,
            { { "scope", scope }, { "adaptor", arrayAdaptor }, { "where", where }, { "property", property.name } });
    for (const auto& [kind, operation] : operations) {
        const GlueHiddenNode& node = property.Hidden(kind);
        if (!node.present)
            continue;
        // The property's name at the end is replaced by the node's name for error texts:
        // "Window::Items" with the node "_Add_Items" gives "Window::_Add_Items".
        declarations += RenderTemplate(Shape::kName,
            { { "name", name + operation },
                { "text", QuotedLiteral(nameText.substr(0, nameText.rfind("::")) + "::" + node.name) } });
        // The class's own member for the operation, where it has one ("_Add_X" has Func__Add_X).
        if (owner.module)
            declarations
                += RenderTemplate(Shape::kNoOperation, { { "adaptor", "Native" + String(operation) + number } });
        else
            declarations += MemberAdaptor("Native" + String(operation) + number, "Func_" + node.name, isStatic);
    }
    // The shared declarations go in front of the first caller that is written; repeating them
    // would define the same names twice. When no operation node is present they are not written at
    // all.
    bool first = true;
    for (const auto& [kind, operation] : operations) {
        const GlueHiddenNode& node = property.Hidden(kind);
        if (!node.present)
            continue;
        const String caller = "kLua" + String(operation) + number;
        glue.arrayOperations[kind] = caller;
        // Three operations only read; the other eight count as writing and so also follow an
        // exception for the setter.
        const bool writes
            = kind != GlueAccessor::GetAt && kind != GlueAccessor::GetBackAt && kind != GlueAccessor::Size;
        // The "_GetAt_" node stands for the reading operations, the "_Add_" node for the writing ones.
        const GlueHiddenNode& leading = property.Hidden(writes ? GlueAccessor::Add : GlueAccessor::GetAt);
        // An exception for the leading node covers its whole group: excepting "_Add_Items" frees
        // Insert, Remove and Clear as well. As with the setter, this lifts the requirement and the
        // callers are still written.
        const bool excepted = m_exceptions.Has(node.uri) || (leading.present && m_exceptions.Has(leading.uri))
            || (writes && setterNode.present && m_exceptions.Has(setterNode.uri));
        AddCaller(block, headers, first ? declarations : String(), caller,
            RenderTemplate(Shape::kLuaArrayCaller,
                { { "class", className }, { "adaptor", arrayAdaptor }, { "name", name + operation },
                    { "instance", instance }, { "operation", operation }, { "element", element },
                    { "native", "Native" + String(operation) + number },
                    { "link", linkAdaptor.empty() ? String() : ", " + linkAdaptor } }),
            Shape::kLuaCallerType, excepted || require.empty() ? String() : node.uri);
        first = false;
    }
    return glue;
}

// Gathers owner, headers, argument types and the required count for the Lua callers. With
// classOnly set, a module-level owner is refused like a missing one, which constructors rely on
// because they need a class to create. On false the problem has been reported and the call must
// not be used.
bool GlueEmitter::CallOf(const GlueMember& function, bool classOnly, const String& require, Call& call)
{
    if (!OwnerOf(function, call.owner, call.headers) || (classOnly && call.owner.module)) {
        Require(require, "its owner has no native");
        return false;
    }
    if (!ArgumentList(function, call.headers, call.arguments, call.required)) {
        Require(require, "an argument has no native form");
        return false;
    }
    return true;
}

// Returns the checked caller and hands out the plain one through the last parameter, which keeps
// its value when no caller is made. Names with a leading underscore, constructors, cloners and
// branch lists are turned away, as is a function without a name.
String GlueEmitter::LuaMethodOf(const GlueMember& function, Block& block, const String& require, String& plain)
{
    const GlueMemberFlags& flags = function.flags;
    if (flags.secret || function.name.empty() || function.name == "~" || function.name[0] == '_' || flags.constructor
        || flags.cloner || flags.branchList)
        return {};
    Call target;
    if (!CallOf(function, false, require, target))
        return {};
    const auto& [owner, headers, arguments, required] = target;
    const bool isStatic = flags.isStatic || owner.module;
    const String number = std::to_string(++m_adaptorCount);
    const String adaptor = "LuaAdaptor" + number;
    const String caller = "kLuaCall" + number;
    const String name = "Name" + number;
    const String nameText = (owner.module ? owner.scope : owner.type) + "::" + function.name;
    // Both callers are rendered from the same fields, so they agree on the adaptor, the argument
    // types and the required count.
    const std::initializer_list<TemplateField> call = { { "class", owner.type }, { "adaptor", adaptor },
        { "name", name }, { "instance", isStatic ? "false" : "true" }, { "required", std::to_string(required) },
        { "arguments", arguments } };
    AddCaller(block, headers,
        FunctionAdaptor(adaptor, NativeFunctionName(function, owner.plain), isStatic, owner.module, owner.scope)
            + RenderTemplate(Shape::kName, { { "name", name }, { "text", QuotedLiteral(nameText) } }),
        caller, RenderTemplate(Shape::kLuaCaller, call), Shape::kLuaCallerType, require);
    // Methods as well as functions: the object's own checks stay in the method path, only the scopes go.
    plain = "kLuaPlain" + number;
    // Has to follow the first caller, whose declarations hold the adaptor and the name it uses;
    // for the same reason it passes no headers.
    AddCaller(block, {}, {}, plain, RenderTemplate(Shape::kPlainCall, call), Shape::kPlainType, {});
    return caller;
}

// The check, where the glue compiles, that the native operation an object operation stands for exists.
void GlueEmitter::CheckOperation(const GlueMember& function, Block& block, const String& require)
{
    // An underscore name outside the table is an error when the node is required, so a new object
    // operation needs its entry there first.
    const auto known = std::find_if(std::begin(kObjectOperations), std::end(kObjectOperations),
        [&](const ObjectOperation& item) { return item.name == function.name; });
    if (known == std::end(kObjectOperations)) {
        Require(require, "an object operation the glue does not know");
        return;
    }
    std::set<String> headers;
    Owner owner;
    if (function.owner.kind != GlueOwner::Kind::Class || !OwnerOf(function, owner, headers)) {
        Require(require, "its owner has no native");
        return;
    }
    headers.insert(String(Shape::kOperationHeader));
    // No caller is written here, so the headers are added directly rather than through AddCaller.
    // The operation header is among them because the check uses its traits.
    AddHeaders(block, headers);
    const String message = RenderTemplate(Shape::kOperationMessage,
        { { "uri", function.uri }, { "operation", known->operation }, { "class", owner.type },
            { "module", m_moduleName } });
    block.prologue.push_back(RenderTemplate(Shape::kOperationCheck,
        { { "trait", known->trait }, { "class", owner.type }, { "message", QuotedLiteral(message) } }));
}

// Like a method caller, but for a class only and with instance "false", since no object exists yet
// when Lua calls it. The adaptor is a second one beside that of the stream caller, under its own
// name.
String GlueEmitter::LuaConstructorOf(const GlueMember& constructor, Block& block, const String& require)
{
    Call target;
    if (!CallOf(constructor, true, require, target))
        return {};
    const auto& [owner, headers, arguments, required] = target;
    const String number = std::to_string(++m_adaptorCount);
    const String caller = "kLuaNew" + number;
    const String adaptor = "LuaConstructor" + number;
    const String name = "Name" + number;
    AddCaller(block, headers,
        RenderTemplate(
            Shape::kConstructorAdaptor, { { "adaptor", adaptor }, { "number", ConstructorNumber(constructor) } })
            + RenderTemplate(
                Shape::kName, { { "name", name }, { "text", QuotedLiteral(owner.type + "::" + constructor.name) } }),
        caller,
        RenderTemplate(Shape::kLuaCaller,
            { { "class", owner.type }, { "adaptor", adaptor }, { "name", name }, { "instance", "false" },
                { "required", std::to_string(required) }, { "arguments", arguments } }),
        Shape::kLuaCallerType, require);
    return caller;
}

// A clone needs nothing but the class type, so there is no adaptor and no argument list. It has no
// requirement either: a cloner without a native owner gives an empty name and no error.
String GlueEmitter::LuaClonerOf(const GlueMember& cloner, Block& block)
{
    std::set<String> headers;
    Owner owner;
    if (!OwnerOf(cloner, owner, headers) || owner.module)
        return {};
    const String caller = "kLuaClone" + std::to_string(++m_adaptorCount);
    AddCaller(block, headers, {}, caller, RenderTemplate(Shape::kLuaCloner, { { "class", owner.type } }),
        Shape::kLuaCallerType, {});
    return caller;
}

// Makes the Lua function that creates a callback for the member, not one that calls the member. It
// is therefore built from the member's handle and argument types and declares no native adaptor.
String GlueEmitter::LuaCallbackOf(const GlueMember& function, Block& block, const String& require)
{
    Call target;
    if (!CallOf(function, false, require, target))
        return {};
    const auto& [owner, headers, arguments, required] = target;
    const String number = std::to_string(++m_adaptorCount);
    const String caller = "kLuaCallback" + number;
    // A class's instance member takes its object first.
    const bool instance = !owner.module && !function.flags.isStatic;
    // The callback names the member's own node, which the registration keeps in its handle. A module's maker is
    // named in its namespace ("GUI::_Callback_Tick").
    const String maker = (owner.module ? owner.scope : owner.type) + "::_Callback_" + function.name;
    const String name = "Name" + number;
    AddCaller(block, headers, RenderTemplate(Shape::kName, { { "name", name }, { "text", QuotedLiteral(maker) } }),
        caller,
        RenderTemplate(Shape::kLuaCallbackCaller,
            { { "class", owner.type }, { "module", m_moduleName }, { "handle", function.handle }, { "name", name },
                { "instance", instance ? "true" : "false" }, { "arguments", arguments } }),
        Shape::kLuaCallerType, require);
    return caller;
}

String GlueEmitter::Banner() const
{
    return RenderTemplate(Shape::kBanner, { { "input", m_inputName } });
}

// Names the namespace of a block's generated code, such as "Glue_GUI_Window". The module's own
// block uses the class name "_Module", which Emit sets, and so gets "Glue_GUI__Module".
String GlueEmitter::Scope(const Block& block) const
{
    return "Glue_" + m_moduleName + "_" + block.className;
}

// Renders records as two parallel tables: a row of bits that says what a record has, and the
// pieces that follow for it. Both are built in the same pass, so a new field needs its bit and its
// piece added together. A record with a handle and a Lua caller gets the bits "QEN::kGlueHandle |
// QEN::kGlueLua" and the pieces uri, handle and luaCaller, in that order.
String GlueEmitter::RecordsText(const String& name, const std::vector<Record>& records) const
{
    // C++ allows no array without elements, so an empty list has a shape of its own.
    if (records.empty())
        return RenderTemplate(Shape::kNoRecords, { { "name", name } });
    String bitRows;
    String pieceRows;
    for (const Record& record : records) {
        std::vector<String> bits;
        String pieces;
        // A null bit is for a piece that needs no mark of its own: the uri, which each record has,
        // and the variant caller, which comes with the stream caller.
        auto piece = [&](const char* bit, const char* field, const String& value) {
            if (bit)
                bits.push_back(bit);
            pieces += RenderTemplate(Shape::kRecordPiece, { { "field", field }, { "value", value } });
        };
        piece(nullptr, "uri", QuotedLiteral(record.uri));
        if (!record.handle.empty())
            piece("QEN::kGlueHandle", "handle", "&" + m_moduleName + "::" + record.handle);
        if (!record.streamCaller.empty()) {
            piece("QEN::kGlueStream", "streamCaller", record.streamCaller);
            piece(
                nullptr, "variantCaller", RenderTemplate(Shape::kVariantCaller, { { "stream", record.streamCaller } }));
        }
        if (!record.luaCaller.empty())
            piece("QEN::kGlueLua", "luaCaller", record.luaCaller);
        if (!record.luaSetter.empty())
            piece("QEN::kGlueSetter", "luaSetter", record.luaSetter);
        if (!record.after.empty())
            piece("QEN::kGlueAfter", "after", "&" + record.after);
        if (!record.fieldReader.empty())
            piece("QEN::kGlueField", "fieldReader", record.fieldReader);
        // This mark is written as an expression on the caller, because only the compiled glue
        // knows whether the plain form exists. No piece is added for it here.
        if (!record.plainCaller.empty())
            bits.push_back("(" + record.plainCaller + " ? QEN::kGluePlain : 0)");
        String bitText;
        for (const String& bit : bits)
            bitText += (bitText.empty() ? "" : " | ") + bit;
        // A record with nothing but its URI gets "0", since an empty expression would not compile.
        bitRows += RenderTemplate(Shape::kRecordBits, { { "bits", bitText.empty() ? String("0") : bitText } });
        pieceRows += RenderTemplate(Shape::kRecordPieces, { { "pieces", pieces } });
    }
    return RenderTemplate(Shape::kRecords, { { "name", name }, { "bits", bitRows }, { "pieces", pieceRows } });
}

namespace {

// The set is ordered, so the include lines do not depend on the order in which members asked for
// them and unchanged input gives unchanged text.
String IncludesText(const String& module, const std::set<String>& headers)
{
    String lines;
    for (const String& header : headers)
        lines += RenderTemplate(Shape::kInclude, { { "header", header } });
    return RenderTemplate(Shape::kIncludes, { { "module", module }, { "headers", lines } });
}

String HandleLines(const char* shape, const std::vector<String>& handles)
{
    String text;
    // Hidden accessor nodes have records without a handle, and these are passed over.
    for (const String& handle : handles)
        if (!handle.empty())
            text += RenderTemplate(shape, { { "handle", handle } });
    return text;
}

} // namespace

std::vector<String> GlueEmitter::HandlesOf(const std::vector<Record>& records)
{
    std::vector<String> handles;
    for (const Record& record : records)
        handles.push_back(record.handle);
    return handles;
}

// Renders one class block into its own file. The records of the block also supply the handle
// definitions, so each handle of the class is defined beside the code that registers it. The
// binding text is left empty for a class that is not bound.
String GlueEmitter::ClassFileText(const Block& block) const
{
    String prologue;
    for (const String& step : block.prologue)
        prologue += step + "\n";
    String senders;
    for (const String& sender : block.senders)
        senders += "\n" + sender;
    const String scope = Scope(block);
    return RenderTemplate(Shape::kClassFile,
        { { "banner", Banner() }, { "includes", IncludesText(m_moduleName, block.headers) }, { "scope", scope },
            { "prologue", prologue }, { "records", RecordsText("kRecords", block.records) }, { "module", m_moduleName },
            { "handles", HandleLines(Shape::kHandleDefinition, HandlesOf(block.records)) },
            { "class", block.className },
            { "bind",
                block.bound ? RenderTemplate(
                    Shape::kBindClass, { { "scope", scope }, { "uri", QuotedLiteral(block.classURI) } })
                            : String() },
            { "senders", senders } });
}

// Renders the file that ties the module together: the module's own callers and records, the
// declarations of the class registers, and the steps that run them in description order.
String GlueEmitter::RegistrationText() const
{
    std::set<String> headers = m_moduleBlock.headers;
    // Found before the files are made: a missing one is an error of the run.
    headers.insert(m_moduleHeader);
    const String scope = Scope(m_moduleBlock);
    String prologue;
    for (const String& step : m_moduleBlock.prologue)
        prologue += step + "\n";
    String records;
    // The index in the name is the run's position in m_moduleRuns; the steps below build the same
    // name again, so both must use one numbering.
    for (size_t i = 0; i < m_moduleRuns.size(); ++i)
        records += RecordsText("kModuleRun" + std::to_string(i), m_moduleRuns[i].second) + "\n";
    // An empty array is no valid C++: a module without generated module nodes has no table for them.
    if (!m_moduleGenerated.empty())
        records += RecordsText("kModuleGenerated", m_moduleGenerated) + "\n";
    String registers;
    for (const Block& block : m_blocks)
        registers += RenderTemplate(Shape::kRegisterDeclaration, { { "class", block.className } });
    // The runs and the generated part are joined only to define their handles in this file; the
    // record tables themselves stay separate.
    std::vector<Record> moduleRecords;
    for (const auto& run : m_moduleRuns)
        moduleRecords.insert(moduleRecords.end(), run.second.begin(), run.second.end());
    moduleRecords.insert(moduleRecords.end(), m_moduleGenerated.begin(), m_moduleGenerated.end());
    String steps;
    size_t next = 0;
    // The loop goes one past the last class so that a run behind it is still written. With classes
    // A and B and runs stored at 0 and 2, the steps are kModuleRun0, A, B, kModuleRun1.
    for (size_t block = 0; block <= m_blocks.size(); ++block) {
        while (next < m_moduleRuns.size() && m_moduleRuns[next].first == block) {
            steps += RenderTemplate(Shape::kRegisterRecordsStep,
                { { "scope", scope }, { "records", "kModuleRun" + std::to_string(next) } });
            ++next;
        }
        if (block < m_blocks.size())
            steps += RenderTemplate(Shape::kRegisterClassStep, { { "class", m_blocks[block].className } });
    }
    // The generated nodes are registered after every class and run, in line with Emit, which makes
    // them last.
    if (!m_moduleGenerated.empty())
        steps += RenderTemplate(Shape::kRegisterRecordsStep, { { "scope", scope }, { "records", "kModuleGenerated" } });
    return RenderTemplate(Shape::kRegistrationFile,
        { { "banner", Banner() }, { "includes", IncludesText(m_moduleName, headers) }, { "scope", scope },
            { "prologue", prologue }, { "records", records }, { "module", m_moduleName }, { "registers", registers },
            { "handles", HandleLines(Shape::kHandleDefinition, HandlesOf(moduleRecords)) }, { "steps", steps } });
}

// Declares the handles of the whole module in one header, in the order the walk met them. Their
// definitions are spread over the class files and the registration file.
String GlueEmitter::HandlesText() const
{
    return RenderTemplate(Shape::kHandlesFile,
        { { "banner", Banner() }, { "module", m_moduleName },
            { "handles", HandleLines(Shape::kHandleDeclaration, m_handles) } });
}

} // namespace Bindgen
