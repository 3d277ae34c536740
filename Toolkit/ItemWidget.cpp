// Sorting of the item widgets: the insert position, resorting and the ready-made comparison functions.
#include "Toolkit/ItemWidget.h"

#include <algorithm>
#include <cctype>

namespace Toolkit {

namespace {

// Reduces a comparison result to -1, 0 or 1, so the descending functions can negate it without
// overflow.
int32_t Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Only the ASCII letters a to z change, whatever the locale; the bytes of a multi-byte UTF-8
// character pass through untouched.
char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::string UpperCopy(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        c = Upper(c);
    return result;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsSpace(char c)
{
    // isspace is undefined for negative values other than EOF, and a plain char above 0x7F may be
    // negative, hence the cast.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Compares the digit runs at a[i] and b[j]; 0 when they are equal (the caller then steps over them).
int32_t CompareDigitRuns(const std::string& a, size_t i, const std::string& b, size_t j)
{
    if (a[i] == '0' || b[j] == '0') {
        // Fractional runs: digit by digit, the run that ends first sorts first.
        for (;; ++i, ++j) {
            bool da = i < a.size() && IsDigit(a[i]);
            bool db = j < b.size() && IsDigit(b[j]);
            if (!da && !db)
                return 0;
            if (!da)
                return -1;
            if (!db)
                return 1;
            if (a[i] != b[j])
                return a[i] < b[j] ? -1 : 1;
        }
    }
    // Without a leading zero the longer run is the larger number, so the first differing digit
    // counts only if both runs end together: 12 sorts after 9, and 123 before 129. No run is
    // converted to an integer, so its length cannot cause an overflow.
    int32_t firstDifference = 0;
    for (;; ++i, ++j) {
        bool da = i < a.size() && IsDigit(a[i]);
        bool db = j < b.size() && IsDigit(b[j]);
        if (!da && !db)
            return firstDifference;
        if (!da)
            return -1;
        if (!db)
            return 1;
        if (firstDifference == 0 && a[i] != b[j])
            firstDifference = a[i] < b[j] ? -1 : 1;
    }
}

// Walks both strings together, skipping white space and comparing digit runs by value: "file 2"
// sorts before "file10", because the space is skipped and 2 is less than 10.
int32_t CompareNatural(const std::string& a, const std::string& b, bool ignoreCase)
{
    size_t i = 0;
    size_t j = 0;
    for (;;) {
        while (i < a.size() && IsSpace(a[i]))
            ++i;
        while (j < b.size() && IsSpace(b[j]))
            ++j;
        char ca = i < a.size() ? a[i] : '\0';
        char cb = j < b.size() ? b[j] : '\0';
        if (IsDigit(ca) && IsDigit(cb)) {
            // Equal runs fall through and are stepped over one character at a time; what remains
            // of them is still equal, so the next rounds get 0 again.
            if (int32_t result = CompareDigitRuns(a, i, b, j))
                return result;
        }
        // Both strings matched apart from white space. A plain comparison of the whole texts
        // breaks the tie, so "a b" and "ab" still get a fixed order and only texts equal under the
        // chosen case rule give 0.
        if (i >= a.size() && j >= b.size()) {
            if (ignoreCase)
                return Sign(UpperCopy(a).compare(UpperCopy(b)));
            return Sign(a.compare(b));
        }
        if (ignoreCase) {
            ca = Upper(ca);
            cb = Upper(cb);
        }
        // An exhausted string supplies '\0' and so sorts before a longer one that it begins. The
        // unsigned casts place bytes from 0x80 up after ASCII.
        if (ca != cb)
            return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
        ++i;
        ++j;
    }
}

} // namespace

int32_t compare_ascending(const std::string& a, const std::string& b)
{
    return Sign(a.compare(b));
}

// Negation keeps 0 as 0, so equal items stay in their existing order under the stable sort in
// either direction.
int32_t compare_descending(const std::string& a, const std::string& b)
{
    return -compare_ascending(a, b);
}

int32_t compare_nocase_ascending(const std::string& a, const std::string& b)
{
    return Sign(UpperCopy(a).compare(UpperCopy(b)));
}

int32_t compare_nocase_descending(const std::string& a, const std::string& b)
{
    return -compare_nocase_ascending(a, b);
}

int32_t compare_natural_ascending(const std::string& a, const std::string& b)
{
    return CompareNatural(a, b, false);
}

int32_t compare_natural_descending(const std::string& a, const std::string& b)
{
    return -CompareNatural(a, b, false);
}

int32_t compare_natural_nocase_ascending(const std::string& a, const std::string& b)
{
    return CompareNatural(a, b, true);
}

int32_t compare_natural_nocase_descending(const std::string& a, const std::string& b)
{
    return -CompareNatural(a, b, true);
}

// The comparator is stored first because sort() reads it from the member. With null, sort() does
// nothing and the items go back in their present order.
void gui_item_widget::set_comparator(gui_comparator comparator)
{
    m_comparator = comparator;
    std::vector<std::string> items;
    int32_t count = get_count();
    items.reserve(size_t(std::max(count, 0)));
    for (int32_t index = 0; index < count; ++index)
        items.push_back(get_item_text(index));
    sort(items);
    set_items(items);
}

// A binary search that relies on the items already being in the comparator's order. For "b" in a,
// b, c the range shrinks from 0..3 to 0..1 to 1..1, giving 1, in front of the equal item; for "d"
// low reaches 3, the count, and the result is -1.
int32_t gui_item_widget::find_insert_position(const std::string& text) const
{
    int32_t count = get_count();
    if (count <= 0 || !m_comparator)
        return -1;
    int32_t low = 0;
    int32_t high = count;
    while (low < high) {
        int32_t middle = low + (high - low) / 2;
        if (m_comparator(get_item_text(middle), text) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low < count ? low : -1;
}

void gui_item_widget::set_items_sorted(std::vector<std::string>& items)
{
    sort(items);
    set_items(items);
}

void gui_item_widget::set_items_sorted(const std::vector<std::string>& items)
{
    std::vector<std::string> copy = items;
    // The copy is not const, so this picks the overload that sorts in place; passing items itself
    // would call this same function again.
    set_items_sorted(copy);
}

int32_t gui_item_widget::insert_position(const std::string& text, int32_t index) const
{
    return m_comparator ? find_insert_position(text) : index;
}

void gui_item_widget::sort(std::vector<std::string>& items) const
{
    if (!m_comparator)
        return;
    gui_comparator comparator = m_comparator;
    // std::stable_sort needs a strict ordering, so the lambda is true only for a negative result;
    // treating 0 as "before" would break that requirement.
    std::stable_sort(items.begin(), items.end(),
        [comparator](const std::string& a, const std::string& b) { return comparator(a, b) < 0; });
}

} // namespace Toolkit
