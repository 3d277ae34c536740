// The mask of a statement's value over texts shaped as the server writes them (taken from a MariaDB 10.11 server):
// whole and cut copies, escaped copies, bytes printed as escapes, and text that only looks like the value.
#include "API/DatabaseMySQL/ValueMask.h"

#include <gtest/gtest.h>

namespace MySQLTest {

namespace {

using DatabaseMySQL::detail::ValueMask;

// The mask of the statement "INSERT INTO t (v) VALUES ('********')" filled with the value, escaped as given.
ValueMask MaskOf(const String& value, const String& escaped)
{
    return ValueMask("INSERT INTO t (v) VALUES ('********')", escaped, value);
}

} // namespace

TEST(ValueMask, MasksEveryCopyOfTheValueTheServerQuotes)
{
    const String cut = "secret-" + String(56, 'x');
    const String value = "secret-" + String(150, 'x') + "END";
    const struct {
        String value;
        String escaped;
        String message;
        String masked;
    } cases[] = {
        { value, value, "Duplicate entry '" + cut + "...' for key 'PRIMARY'",
            "Duplicate entry '****...' for key 'PRIMARY'" },
        { value, value, "Duplicate entry 'a-" + cut + "...' for key 'PRIMARY'",
            "Duplicate entry 'a-****...' for key 'PRIMARY'" },
        { value, value, "Duplicate entry 'secret-xxx' for key 'k'", "Duplicate entry '****' for key 'k'" },
        { value, value, "Incorrect integer value: '" + value.substr(0, 128) + "...' for column `t`.`u`.`n` at row 1",
            "Incorrect integer value: '****...' for column `t`.`u`.`n` at row 1" },
        // Bytes the server does not print as text, in its two forms.
        { String("a\x01"
                 "b\xff"
                 "cdefgh",
              10),
            String("a\x01"
                   "b\xff"
                   "cdefgh",
                10),
            "Incorrect integer value: 'a\\x01b\\xFFcdefgh' for column `n`",
            "Incorrect integer value: **** for column `n`" },
        { String("a\x01"
                 "b\0c",
              5),
            String("a\x01"
                   "b\\0c",
                6),
            "Duplicate entry 'a\\0001b\\0000c' for key 'PRIMARY'", "Duplicate entry '****' for key 'PRIMARY'" },
        // A quote in the value: the server shows it as given, the statement as escaped.
        { "it's secret", "it\\'s secret", "Incorrect decimal value: 'it's secret' for column `f`",
            "Incorrect decimal value: '****' for column `f`" },
        { "it's " + String(150, 's'), "it\\'s " + String(150, 's'),
            "Incorrect integer value: 'it's " + String(123, 's') + "...' for column `n`",
            "Incorrect integer value: '****...' for column `n`" },
        { "it's secret", "it\\'s secret", "You have an error in your SQL syntax; near ''it\\'s secret')' at line 1",
            "You have an error in your SQL syntax; near '****)' at line 1" },
        // A long run of the value with a tail printed otherwise (another character set): masked to its quote's end.
        { "secret-caf\xc3\xa9-more", "secret-caf\xc3\xa9-more",
            "Incorrect integer value: 'secret-caf\xc3\x83\xc2\xa9-more' for column `n`",
            "Incorrect integer value: **** for column `n`" },
        // A quoted name that merely begins like the value stays.
        { "colossal", "colossal", "Unknown column 'colour' in 'field list'",
            "Unknown column 'colour' in 'field list'" },
        // A byte the server cannot show as text, early in the value: printed as "?", as "\xE9", or a whole UTF-8
        // character printed as one "?".
        { "caf\xe9-pass", "caf\xe9-pass", "Incorrect integer value: 'caf?-pass' for column `n` at row 1",
            "Incorrect integer value: **** for column `n` at row 1" },
        { "\xe9-pass", "\xe9-pass", "Incorrect string value: '\\xE9-pass' for column `v` at row 1",
            "Incorrect string value: **** for column `v` at row 1" },
        { "caf\xc3\xa9-pass", "caf\xc3\xa9-pass", "Incorrect integer value: 'caf?-pass' for column `n` at row 1",
            "Incorrect integer value: **** for column `n` at row 1" },
        // Short values and values that are words of the server's text: only the value's own text goes.
        { "e", "e", "Incorrect integer value: 'e' for column `qen`.`typed`.`n` at row 1",
            "Incorrect integer value: **** for column `qen`.`typed`.`n` at row 1" },
        { "e", "e", "Duplicate entry 'e-e' for key 'PRIMARY'", "Duplicate entry '****-****' for key 'PRIMARY'" },
        { "e", "e", "Unknown column 'where' in 'field list'", "Unknown column 'where' in 'field list'" },
        { "value", "value", "Incorrect integer value: 'value' for column `value` at row 1",
            "Incorrect integer value: **** for column `value` at row 1" },
        { "for", "for", "Duplicate entry 'for' for key 'k'", "Duplicate entry **** for key 'k'" },
        // A text that is the value alone (one a statement raised itself) goes whole.
        { "secret", "secret", "secret", "****" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(MaskOf(c.value, c.escaped).Apply(c.message), c.masked);
    }
}

TEST(ValueMask, AStatementWithoutTheValueMasksNothing)
{
    const String message = "Duplicate entry 'secret' for key 'PRIMARY'";
    EXPECT_EQ(ValueMask().Apply(message), message);
    EXPECT_EQ(ValueMask("SELECT 'secret'", "secret", "secret").Apply(message), message);
}

// A long value is kept only as far as the server quotes any of it; its cut copies are masked all the same.
TEST(ValueMask, ALongValueIsMaskedFromWhatIsKeptOfIt)
{
    const String value = "secret-" + String(3 * ValueMask::kKeptBytes, 'x');
    const ValueMask mask("SELECT * FROM WHERE a = '********'", value, value);
    const String cut = value.substr(0, 64);
    EXPECT_EQ(mask.Apply("Duplicate entry '" + cut + "...' for key 'PRIMARY'"),
        "Duplicate entry '****...' for key 'PRIMARY'");
    EXPECT_EQ(
        mask.Apply("You have an error in your SQL syntax; near 'WHERE a = '" + value.substr(0, 60) + "...' at line 1"),
        "You have an error in your SQL syntax; near 'WHERE a = ****...' at line 1");
}

} // namespace MySQLTest
