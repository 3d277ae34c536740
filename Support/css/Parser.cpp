/*
 * Turns stylesheet text into a list of rules and errors. The tokenizer first produces the whole
 * token list, then one cursor over it cuts out a rule at a time. A style rule's selector part and
 * block are copied out as runs of tokens, and those copies are read by index without moving the
 * cursor. The cursor is thus already past the rule when its contents are judged, so a fault costs
 * that rule or declaration and reading resumes behind it. The nesting limit applied while copying
 * also bounds the recursion of the index-based readers.
 */
#include "Support/css/Parser.h"

#include "Support/css/Tokenizer.h"

#include <utility>

namespace Support::Css {

namespace {

// Deep enough for any real stylesheet; the readers below recurse once per level.
constexpr int kMaxNesting = 128;

// Folds ASCII letters whatever the locale; the bytes of multi-byte UTF-8 characters lie outside A
// to Z and pass unchanged.
std::string Lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// EndOfFile stands for "opens nothing". A function token already contains its "(", so it closes
// like a plain parenthesis.
TokenType ClosingOf(TokenType type)
{
    switch (type) {
    case TokenType::Function:
    case TokenType::LeftParenthesis:
        return TokenType::RightParenthesis;
    case TokenType::LeftBracket:
        return TokenType::RightBracket;
    case TokenType::LeftBrace:
        return TokenType::RightBrace;
    default:
        return TokenType::EndOfFile;
    }
}

// Index just past the component value that starts at begin (a whole block or function when it opens one).
size_t SkipComponent(const std::vector<Token>& tokens, size_t begin, size_t end)
{
    // begin must be less than end. The result is at least begin + 1, so loops that step with this
    // function keep moving.
    TokenType closing = ClosingOf(tokens[begin].type);
    size_t i = begin + 1;
    if (closing == TokenType::EndOfFile)
        return i;
    // Inner components are skipped whole: in "(a(b)c)" the first ")" belongs to the inner function
    // and the search goes on to the last one. A closer of another kind, as in "(])", is stepped
    // over like any token.
    while (i < end && tokens[i].type != closing)
        i = SkipComponent(tokens, i, end);
    return i < end ? i + 1 : end;
}

// Case does not matter, so "@MEDIA" is Media, but the whole name has to match: "-webkit-keyframes"
// becomes OtherAtRule.
RuleKind AtRuleKind(const std::string& name)
{
    std::string lower = Lower(name);
    if (lower == "media")
        return RuleKind::Media;
    if (lower == "import")
        return RuleKind::Import;
    if (lower == "font-face")
        return RuleKind::FontFace;
    if (lower == "keyframes")
        return RuleKind::Keyframes;
    return RuleKind::OtherAtRule;
}

// Reads the simple selector at tokens[i] into out; gives the index after it, or 0 when there is none.
size_t ReadSimpleSelector(
    const std::vector<Token>& tokens, size_t i, size_t end, bool compoundStart, SimpleSelector& out)
{
    // 0 can stand for failure because a success lies at least one past i. On failure out may
    // already be partly filled, so the caller has to drop it.
    const Token& token = tokens[i];
    if (token.type == TokenType::Ident || (token.type == TokenType::Delim && token.value == "*")) {
        // A tag or "*" can only open a compound: "a.b" is accepted, ".b*" is refused at the star.
        if (!compoundStart)
            return 0;
        out.match = token.type == TokenType::Ident ? SelectorMatch::Tag : SelectorMatch::Universal;
        out.value = token.value;
        return i + 1;
    }
    if (token.type == TokenType::Hash) {
        out.match = SelectorMatch::Id;
        out.value = token.value;
        // "#123" is a hash token and can serve as a value, but it is no identifier and so cannot
        // select an id.
        return token.isId ? i + 1 : 0;
    }
    if (token.type == TokenType::Delim && token.value == ".") {
        if (i + 1 >= end || tokens[i + 1].type != TokenType::Ident)
            return 0;
        out.match = SelectorMatch::Class;
        out.value = tokens[i + 1].value;
        return i + 2;
    }
    if (token.type == TokenType::Colon) {
        bool element = i + 1 < end && tokens[i + 1].type == TokenType::Colon;
        size_t name = i + (element ? 2 : 1);
        if (name >= end || (tokens[name].type != TokenType::Ident && tokens[name].type != TokenType::Function))
            return 0;
        out.match = element ? SelectorMatch::PseudoElement : SelectorMatch::PseudoClass;
        out.value = tokens[name].value;
        // For ":not(.a)" the value is "not"; the arguments are stepped over and not kept.
        return SkipComponent(tokens, name, end);
    }
    if (token.type == TokenType::LeftBracket) {
        size_t name = i + 1;
        while (name < end && tokens[name].type == TokenType::Whitespace)
            ++name;
        if (name >= end || tokens[name].type != TokenType::Ident)
            return 0;
        out.match = SelectorMatch::Attribute;
        out.value = tokens[name].value;
        // Starting again from the bracket skips to its "]". "[type=text]" leaves "type"; the
        // operator and the compared text are not kept.
        return SkipComponent(tokens, i, end);
    }
    return 0;
}

// Turns the tokens of one declaration into values. They are held by reference and must outlive the
// reader. The same reader handles nested function arguments, so badToken and badLine keep the
// first bad token at whatever depth it stood; badLine 0 means none was met.
struct ValueReader {
    const std::vector<Token>& tokens;
    std::string badToken;
    int badLine = 0;

    // Values of tokens[begin, end), whitespace dropped.
    std::vector<Value> Read(size_t begin, size_t end)
    {
        std::vector<Value> values;
        for (size_t i = begin; i < end;) {
            if (tokens[i].type == TokenType::Whitespace) {
                ++i;
                continue;
            }
            // A function or block is one value together with its contents, so "1px rgb(0, 0, 0)"
            // gives two values.
            size_t next = SkipComponent(tokens, i, end);
            values.push_back(ReadOne(i, next));
            i = next;
        }
        return values;
    }

    Value ReadOne(size_t begin, size_t end)
    {
        const Token& token = tokens[begin];
        Value value;
        // Whitespace inside a function is part of raw; comments are not, because the tokenizer
        // leaves them out of its tokens.
        for (size_t i = begin; i < end; ++i)
            value.raw += tokens[i].raw;
        value.number = token.number;
        value.text = token.value;
        switch (token.type) {
        case TokenType::Number:
            value.kind = ValueKind::Number;
            break;
        case TokenType::Percentage:
            value.kind = ValueKind::Percentage;
            break;
        case TokenType::Dimension:
            value.kind = ValueKind::Dimension;
            value.unit = token.unit;
            break;
        case TokenType::String:
            value.kind = ValueKind::String;
            break;
        case TokenType::Ident:
            value.kind = ValueKind::Identifier;
            break;
        case TokenType::Url:
            value.kind = ValueKind::Uri;
            break;
        case TokenType::Hash:
            value.kind = ValueKind::Hash;
            break;
        case TokenType::Function:
            ReadFunction(begin, end, value);
            break;
        case TokenType::Comma:
            value.kind = ValueKind::Operator;
            value.text = ",";
            break;
        case TokenType::Colon:
            value.kind = ValueKind::Operator;
            value.text = ":";
            break;
        case TokenType::Delim:
            value.kind = ValueKind::Operator;
            break;
        case TokenType::BadString:
        case TokenType::BadUrl:
            if (badLine == 0) {
                badToken = token.type == TokenType::BadString ? "unterminated string" : "malformed url()";
                badLine = token.line;
            }
            value.kind = ValueKind::Other;
            break;
        default:
            // Blocks such as "[a b]" land here; their contents survive in raw alone.
            value.kind = ValueKind::Other;
            value.text.clear();
            break;
        }
        return value;
    }

    void ReadFunction(size_t begin, size_t end, Value& value)
    {
        // The ")" is missing when the input ended inside the function; the arguments then run up
        // to end.
        size_t argumentsEnd = tokens[end - 1].type == TokenType::RightParenthesis ? end - 1 : end;
        value.arguments = Read(begin + 1, argumentsEnd);
        // A quoted url arrives as a function with a string argument. Folding it into Uri gives
        // url("a.png") and url(a.png) the same kind and text. The text has to be copied before the
        // arguments that hold it are cleared.
        if (Lower(value.text) == "url" && value.arguments.size() == 1 && value.arguments[0].kind == ValueKind::String) {
            value.kind = ValueKind::Uri;
            value.text = value.arguments[0].text;
            value.arguments.clear();
            return;
        }
        value.kind = ValueKind::Function;
        value.text += '(';
    }
};

} // namespace

Stylesheet Parser::Parse(std::string_view text)
{
    Parser parser(Tokenizer(text).All());
    parser.ConsumeRules();
    // m_sheet is a member, not a local variable, so without std::move the return would copy the
    // whole sheet.
    return std::move(parser.m_sheet);
}

// tokens must end with EndOfFile, as Tokenizer::All delivers them; Peek and Consume need a list
// that is not empty.
Parser::Parser(std::vector<Token> tokens)
    : m_tokens(std::move(tokens))
{
}

const Token& Parser::Peek(size_t offset) const
{
    size_t index = m_position + offset;
    return index < m_tokens.size() ? m_tokens[index] : m_tokens.back();
}

// The cursor stops on the last token, so consuming at the end of input repeats EndOfFile. The
// reference points into m_tokens, which does not change after construction, and stays valid when
// the cursor moves on.
const Token& Parser::Consume()
{
    const Token& token = Peek();
    if (m_position < m_tokens.size() - 1)
        ++m_position;
    return token;
}

void Parser::SkipWhitespace()
{
    while (Peek().type == TokenType::Whitespace)
        Consume();
}

void Parser::Error(int line, std::string message)
{
    m_sheet.errors.push_back({ line, std::move(message) });
}

void Parser::ConsumeRules()
{
    for (;;) {
        switch (Peek().type) {
        case TokenType::EndOfFile:
            return;
        case TokenType::Whitespace:
        case TokenType::CDO:
        case TokenType::CDC:
            Consume();
            break;
        case TokenType::AtKeyword:
            ConsumeAtRule();
            break;
        default:
            // A stray ";" or "}" starts a rule here too. It becomes part of the selector, which
            // then fails, so the rule behind it is dropped with it.
            ConsumeQualifiedRule();
            break;
        }
    }
}

void Parser::ConsumeComponent(std::vector<Token>& out, int depth)
{
    TokenType closing = ClosingOf(Peek().type);
    // The outermost block has depth 0, so 128 levels are copied and the opener of the 129th is
    // skipped. That leaves a gap in out, which m_tooDeep makes known.
    if (closing != TokenType::EndOfFile && depth >= kMaxNesting) {
        SkipNestedBlocks();
        return;
    }
    out.push_back(Consume());
    if (closing == TokenType::EndOfFile)
        return;
    while (Peek().type != closing && Peek().type != TokenType::EndOfFile)
        ConsumeComponent(out, depth + 1);
    // A block still open at the end of input is kept without its closer, so "a { color: red"
    // yields a rule as well as this error. Enclosing open blocks add their own error as the
    // recursion unwinds.
    if (Peek().type == closing)
        out.push_back(Consume());
    else if (!m_tooDeep)
        Error(Peek().line, "unexpected end of input inside a block");
}

void Parser::SkipNestedBlocks()
{
    if (!m_tooDeep)
        Error(Peek().line, "blocks nested too deeply");
    m_tooDeep = true;
    // The closers still awaited, innermost last. This list takes the place of the call stack, so
    // the depth of the input cannot exhaust it.
    std::vector<TokenType> open;
    do {
        const TokenType type = Peek().type;
        if (type == TokenType::EndOfFile)
            return;
        const TokenType closing = ClosingOf(type);
        // The caller stands on an opener, so the first pass pushes and open.back() has an element
        // to look at. Closers that do not match the innermost block are passed over.
        if (closing != TokenType::EndOfFile)
            open.push_back(closing);
        else if (type == open.back())
            open.pop_back();
        Consume();
    } while (!open.empty());
}

// "@import" ends at its semicolon, "@media" after its block; either way selectors and declarations
// stay empty. The name keeps its case, while the kind ignores it.
void Parser::ConsumeAtRule()
{
    Rule rule;
    rule.line = Peek().line;
    rule.name = Consume().value;
    rule.kind = AtRuleKind(rule.name);
    std::vector<Token> ignored;
    while (Peek().type != TokenType::Semicolon && Peek().type != TokenType::LeftBrace
        && Peek().type != TokenType::EndOfFile)
        ConsumeComponent(ignored);
    // The block is kept whole but not parsed: nothing reads inside at-rules.
    if (Peek().type == TokenType::LeftBrace)
        ConsumeComponent(ignored);
    else
        Consume();
    m_sheet.rules.push_back(std::move(rule));
}

void Parser::ConsumeQualifiedRule()
{
    m_tooDeep = false;
    int line = Peek().line;
    std::vector<Token> prelude;
    while (Peek().type != TokenType::LeftBrace) {
        if (Peek().type == TokenType::EndOfFile) {
            Error(Peek().line, "unexpected end of input before '{'");
            return;
        }
        // A "{" inside parentheses or brackets is copied with its component and does not end the
        // selector part.
        ConsumeComponent(prelude);
    }
    std::vector<Token> block;
    ConsumeComponent(block);
    // SkipNestedBlocks has already listed the error, and the copies have gaps, so they must not be
    // parsed.
    if (m_tooDeep)
        return;
    Rule rule;
    rule.line = line;
    // With a bad selector the declarations are not looked at, so their errors are not listed.
    if (!ParseSelectors(prelude, rule.selectors))
        return;
    ParseDeclarations(block, rule);
    m_sheet.rules.push_back(std::move(rule));
}

// block holds the braces.
void Parser::ParseDeclarations(const std::vector<Token>& block, Rule& rule)
{
    // Index 0 is the "{", hence the start at 1. The last token is no "}" when the input ended
    // right after a declaration.
    size_t end = block.back().type == TokenType::RightBrace ? block.size() - 1 : block.size();
    for (size_t i = 1; i < end;) {
        const Token& token = block[i];
        if (token.type == TokenType::Whitespace || token.type == TokenType::Semicolon) {
            ++i;
            continue;
        }
        // stop becomes the semicolon that ends this entry, or end. Semicolons inside parentheses
        // or inner blocks are skipped with their component.
        size_t stop = i;
        while (stop < end && block[stop].type != TokenType::Semicolon)
            stop = SkipComponent(block, stop, end);
        if (token.type == TokenType::AtKeyword) {
            // A nested at-rule ends at its block, not at a semicolon.
            size_t j = i + 1;
            while (j < end && block[j].type != TokenType::Semicolon && block[j].type != TokenType::LeftBrace)
                j = SkipComponent(block, j, end);
            i = j < end ? SkipComponent(block, j, end) : end;
            continue;
        }
        if (token.type != TokenType::Ident) {
            Error(token.line, "expected a property name");
            i = stop;
            continue;
        }
        // The copy puts the property name at index 0, where ParseDeclaration expects it.
        std::vector<Token> tokens(
            block.begin() + static_cast<std::ptrdiff_t>(i), block.begin() + static_cast<std::ptrdiff_t>(stop));
        Declaration declaration;
        if (ParseDeclaration(tokens, declaration))
            rule.declarations.push_back(std::move(declaration));
        i = stop;
    }
}

bool Parser::ParseDeclaration(const std::vector<Token>& tokens, Declaration& declaration)
{
    declaration.property = tokens[0].value;
    declaration.line = tokens[0].line;
    size_t i = 1;
    while (i < tokens.size() && tokens[i].type == TokenType::Whitespace)
        ++i;
    if (i == tokens.size() || tokens[i].type != TokenType::Colon) {
        Error(declaration.line, "expected ':' after property " + declaration.property);
        return false;
    }
    size_t end = tokens.size();
    while (end > i + 1 && tokens[end - 1].type == TokenType::Whitespace)
        --end;
    // i is the colon. In "color: red !important" the tokens run from 0 to 6 with the colon at 1,
    // "!" at 5 and "important" at 6, so end becomes 5 and the values are read from 2 to 4. In
    // "color: important" no "!" precedes the word and it stays a value.
    if (end > i + 1 && tokens[end - 1].type == TokenType::Ident && Lower(tokens[end - 1].value) == "important") {
        size_t bang = end - 1;
        while (bang > i + 1 && tokens[bang - 1].type == TokenType::Whitespace)
            --bang;
        if (bang > i + 1 && tokens[bang - 1].type == TokenType::Delim && tokens[bang - 1].value == "!") {
            declaration.important = true;
            end = bang - 1;
        }
    }
    ValueReader reader { tokens, {}, 0 };
    declaration.values = reader.Read(i + 1, end);
    if (reader.badLine != 0) {
        Error(reader.badLine, reader.badToken + " in property " + declaration.property);
        return false;
    }
    // Also reached by "color: !important", where nothing is left once the mark is cut off.
    if (declaration.values.empty()) {
        Error(declaration.line, "missing value for property " + declaration.property);
        return false;
    }
    return true;
}

bool Parser::ParseSelectors(const std::vector<Token>& prelude, std::vector<Selector>& selectors)
{
    size_t begin = 0;
    // i runs one past the last token so that the end closes the final alternative as a comma
    // would. "a," therefore leaves an empty alternative, which ParseSelector refuses, and one
    // refusal fails the whole list.
    for (size_t i = 0; i <= prelude.size(); ++i) {
        if (i < prelude.size() && prelude[i].type != TokenType::Comma)
            continue;
        Selector selector;
        if (!ParseSelector(prelude, begin, i, selector))
            return false;
        selectors.push_back(std::move(selector));
        begin = i + 1;
    }
    return true;
}

// Builds the chain from left to right; pending is the relation for the next simple selector and
// returns to None once used. "ul > li.x" gives ul with None, li with Child and x with None, as it
// shares li's compound.
bool Parser::ParseSelector(const std::vector<Token>& tokens, size_t begin, size_t end, Selector& selector)
{
    // Without trimming, outer spaces would count as combinators with nothing on one side and fail
    // the selector.
    while (begin < end && tokens[begin].type == TokenType::Whitespace)
        ++begin;
    while (end > begin && tokens[end - 1].type == TokenType::Whitespace)
        --end;
    int line = begin < tokens.size() ? tokens[begin].line : (tokens.empty() ? Peek().line : tokens.back().line);
    auto fail = [&](int errorLine) {
        Error(errorLine, "invalid selector");
        return false;
    };
    if (begin == end)
        return fail(line);
    Combinator pending = Combinator::None;
    bool compoundStart = true;
    for (size_t i = begin; i < end;) {
        const Token& token = tokens[i];
        bool isCombinator
            = token.type == TokenType::Delim && (token.value == ">" || token.value == "+" || token.value == "~");
        if (token.type == TokenType::Whitespace || isCombinator) {
            if (isCombinator) {
                // In "a > b" the first space sets Descendant, ">" replaces it and the second space
                // leaves Child alone. Two explicit combinators, as in "a > + b", fail.
                if (pending != Combinator::None && pending != Combinator::Descendant)
                    return fail(token.line);
                pending = token.value == ">" ? Combinator::Child
                    : token.value == "+"     ? Combinator::NextSibling
                                             : Combinator::SubsequentSibling;
            } else if (pending == Combinator::None) {
                pending = Combinator::Descendant;
            }
            compoundStart = true;
            ++i;
            continue;
        }
        // Leading spaces are gone, so this is an explicit combinator at the start, such as "> a".
        if (pending != Combinator::None && selector.chain.empty())
            return fail(token.line);
        SimpleSelector simple;
        size_t next = ReadSimpleSelector(tokens, i, end, compoundStart, simple);
        if (next == 0)
            return fail(token.line);
        simple.combinator = pending;
        selector.chain.push_back(std::move(simple));
        pending = Combinator::None;
        compoundStart = false;
        i = next;
    }
    if (pending != Combinator::None)
        return fail(tokens[end - 1].line);
    return true;
}

} // namespace Support::Css
