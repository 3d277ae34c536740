#pragma once

#include "Support/css/Token.h"

#include <string>
#include <string_view>
#include <vector>

namespace Support::Css {

// Splits stylesheet text into tokens following the CSS syntax tokenization rules.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view text);

    Token Next();
    // All tokens up to and including the end-of-file token.
    std::vector<Token> All();

private:
    char32_t Peek(size_t offset = 0) const;
    char32_t Consume();
    void Reconsume();
    bool StartsEscape(size_t offset) const;
    bool StartsIdentifier(size_t offset) const;
    bool StartsNumber(size_t offset) const;
    void ConsumeComments();
    bool ConsumePunctuation(Token& token);
    bool ConsumeWord(Token& token);
    void AppendEscape(std::string& out);
    std::string ConsumeName();
    void ConsumeNumber(Token& token);
    void ConsumeNumeric(Token& token);
    void ConsumeIdentLike(Token& token);
    void ConsumeUrl(Token& token);
    void ConsumeBadUrl();
    void ConsumeString(Token& token, char32_t ending);

    std::u32string m_text;
    size_t m_position = 0;
    int m_line = 1;
};

void AppendUTF8(std::string& out, char32_t codePoint);

} // namespace Support::Css
