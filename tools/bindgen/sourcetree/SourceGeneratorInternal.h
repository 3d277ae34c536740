// Shared state of one node's generation and the helpers of the generator's texts.
#pragma once

#include "API/Root/tree/APINode.h"
#include "tools/bindgen/TextLiteral.h"
#include "tools/bindgen/sourcetree/SourceGenerator.h"

namespace Bindgen {

using Node = QEN::StrongPtr<Root::APINode>;

// Flag bits the generator reads.
namespace Bits {
constexpr uint32_t intrinsic = 1u << 0, editor = 1u << 1, structure = 1u << 2, customtype = 1u << 3, domain = 1u << 4,
                   customserial = 1u << 5, resource = 1u << 6, forward = 1u << 7, pointer = 1u << 8, weak = 1u << 9,
                   cpointer = 1u << 10, array = 1u << 11, isStatic = 1u << 12, readonly = 1u << 13,
                   isVirtual = 1u << 14, pure = 1u << 15, poly = 1u << 17, parent = 1u << 18, nonequal = 1u << 19,
                   transient = 1u << 20, scripted = 1u << 21, simplearray = 1u << 22, transparent = 1u << 23,
                   dynamic = 1u << 24, connection = 1u << 25, style = 1u << 26, override = 1u << 27, tick = 1u << 28,
                   callback = 1u << 29;
constexpr uint32_t server = 1u << 0, client = 1u << 1, object = 1u << 4, redundant = 1u << 5;
constexpr uint32_t gConstructor = 1u << 0, gCloner = 1u << 1, gSpawn = 1u << 2, gCallbacker = 1u << 3,
                   gSender = 1u << 4, gBranches = 1u << 6, gSetter = 1u << 7, gGetter = 1u << 8, gAdd = 1u << 9,
                   gInsertAt = 1u << 10, gInsert = 1u << 11, gRemoveAt = 1u << 12, gRemove = 1u << 13,
                   gGetAt = 1u << 14, gGetBackAt = 1u << 15, gSetAt = 1u << 16, gSetBackAt = 1u << 17,
                   gClear = 1u << 18, gSize = 1u << 19, gArrayKinds = 0xFFE00, gScripted = 1u << 21, gUser = 1u << 22,
                   gInstance = 1u << 23, gResource = 1u << 24, gPrimary = 1u << 25;
} // namespace Bits

// The type texts of a node (value, reference, constant reference and the stored forms).
struct TypeTexts {
    String T0, A, B, C, T, V, R, CR;
    String elementValue, elementConst;
    bool hasType = false;
    bool pointer = false;
    bool smart = false;
    bool classObject = false;
    bool valueObject = false;
};

struct SourceGenerator::Context {
    Context(GeneratorState& nodeState, Root::APINode& generated)
        : state(nodeState)
        , node(generated)
    {
    }
    GeneratorState& state;
    Root::APINode& node;
    GeneratorTexts local;
    GeneratorLists localLists;
    std::vector<String> expectedEntries;
    String name, prefix, fullName, fileName, path, relativePath, indent, dottedName, modifier;
    bool isStatic = false;
    String handle;
    TypeTexts types;
    String guardOpen, guardClose;
    bool childAbandoned = false;
};

uint32_t FlagsOf(const Root::APINode& node);
uint32_t GeneratedOf(const Root::APINode& node);
Node TypeOf(Root::APINode& node);
Node ParentOf(const Root::APINode& node);
bool IsKind(const Root::APINode* node, Root::Enum_APINodeType kind);
String IdentifierPath(const Root::APINode& node);
String ReplaceAllText(String text, const String& from, const String& to);
String CommentLine(const Root::APINode& node, const String& indent);
TypeTexts MakeTypeTexts(Root::APINode& node);
bool IsIntrinsicNamed(const Node& type, const char* name);
bool TypeIsA(const Node& type, const char* name);
String EnumDefaultText(const Node& type, const String& text);
// The identifier paths of the constants named by the text's parts; empty when none matches.
String MatchEnumConstants(const Node& type, const String& text);
String UnderlyingType(const Root::APINode& enumNode);
bool IsSpecialMember(const Root::APINode& node, const String& name);
String NativeName(const Root::APINode& function);
bool HasSecretScope(const Root::APINode& node);
String StreamExpression(
    bool write, const Node& type, uint32_t flags, uint32_t networkFlags, const String& stream, const String& variable);
std::vector<Node> ParentPointerProperties(Root::APINode& property);
String ParentSetterCall(Root::APINode& parentProperty, const Root::APINode& owner);

} // namespace Bindgen
