// The binding source generator: writes a module's class declarations, accessors, native callers,
// registration functions and hand-editable member files from its API tree.
#pragma once

#include "Base/Ptr.h"
#include "Base/String.h"
#include "tools/bindgen/GeneratedFileWriter.h"

#include <cstdint>
#include <vector>

namespace Root {
class APINode;
} // namespace Root

namespace Bindgen {

struct ArgumentRecord {
    String name;
    String description;
    String V;
    String R;
    String CR;
    bool pointer = false;
    bool valueObject = false;
    QEN::StrongPtr<Root::APINode> type;
    String defaultText;
    int32_t flags = 0;
    int32_t networkFlags = 0;
};

struct ConstantRecord {
    String name;
    String value;
    String description;
};

// The output texts of one node, by role.
struct GeneratorTexts {
    String Declarations, DataMembers, Events, InlineDefinitions, Definitions, Includes, GlobalsIncludes,
        ScripterCallers, SerializeStatements, MemberInits, Registration, Preregistration, TickRegistrations,
        CopyEventsStatements, TickUnregistrations, ForwardDeclarations, EqualityStatements, CopyStatements,
        MoveStatements;
    void Append(const GeneratorTexts& other);
};

struct GeneratorLists {
    std::vector<String> FolderEntries;
    std::vector<String> ConstructorDeclParams;
    std::vector<String> ConstructorDefParams;
    std::vector<String> ConstructorArgNames;
    std::vector<int> ConstructorRequiredCounts;
    std::vector<ArgumentRecord> Arguments;
    std::vector<ConstantRecord> Constants;
    void Append(const GeneratorLists& other);
};

struct GeneratorState {
    QEN::StrongPtr<Root::APINode> RootNode;
    String TopFolder;
    String TimeStamp;
    QEN::StrongPtr<Root::APINode> Node;
    String RelativeFolder;
    String Folder;
    String Scope;
    std::vector<String> ModuleNames;
    GeneratorTexts out;
    bool HasDefaultConstructor = false;
    bool HasDestructor = false;
    GeneratorLists lists;
    // Set when the node was left unwritten because of a stale hand-edited file.
    bool Abandoned = false;
};

// Command-line policy in place of the questions: stale hand-edited files are moved to the archive only when
// asked; otherwise their node is left unwritten.
struct GeneratorPolicy {
    bool moveStale = false;
    // The run's time stamp; empty takes the current local time.
    String timeStamp;
};

class SourceGenerator {
public:
    explicit SourceGenerator(GeneratorPolicy policy = {});

    void GenerateSource(
        const QEN::StrongPtr<Root::APINode>& node, const String& folder, const std::vector<String>& moduleNames);
    void GenerateNode(GeneratorState& state);

    GeneratedFileWriter& Writer() { return m_writer; }

private:
    struct Context;

    void GenerateFunction(Context& context);
    void GenerateNodeHandle(Context& context);
    void GenerateProperty(Context& context);
    void GeneratePropertySerialization(Context& context);
    void GenerateEnum(Context& context);
    void GenerateEvent(Context& context);
    void GenerateArgument(Context& context);
    void OpenClass(Context& context);
    void CloseClass(Context& context);
    void CloseNamespace(Context& context);
    bool HandleStaleEntries(Context& context, const std::vector<String>& existing);
    void WriteFiles(Context& context);

    GeneratorPolicy m_policy;
    GeneratedFileWriter m_writer;
};

} // namespace Bindgen
