// Number text: formatting in fixed and general notation, and the C conversions with their limits.
// Expected texts of rounding cases were computed with Python's "%" formatting, which uses C's rules.
#include "Base/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

TEST(NumberText, FormatDoubleCutsTrailingZerosUnlessKept)
{
    struct Case {
        double value;
        int digits;
        bool keepZeros;
        const char* text;
    };
    // Rounding works on the stored binary value. 2.675 is held slightly below itself and gives
    // 2.67, while 0.125 and 2.5 are exact ties and go to the even digit, 0.12 and 2. Cutting zeros
    // stops at the point, so 100 and 120 keep theirs, and a negative value rounded to nothing
    // keeps its sign as "-0".
    const Case cases[] = {
        { 1.5, 6, false, "1.5" },
        { 2, 6, false, "2" },
        { 0, 6, false, "0" },
        { -0.25, 2, false, "-0.25" },
        { 1.5, 2, true, "1.50" },
        { 100, 0, false, "100" },
        { 1e-7, 6, false, "0" },
        { -1e-7, 6, false, "-0" },
        { 2.675, 2, false, "2.67" },
        { 0.125, 2, false, "0.12" },
        { 2.5, 0, false, "2" },
        { 1.5, 0, false, "2" },
        { 1e15, 3, true, "1000000000000000.000" },
        { 1e15, 3, false, "1000000000000000" },
        { 120, 2, false, "120" },
        { HUGE_VAL, 2, false, "inf" },
        { -HUGE_VAL, 2, true, "-inf" },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(QEN::FormatDouble(item.value, item.digits, item.keepZeros), item.text);
    }
}

TEST(NumberText, StoredFormsUseEightAndSeventeenSignificantDigits)
{
    // Seventeen significant digits are enough to bring any finite double back unchanged, at the
    // price of texts such as this one for 0.1.
    EXPECT_EQ(QEN::DoubleToText(0.1), "0.10000000000000001");
    EXPECT_EQ(QEN::DoubleToText(1e21), "1e+21");
    // General notation turns to an exponent once the decimal exponent reaches the number of
    // digits: 8 is below 17, so this stays plain, while the float below, with eight digits,
    // becomes 1.2345679e+08.
    EXPECT_EQ(QEN::DoubleToText(123456789.0), "123456789");
    EXPECT_EQ(QEN::DoubleToText(-0.0), "-0");
    EXPECT_EQ(QEN::FloatToText(1.0f / 3.0f), "0.33333334");
    EXPECT_EQ(QEN::FloatToText(123456789.0f), "1.2345679e+08");
    EXPECT_EQ(QEN::FloatToText(std::numeric_limits<float>::max()), "3.4028235e+38");
    double third = 1.0 / 3.0;
    EXPECT_EQ(QEN::TextToDouble(QEN::DoubleToText(third)), third);
}

TEST(NumberText, IsNumberTextNeedsTheConversionToReachTheEnd)
{
    struct Case {
        const char* text;
        bool number;
        bool int64;
        bool int32;
    };
    // Leading blanks are skipped by the conversion, but a trailing one stays unread and fails the
    // text. An empty text passes since nothing is left over. The 30-digit number still counts as
    // int64 text because its digits are all consumed, whereas the int32 check also looks at the
    // range, so 2147483648 fails it. Integers are read as decimal, so "0x1A" stops at the x.
    const Case cases[] = {
        { "1.5", true, false, false },
        { "-2", true, true, true },
        { "1e3", true, false, false },
        { " 7", true, true, true },
        { "7 ", false, false, false },
        { "1,5", false, false, false },
        { "abc", false, false, false },
        { "", true, true, true },
        { "12", true, true, true },
        { "1.0", true, false, false },
        { "123456789012345678901234567890", true, true, false },
        { "2147483648", true, true, false },
        { "2147483647", true, true, true },
        { "-2147483648", true, true, true },
        { "-2147483649", true, true, false },
        { "0x1A", true, false, false },
        { "inf", true, false, false },
        { "0x1p3", true, false, false },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(QEN::IsNumberText(item.text), item.number);
        EXPECT_EQ(QEN::IsInt64Text(item.text), item.int64);
        EXPECT_EQ(QEN::IsInt32Text(item.text), item.int32);
    }
    // Reading stops at a NUL, which then counts as the end of the text.
    EXPECT_TRUE(QEN::IsNumberText(std::string("12\0x", 4)));
}

TEST(NumberText, IntegerConversionsSaturateAtTheirTypesLimits)
{
    struct Case {
        const char* text;
        int32_t int32;
        int64_t int64;
    };
    // Values too large for 32 bits have to clamp and not lose their upper half: the low 32 bits of
    // 12345678901 would read as -539222987.
    const Case cases[] = {
        { "12abc", 12, 12 },
        { "abc", 0, 0 },
        { "99999999999", INT32_MAX, 99999999999 },
        { "12345678901", INT32_MAX, 12345678901 },
        { "-12345678901", INT32_MIN, -12345678901 },
        { "99999999999999999999", INT32_MAX, INT64_MAX },
        { "-99999999999999999999", INT32_MIN, INT64_MIN },
        { "  -42", -42, -42 },
        { "+7", 7, 7 },
        { "1.9", 1, 1 },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(QEN::TextToInt32(item.text), item.int32);
        EXPECT_EQ(QEN::TextToInt64(item.text), item.int64);
    }
}

TEST(NumberText, FloatingConversionsReadAsFarAsTheyCan)
{
    EXPECT_EQ(QEN::TextToDouble("2.5x"), 2.5);
    EXPECT_EQ(QEN::TextToDouble("abc"), 0.0);
    EXPECT_EQ(QEN::TextToDouble(" -1e3"), -1000.0);
    EXPECT_EQ(QEN::TextToFloat("0.1"), 0.1f);
    // Unlike the integer conversions, a value beyond the largest float, about 3.4e38, becomes
    // infinity and not the limit.
    EXPECT_TRUE(std::isinf(QEN::TextToFloat("1e39")));
}

TEST(NumberText, UsesAPointWhateverTheProcessLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The text setlocale returns may be overwritten by its next call, so it is copied before the
    // locale changes.
    std::string saved = previous ? previous : "C";
    // A failed setlocale leaves the locale as it was, so the skip has nothing to restore.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    // The four calls run under the comma locale, and their results are checked only after the
    // restore, so neither the checks nor later tests run under it.
    double parsed = QEN::TextToDouble("1.5");
    bool isNumber = QEN::IsNumberText("1.5");
    std::string formatted = QEN::FormatDouble(1.25, 2, false);
    std::string stored = QEN::DoubleToText(0.5);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(parsed, 1.5);
    EXPECT_TRUE(isNumber);
    EXPECT_EQ(formatted, "1.25");
    EXPECT_EQ(stored, "0.5");
}
