// The transcriber: expression text and flow graphs written out as Lua or as native C-like source text.
#pragma once

#include "Base/Array.h"
#include "Base/Ptr.h"
#include "Base/String.h"
#include "Engine/ExpressionParser.h"

#include <cstddef>
#include <deque>
#include <list>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Root {
class APINode;
class Script;
class ScriptNode;
} // namespace Root

namespace QEN {

class ScriptContext;
class Scripter;

// One translated value: its text, its type and flags, and the node that its text names.
struct TranscribedValue {
    TranscribedValue() = default;
    // A type node that was cloned is replaced by its clone.
    TranscribedValue(String text, const StrongPtr<Root::APINode>& type, int32_t flags,
        const StrongPtr<Root::APINode>& node = nullptr);

    StrongPtr<Root::APINode> GetType() const { return Type.lock(); }
    StrongPtr<Root::APINode> GetNode() const { return Node.lock(); }

    String Text;
    WeakPtr<Root::APINode> Type;
    int32_t Flags = 0;
    WeakPtr<Root::APINode> Node;
};

struct TranscriptionKey {
    String text;
    bool isValue = false;
    bool operator==(const TranscriptionKey& other) const = default;
};

struct TranscriptionKeyHash {
    size_t operator()(const TranscriptionKey& key) const;
};

// The parse results of expression texts, bounded in entries and in bytes: past a bound the entries used least
// recently go first, so that a process that makes ever new texts keeps only so many, while the texts it uses again
// stay parsed.
class ExpressionParseCache {
public:
    ExpressionParseCache(size_t maxEntries, size_t maxBytes);
    ExpressionParseCache(const ExpressionParseCache&) = delete;
    ExpressionParseCache& operator=(const ExpressionParseCache&) = delete;

    // The items kept for the key, now the most recently used; null when none are kept.
    const std::vector<ExpressionItem>* Find(const TranscriptionKey& key);
    // Keeps the items for the key (replacing what it held), then drops the least recently used entries until both
    // bounds hold; a single entry larger than the byte bound is not kept.
    void Insert(const TranscriptionKey& key, std::vector<ExpressionItem> items);
    void Clear();

    size_t Entries() const { return m_entries.size(); }
    // What the entries take, by an estimate of their allocations.
    size_t Bytes() const { return m_bytes; }
    size_t MaxEntries() const { return m_maxEntries; }
    size_t MaxBytes() const { return m_maxBytes; }
    // The look-ups that found their key.
    size_t Hits() const { return m_hits; }

private:
    struct Entry {
        std::vector<ExpressionItem> items;
        size_t bytes = 0;
        // The entry's place in the use order, which holds the address of its key.
        std::list<const TranscriptionKey*>::iterator used;
    };

    void Drop(std::unordered_map<TranscriptionKey, Entry, TranscriptionKeyHash>::iterator entry);

    size_t m_maxEntries;
    size_t m_maxBytes;
    size_t m_bytes = 0;
    size_t m_hits = 0;
    std::unordered_map<TranscriptionKey, Entry, TranscriptionKeyHash> m_entries;
    // Most recently used first; the keys live in the map's nodes, which never move.
    std::list<const TranscriptionKey*> m_used;
};

// The one cache every transcription of the process parses through.
ExpressionParseCache& TheExpressionParseCache();

class ScriptTranscriber {
public:
    // A root transcriber: native text, errors reported as errors.
    ScriptTranscriber();
    // A child for nested work: shares the parent's language, context, reporting and scripter.
    explicit ScriptTranscriber(ScriptTranscriber& parent);
    ScriptTranscriber(const ScriptTranscriber&) = delete;
    ScriptTranscriber& operator=(const ScriptTranscriber&) = delete;

    // The transcriber at the end of the Parent chain: it holds the run's flags, counter and cache. It is kept from
    // the start, so the chain is not walked, and a transcriber may outlive the ones between it and the root.
    ScriptTranscriber& GetRoot() { return RootTranscriber ? *RootTranscriber : *this; }

    int32_t Language = 7;
    ScriptContext* Context = nullptr;
    bool ErrorsAsErrors = true;
    bool ReportErrors = true;
    QEN::Scripter* Scripter = nullptr;
    // The transcriber this one was made from; a graph's walk lets it go once the nodes written with it are done.
    ScriptTranscriber* Parent = nullptr;
    ScriptTranscriber* RootTranscriber = nullptr;
    bool Failed = false;
    int32_t Counter = 0;
    String Expression;
    std::deque<TranscribedValue> Stack;
    std::unordered_map<TranscriptionKey, TranscribedValue, TranscriptionKeyHash> ResultCache;
    // Set by the first element access of the expression being transcribed.
    bool IndexedElement = false;
    // Flow nodes written after their graph's text, so that every arrival can jump to them, and the one of
    // them being written there now.
    std::unordered_set<const Root::ScriptNode*> Hoisted;
    const Root::ScriptNode* Section = nullptr;
};

// ---- Expressions, names and errors ----
String TranscribeExpression(ScriptTranscriber& t, const String& text, bool isValue);
void ReportError(ScriptTranscriber& t, const String& message);
TranscribedValue ResolveName(ScriptTranscriber& t, const String& name);
String MethodSeparator(const ScriptTranscriber& t);
String MemberSeparator(const ScriptTranscriber& t);
String ScopeSeparator(const ScriptTranscriber& t);
String GotoText(const ScriptTranscriber& t, const String& label);
String SafeName(const ScriptTranscriber& t, const String& name);

// ---- Intrinsics and casts ----
bool TranscribeIntrinsicCall(
    ScriptTranscriber& t, const StrongPtr<Root::APINode>& function, const std::vector<TranscribedValue>& arguments);
String CastValueText(ScriptTranscriber& t, const TranscribedValue& value, const StrongPtr<Root::APINode>& type);
String ConcatenateText(const ScriptTranscriber& t, const String& first, const String& second);
enum class IfElseKind { If = 0, ElseIf = 1, Else = 2, End = 3 };
String IfElseText(
    ScriptTranscriber& t, const String& indent, IfElseKind kind, const String& condition, const String& body);

// ---- Call arguments and defaults ----
String TranscribeArguments(ScriptTranscriber& t, const StrongPtr<Root::APINode>& function, const Array<String>& texts,
    const StrongPtr<Root::APINode>& valueType, int32_t valueFlags);
String DefaultValueText(const StrongPtr<Root::APINode>& node);

// ---- Operators, literals and quick locals ----
String OperatorText(const ScriptTranscriber& t, const String& op, const String& a, const String& b, const String& c);
TranscribedValue TernaryText(
    ScriptTranscriber& t, const TranscribedValue& condition, const TranscribedValue& a, const TranscribedValue& b);
String QuoteStringLiteral(const String& text);
String ReplaceBraceLists(const String& text);
String FlattenLines(const String& text);
String DeclareQuickLocal(
    ScriptTranscriber& t, String& name, StrongPtr<Root::APINode> type, const String& initial, const String& indent);
String CallWithoutArguments(ScriptTranscriber& t, const TranscribedValue& value);
struct ArgumentCounts {
    int32_t required = 0;
    int32_t total = 0;
};
ArgumentCounts CountRequiredArguments(const StrongPtr<Root::APINode>& function);
bool CheckArgumentIdentifiers(
    ScriptTranscriber& t, const std::vector<TranscribedValue>& operands, const StrongPtr<Root::APINode>& function);

// ---- Flow graphs ----
String TranscribeScript(
    ScriptContext& context, const StrongPtr<Root::Script>& script, int32_t language, bool keepOnError);
String TranscribeNode(const StrongPtr<Root::ScriptNode>& node, ScriptTranscriber& t, const String& indent);
// A graph from its first node: TranscribeNode, with the nodes whose labels some arrival could not see in Lua
// written after the graph's own text.
String TranscribeGraph(const StrongPtr<Root::ScriptNode>& first, ScriptTranscriber& t, const String& indent);
String WhileText(ScriptTranscriber& t, const String& condition, const String& indent, const String& body);

// The Lua lines of a flow or expression script, transcribed once and kept in the script until the test
// instance counter moves on.
const Array<String>& TranscribedLines(const StrongPtr<Root::Script>& script, ScriptContext& context);

} // namespace QEN
