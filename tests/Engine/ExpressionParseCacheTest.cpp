// The process's expression parse cache: bounded in entries and bytes however many distinct texts pass through it,
// least recently used first out, and texts used again still found.
#include "TranscriberFixture.h"

#include "Engine/ScriptTranscriber.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using QEN::ExpressionItem;
using QEN::ExpressionParseCache;
using QEN::TranscriptionKey;

std::vector<ExpressionItem> Items(const std::string& text, size_t count = 3)
{
    return std::vector<ExpressionItem>(count, ExpressionItem { text, QEN::ExpressionItemType::NOTHING });
}

TranscriptionKey Key(int number, bool isValue = true)
{
    return { "x + " + std::to_string(number), isValue };
}

} // namespace

TEST(ExpressionParseCache, ManyDistinctTextsStayWithinBothBounds)
{
    struct Bounds {
        size_t entries;
        size_t bytes;
        size_t textLength;
    };
    // The entry bound binds; the byte bound binds, with long texts and with short ones.
    for (const Bounds& bounds :
        { Bounds { 100, 1 << 20, 8 }, Bounds { 100000, 64 << 10, 500 }, Bounds { 50, 8 << 10, 40 } }) {
        SCOPED_TRACE(std::to_string(bounds.entries) + " entries, " + std::to_string(bounds.bytes) + " bytes");
        ExpressionParseCache cache(bounds.entries, bounds.bytes);
        for (int i = 0; i < 20000; ++i) {
            cache.Insert({ std::to_string(i) + std::string(bounds.textLength, 'a'), true },
                Items(std::string(bounds.textLength, 'b')));
            ASSERT_LE(cache.Entries(), bounds.entries);
            ASSERT_LE(cache.Bytes(), bounds.bytes);
        }
        EXPECT_GT(cache.Entries(), 0u);
        // The newest text is there, the first one long gone.
        EXPECT_NE(cache.Find({ "19999" + std::string(bounds.textLength, 'a'), true }), nullptr);
        EXPECT_EQ(cache.Find({ "0" + std::string(bounds.textLength, 'a'), true }), nullptr);
        cache.Clear();
        EXPECT_EQ(cache.Entries(), 0u);
        EXPECT_EQ(cache.Bytes(), 0u);
    }
}

TEST(ExpressionParseCache, KeepsWhatItWasGivenAndReplacesAKeyInPlace)
{
    ExpressionParseCache cache(10, 1 << 20);
    cache.Insert(Key(1), Items("first"));
    cache.Insert(Key(1, false), Items("statement", 1));
    const size_t bytes = cache.Bytes();
    cache.Insert(Key(1), Items("second"));
    EXPECT_EQ(cache.Entries(), 2u);
    EXPECT_EQ(cache.Bytes(), bytes);
    const std::vector<ExpressionItem>* value = cache.Find(Key(1));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, Items("second"));
    ASSERT_NE(cache.Find(Key(1, false)), nullptr);
    EXPECT_EQ(*cache.Find(Key(1, false)), Items("statement", 1));
    EXPECT_EQ(cache.Hits(), 3u);
    // One entry larger than the whole bound is not kept, and leaves the others.
    cache.Insert(Key(2), Items(std::string(2 << 20, 'c'), 1));
    EXPECT_EQ(cache.Find(Key(2)), nullptr);
    EXPECT_EQ(cache.Entries(), 2u);
}

// Against a plain list of keys in order of use, over a random mix of look-ups and stores of a few hundred keys.
TEST(ExpressionParseCache, DropsTheLeastRecentlyUsedAsAPlainListWould)
{
    constexpr size_t kBound = 16;
    ExpressionParseCache cache(kBound, 1 << 20);
    std::vector<int> order; // most recently used first
    std::mt19937 random(7);
    for (int step = 0; step < 20000; ++step) {
        const int key = int(random() % 200);
        const auto at = std::find(order.begin(), order.end(), key);
        if (random() % 2) {
            ASSERT_EQ(cache.Find(Key(key)) != nullptr, at != order.end()) << "step " << step;
            if (at != order.end())
                std::rotate(order.begin(), at, at + 1);
        } else {
            cache.Insert(Key(key), Items(std::to_string(key)));
            if (at != order.end())
                order.erase(at);
            order.insert(order.begin(), key);
            if (order.size() > kBound)
                order.pop_back();
        }
        ASSERT_EQ(cache.Entries(), order.size());
    }
}

// Through the transcriber: a flood of distinct texts leaves the process's cache within its bounds, and a text used
// again between them is parsed once and found every time after.
class ExpressionParseCacheOfTranscriber : public TranscriberFixture { };

TEST_F(ExpressionParseCacheOfTranscriber, DistinctTextsKeepItBoundedAndRepeatedOnesHit)
{
    ExpressionParseCache& cache = QEN::TheExpressionParseCache();
    cache.Clear();
    AddVariable("x", "int");
    const String repeated = Transcribe("x * 3 + 1");
    ASSERT_FALSE(repeated.empty()) << m_log.Text();
    const size_t flood = cache.MaxEntries() + 4000;
    size_t hits = 0;
    for (size_t i = 0; i < flood; ++i) {
        ASSERT_FALSE(Transcribe("x + " + std::to_string(i)).empty()) << m_log.Text();
        if (i % 1000 == 0) {
            const size_t before = cache.Hits();
            EXPECT_EQ(Transcribe("x * 3 + 1"), repeated);
            hits += cache.Hits() - before;
        }
    }
    EXPECT_LE(cache.Entries(), cache.MaxEntries());
    EXPECT_LE(cache.Bytes(), cache.MaxBytes());
    EXPECT_EQ(hits, flood / 1000 + 1);
    EXPECT_NE(cache.Find({ "x * 3 + 1", true }), nullptr);
    EXPECT_EQ(cache.Find({ "x + 0", true }), nullptr);
    cache.Clear();
}
