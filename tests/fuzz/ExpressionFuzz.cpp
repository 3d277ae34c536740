// The expression lexer and parser, and the transcriber over what parses: the text is an author's expression,
// transcribed to Lua (language 3) and native text (language 7) in the context of a script with a few variables.
#include "FuzzSupport.h"

#include "API/Root/script/Script.h"
#include "API/Root/tree/APINode.h"
#include "Engine/ApiBuilder.h"
#include "Engine/ExpressionLexer.h"
#include "Engine/ExpressionParser.h"
#include "Engine/Lua/ScriptContext.h"
#include "Engine/ScriptTranscriber.h"

namespace {

// The script that expressions are transcribed against: a function node whose children are local
// variables of differing types, so that names such as "v" or "list" in an input can resolve. The
// context points at that script, and both live in one object.
struct TranscriberScript {
    QEN::StrongPtr<Root::Script> script;
    QEN::ScriptContext context;

    TranscriberScript()
    {
        script = Root::Script::Func__New();
        script->API = Root::APINode::Func__New();
        script->API->NodeType = int32_t(Root::Enum_APINodeType::E_function);
        const char* const variables[][2] = {
            { "i", "int" },
            { "f", "float" },
            { "s", "String" },
            { "b", "bool" },
            { "v", "Root.Vector3" },
            { "list", "Root.Array" },
            { "node", "Root.APINode" },
            { "color", "Root.Color" },
        };
        for (const auto& [name, type] : variables) {
            QEN::StrongPtr<Root::APINode> variable = Root::APINode::Func__New();
            variable->NodeType = int32_t(Root::Enum_APINodeType::E_property);
            variable->Name = name;
            variable->GeneratedFlags = int32_t(Root::Enum_APINodeGeneratedFlags::E_local);
            // Types are looked up by name in the global tree, which must therefore be in place
            // before this constructor runs.
            variable->Set_Type(QEN::gAPI->Find(type));
            script->API->AddChild(variable);
        }
        context.mScript = script;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QENFuzz::UseRootTree();
    // Built on the first call, after the tree it needs, then shared by all later inputs.
    static TranscriberScript s_script;
    // Without a first byte there is no mode to read, and size - 1 below would wrap round.
    if (size == 0)
        return 0;
    const String text = QENFuzz::Text(data + 1, size - 1);
    QEN::ExpressionLexer lexer;
    lexer.SetInput(text);
    if (lexer.Run()) {
        // The bound ends the loop even if the lexer never gives Nothing or End.
        for (int i = 0; i < 4096; ++i) {
            const QEN::TokenType type = lexer.Next().type;
            if (type == QEN::TokenType::Nothing || type == QEN::TokenType::End)
                break;
        }
    }
    QEN::ExpressionParser parser;
    if (!parser.Parse(text))
        return 0;
    QEN::ScriptTranscriber transcriber;
    // Bit 0 picks the language and bit 1 goes on as the last argument below: a first byte of 2
    // means Lua with that argument set, 1 native text without it.
    transcriber.Language = (data[0] & 1) ? 7 : 3;
    transcriber.Context = &s_script.context;
    QEN::TranscribeExpression(transcriber, text, data[0] & 2);
    return 0;
}
