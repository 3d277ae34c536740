// Checked arrays: bad indices are logged with the element type's name and the operation goes on.
#include "Base/Array.h"

#include "Base/Abstract.h"
#include "Base/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

using QEN::Array;
using QEN::LogCapture;
using QEN::LogLevel;

namespace Shapes {
// The default member value matters: a fallback element for a bad index is expected to have x at 0.
struct Corner {
    int x = 0;
    bool operator==(const Corner&) const = default;
};
// Declared but not defined, so the handle cases below also show that naming an element type does
// not need the complete class.
class Outline;
} // namespace Shapes

QEN_READABLE_TYPE_NAME(Shapes::Corner, "struct Shapes::Corner")
QEN_READABLE_TYPE_NAME(Shapes::Outline, "class Shapes::Outline")

namespace {

::testing::AssertionResult LoggedError(const LogCapture& capture, const String& text)
{
    // The count must be exactly one, so a test that checks several messages has to clear the
    // capture between them.
    if (capture.Count() == 1 && capture.Contains(QEN::LogLevel::E_Error, text))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected one Error \"" << text << "\", got:\n" << capture.Text();
}

} // namespace

TEST(Array, BadAccessLogsAndYieldsTheFallbackElement)
{
    // Three empty handles; index 3 is the first one past the end.
    Array<QEN::StrongPtr<QEN::Abstract>> nodes(3);
    LogCapture capture;
    EXPECT_FALSE(nodes.at(3));
    EXPECT_TRUE(LoggedError(capture, "Invalid 'Abstract' array index: 3, size: 3"));

    Array<String> texts { "a", "b" };
    capture.Clear();
    EXPECT_EQ(texts.at(-1), "");
    EXPECT_TRUE(LoggedError(capture, "Invalid 'String' array index: -1, size: 2"));
}

// The messages name a record or class by its dotted name, as the API reference does, never by the compiler's
// "struct Shapes::Corner"; the names of numbers and texts stay the API's own.
TEST(Array, BadIndexMessagesNameTheElementTypeAsTheApiDoes)
{
    // Each row pairs the expected text with what ArrayElementName makes of a name. "struct
    // Root::Game::Inner" loses its leading keyword and has its double colons turned into dots,
    // giving "Root.Game.Inner". "unsigned char" keeps its first word, and handles are named after
    // the class they point to.
    struct {
        String expected;
        String actual;
    } cases[] = {
        { "Shapes.Corner", QEN::ArrayElementName(QEN::GetTypeName<Shapes::Corner>()) },
        { "Shapes.Outline", QEN::ArrayElementName(QEN::GetTypeName<QEN::StrongPtr<Shapes::Outline>>()) },
        { "Shapes.Outline", QEN::ArrayElementName(QEN::GetTypeName<QEN::WeakPtr<Shapes::Outline>>()) },
        { "Root.Game.Inner", QEN::ArrayElementName("struct Root::Game::Inner") },
        { "Root.Level", QEN::ArrayElementName("enum Root::Level") },
        { "unsigned char", QEN::ArrayElementName(QEN::GetTypeName<unsigned char>()) },
        { "String", QEN::ArrayElementName(QEN::GetTypeName<String>()) },
        { "void *", QEN::ArrayElementName(QEN::GetTypeName<void*>()) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.actual, c.expected);
    }

    Array<Shapes::Corner> corners(2);
    LogCapture capture;
    EXPECT_EQ(corners.at(-1).x, 0);
    EXPECT_TRUE(LoggedError(capture, "Invalid 'Shapes.Corner' array index: -1, size: 2"));
    capture.Clear();
    // The index is bad, but the element is still added, which is why the removal below reports
    // size 3 and not 2.
    corners.InsertAt(7, Shapes::Corner { 3 });
    EXPECT_TRUE(LoggedError(capture, "Invalid 'Shapes.Corner' array insert index: 7, size: 2"));
    capture.Clear();
    corners.RemoveAt(9);
    EXPECT_TRUE(LoggedError(capture, "Invalid 'Shapes.Corner' array remove index: 9, size: 3"));
}

TEST(Array, FallbackElementIsMadeNewAtEachBadAccess)
{
    Array<double> first { 1.0 };
    Array<double> second;
    LogCapture capture;
    // The value lands in the fallback element, so the array itself keeps its single 1.0.
    first.at(5) = 2.5;
    // What one bad write left never reaches another array's bad read.
    EXPECT_EQ(second.at(0), 0.0);
    // Reading through a const reference takes the const form of the access, which must give a
    // fresh fallback as well.
    const Array<double>& constant = first;
    second.at(-7) = 4.0;
    EXPECT_EQ(constant.at(9), 0.0);
    // One message for each bad access: indices 5, 0, -7 and 9.
    EXPECT_EQ(capture.Count(), 4u);
    EXPECT_EQ(first, (Array<double> { 1.0 }));
    EXPECT_EQ(second.Size(), 0u);
}

TEST(Array, FallbackElementHoldsNoObjectAfterTheNextBadAccess)
{
    QEN::StrongPtr<QEN::Abstract> object = QEN::NewPtr<QEN::Abstract>();
    // Watches the object without owning it, so it shows when the last strong handle goes.
    const QEN::WeakPtr<QEN::Abstract> watch = object;
    Array<QEN::StrongPtr<QEN::Abstract>> objects;
    LogCapture capture;
    // The move hands the only strong handle to the fallback element, which keeps the object alive
    // for now.
    objects.at(0) = std::move(object);
    ASSERT_TRUE(watch);
    // This second bad access remakes the fallback element and so releases the object that the
    // first one left there.
    EXPECT_FALSE(objects.at(1));
    EXPECT_FALSE(watch);
    Array<String> texts;
    texts.at(3) = "stale";
    EXPECT_EQ(texts.at(4), "");
}

TEST(Array, GoodIndicesReachTheirElements)
{
    Array<int> numbers { 10, 20, 30 };
    LogCapture capture;
    numbers.at(1) = 21;
    EXPECT_EQ(numbers.at(1), 21);
    // InsertAt gives back the inserted element. The array is now 5, 10, 21, 30, so the removal at
    // 3 takes the 30.
    EXPECT_EQ(numbers.InsertAt(0, 5), 5);
    numbers.RemoveAt(3);
    EXPECT_EQ(numbers, (Array<int> { 5, 10, 21 }));
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(Array, InsertAtTheSizeAppendsAndBeyondItLogsAndAppends)
{
    Array<int> numbers { 1, 2 };
    LogCapture capture;
    // An index equal to the size is valid for an insert, though not for an access or a removal.
    numbers.InsertAt(2, 3);
    EXPECT_EQ(capture.Count(), 0u);
    // The message gives the size before the element is added: 3, although the array has four
    // elements afterwards.
    EXPECT_EQ(numbers.InsertAt(4, 4), 4);
    EXPECT_TRUE(LoggedError(capture, "Invalid 'int' array insert index: 4, size: 3"));
    capture.Clear();
    // A negative index also appends; the 5 ends up last, not first.
    numbers.InsertAt(-1, 5);
    EXPECT_TRUE(LoggedError(capture, "Invalid 'int' array insert index: -1, size: 4"));
    EXPECT_EQ(numbers, (Array<int> { 1, 2, 3, 4, 5 }));
}

TEST(Array, BadRemovalLogsAndChangesNothing)
{
    Array<void*> empty;
    LogCapture capture;
    // Even index 0 is bad in an empty array, since a removal needs an element at its place.
    empty.RemoveAt(0);
    EXPECT_TRUE(LoggedError(capture, "Invalid 'void *' array remove index: 0, size: 0"));
    EXPECT_TRUE(empty.empty());
}

TEST(Array, RemovalReleasesTheHandleItDrops)
{
    QEN::StrongPtr<QEN::Abstract> object = QEN::NewPtr<QEN::Abstract>();
    QEN::WeakPtr<QEN::Abstract> watch = object;
    Array<QEN::StrongPtr<QEN::Abstract>> handles { object, QEN::NewPtr<QEN::Abstract>() };
    // From here the array holds the only strong handle, so the removal decides whether the object
    // lives.
    object.reset();
    handles.RemoveAt(0);
    EXPECT_FALSE(watch);
    EXPECT_EQ(handles.Size(), 1u);
}

namespace {

// Notes how long the array that holds it is when it goes.
struct Watched : QEN::Abstract {
    // Null in the objects that are not to be removed, so their destructors write nothing.
    const Array<QEN::StrongPtr<QEN::Abstract>>* array = nullptr;
    size_t* sizeAtEnd = nullptr;
    // Runs when the last handle is released. Both pointers must still be valid at that time, so
    // the array and the counter have to outlive the object.
    ~Watched() override
    {
        if (array)
            *sizeAtEnd = array->Size();
    }
};

} // namespace

// Handles shift down over the removed place as they are: the rest keep their order and their counts, the dropped
// object goes once the array is whole again, and weak handles shift the same way.
TEST(Array, RemovalOfAHandleKeepsTheRestAsTheyWere)
{
    // Takes each place in turn, from the first element to the last, as the number of handles to
    // shift differs.
    for (int32_t place = 0; place < 4; ++place) {
        Array<QEN::StrongPtr<QEN::Abstract>> handles;
        Array<QEN::WeakPtr<QEN::Abstract>> weak;
        std::vector<QEN::StrongPtr<QEN::Abstract>> kept;
        size_t sizeAtEnd = 0;
        for (int i = 0; i < 4; ++i) {
            QEN::StrongPtr<Watched> made = QEN::NewPtr<Watched>();
            if (i == place) {
                // The object to be removed is not put in kept. Once made goes out of scope,
                // handles is its only owner and the removal destroys it.
                made->array = &handles;
                made->sizeAtEnd = &sizeAtEnd;
            } else {
                kept.push_back(made);
            }
            handles.push_back(made);
            weak.push_back(made);
        }
        handles.RemoveAt(place);
        // The destructor saw three elements, so the size had already dropped from 4 when the
        // object was released.
        EXPECT_EQ(sizeAtEnd, 3u) << place;
        // The weak array still has four places here; the one for the destroyed object has expired
        // and is removed next.
        EXPECT_FALSE(weak[uint32_t(place)]) << place;
        weak.RemoveAt(place);
        ASSERT_EQ(handles.Size(), 3u);
        ASSERT_EQ(weak.Size(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(handles[i].Ptr(), kept[i].Ptr()) << place << " " << i;
            EXPECT_EQ(weak[i].lock().Ptr(), kept[i].Ptr()) << place << " " << i;
            // One count for kept and one for handles. The weak handles add none, and the handle
            // from lock() on the line above is already gone.
            EXPECT_EQ(kept[i].UseCount(), 2) << place << " " << i;
        }
        handles.clear();
        for (const auto& object : kept)
            EXPECT_EQ(object.UseCount(), 1);
    }
}

TEST(Array, CopyFromAppendsButNotIntoItself)
{
    Array<int> destination { 1, 2 };
    LogCapture capture;
    Array<int>::CopyFrom(destination, Array<int> { 3 });
    EXPECT_EQ(destination, (Array<int> { 1, 2, 3 }));
    // Nothing is appended when both sides are the same array; the call logs an error and returns.
    Array<int>::CopyFrom(destination, destination);
    EXPECT_EQ(destination, (Array<int> { 1, 2, 3 }));
    EXPECT_TRUE(LoggedError(capture, "Destination and source cannot be the same array."));
}

TEST(StringArray, LooksUpByIndexAndByText)
{
    // The repeated and the empty text are there to test the search: it gives the first match, and
    // an empty text can be found like any other.
    const QEN::StringArray names { "None", "Some", "Some", "" };
    EXPECT_EQ(QEN::GetStringAt(names, 1, ""), "Some");
    EXPECT_EQ(QEN::GetStringAt(names, -1, ""), "");
    // Index 4 is one past the last of four names.
    EXPECT_EQ(QEN::GetStringAt(names, 4, ""), "");
    EXPECT_EQ(QEN::FindStringIndex(names, "Some"), 1);
    EXPECT_EQ(QEN::FindStringIndex(names, ""), 3);
    // The search tells upper from lower case, and -1 means not found.
    EXPECT_EQ(QEN::FindStringIndex(names, "some"), -1);
}

TEST(Array, ArrayEqualsComparesAllOrAPrefix)
{
    const Array<int32_t> abc { 1, 2, 3 };
    const Array<int32_t> ab { 1, 2 };
    // A count of -1 compares the arrays whole, so a difference in length is enough to make them
    // unequal.
    EXPECT_FALSE(QEN::ArrayEquals(abc, ab, -1));
    EXPECT_TRUE(QEN::ArrayEquals(abc, ab, 2));
    // A count beyond the length of the arrays gives false instead of comparing what is there.
    EXPECT_FALSE(QEN::ArrayEquals(abc, ab, 4));
    EXPECT_TRUE(QEN::ArrayEquals(abc, abc, -1));
    EXPECT_TRUE(QEN::ArrayEquals(Array<int32_t> {}, Array<int32_t> {}, -1));

    // The length 3 is passed so that the NUL and the byte behind it become part of the text.
    const QEN::StringArray texts { "a", String("b\0c", 3) };
    EXPECT_TRUE(QEN::ArrayEquals(texts, QEN::StringArray { "a", String("b\0c", 3) }, -1));
    EXPECT_FALSE(QEN::ArrayEquals(texts, QEN::StringArray { "a", "b" }, -1)); // bytes after NUL count
    EXPECT_TRUE(QEN::ArrayEquals(texts, QEN::StringArray { "a", "b" }, 1));
}

// ---- Removal from the shorter side ----

namespace {

using Handle = QEN::StrongPtr<QEN::Abstract>;
using Handles = Array<Handle>;

// Every element, by index, by iteration both ways, through data() and at the ends, as the plain list has them.
::testing::AssertionResult SameAsList(const Handles& array, const std::vector<Handle>& list)
{
    // Compares the different ways to the same elements, since they could disagree about where the
    // array starts once elements have been dropped from its front. Returning a result instead of
    // asserting lets the callers add the step to the failure.
    if (array.size() != list.size() || array.Size() != list.size() || array.empty() != list.empty())
        return ::testing::AssertionFailure() << "size " << array.size() << " instead of " << list.size();
    if (array.capacity() < array.size())
        return ::testing::AssertionFailure() << "capacity " << array.capacity() << " below the size";
    if (size_t(array.end() - array.begin()) != list.size() || size_t(array.rend() - array.rbegin()) != list.size())
        return ::testing::AssertionFailure() << "iterators span another count";
    for (size_t i = 0; i < list.size(); ++i) {
        // Points at the list's handle rather than copying it, so the check does not change the use
        // counts.
        const Handle* expected = &list[i];
        // The address test requires the elements to lie in one run from data(). The reverse
        // iterator is read from the far end: with six elements, element 0 is expected at
        // rbegin()[5].
        if (array[i].Ptr() != expected->Ptr() || array.begin()[std::ptrdiff_t(i)].Ptr() != expected->Ptr()
            || array.data()[i].Ptr() != expected->Ptr() || &array[i] != array.data() + i
            || array.at(int32_t(i)).Ptr() != expected->Ptr()
            || array.rbegin()[std::ptrdiff_t(list.size() - 1 - i)].Ptr() != expected->Ptr())
            return ::testing::AssertionFailure() << "element " << i << " differs";
    }
    if (!list.empty() && (array.front().Ptr() != list.front().Ptr() || array.back().Ptr() != list.back().Ptr()))
        return ::testing::AssertionFailure() << "the ends differ";
    // Code that takes the array as the vector it is sees the same.
    if (!(static_cast<const std::vector<Handle>&>(array) == list))
        return ::testing::AssertionFailure() << "the vector differs";
    return ::testing::AssertionSuccess();
}

} // namespace

// A removal from the shorter side leaves the array as RemoveAt does: the same elements in the same order, the removed
// one released once the array is whole again; at the front only the elements in front of it move.
TEST(Array, RemovalFromTheShorterSideKeepsTheRestAsRemoveAtDoes)
{
    // Six elements, so places 0 to 2 have fewer elements in front than behind.
    for (int32_t place = 0; place < 6; ++place) {
        Handles handles;
        std::vector<Handle> list;
        size_t sizeAtEnd = 0;
        for (int i = 0; i < 6; ++i) {
            QEN::StrongPtr<Watched> made = QEN::NewPtr<Watched>();
            if (i == place) {
                made->array = &handles;
                made->sizeAtEnd = &sizeAtEnd;
            } else {
                list.push_back(made);
            }
            handles.push_back(made);
        }
        // The address of the last of six elements, which will be at index 4 after the removal.
        const Handle* last = &handles[5];
        handles.RemoveAtShorterSide(place);
        // Read in the destructor of the removed object: the array had already shrunk from 6 to 5.
        EXPECT_EQ(sizeAtEnd, 5u) << place;
        EXPECT_TRUE(SameAsList(handles, list)) << place;
        // The elements behind a place in the front half stay where they were.
        if (place < 3) {
            // The element has a new index but its old address, so the start of the array moved and
            // not its rear part.
            EXPECT_EQ(&handles[4], last) << place;
        }
        // One count for the list and one for the array; a handle left behind in the dropped place
        // would raise it.
        for (const Handle& object : list)
            EXPECT_EQ(object.UseCount(), 2) << place;
        handles.clear();
        for (const Handle& object : list)
            EXPECT_EQ(object.UseCount(), 1) << place;
    }
    Handles empty;
    LogCapture capture;
    empty.RemoveAtShorterSide(0);
    EXPECT_TRUE(LoggedError(capture, "Invalid 'Abstract' array remove index: 0, size: 0"));
}

// Long runs of every change an array allows, with the oldest elements dropped most, against a plain list making the
// same changes: after each the array holds the list's elements, no handle more (each object's count says so), and a
// copy, a move and a comparison see the same.
TEST(Array, ArraysThatDropTheirOldestMatchAPlainListThroughEveryChange)
{
    // Each value is one operation done to both the array and the list. kChanges must stay last, as
    // the loop that fills the full mix counts up to it.
    enum Change {
        DropFront,
        DropNearFront,
        DropAnywhere,
        DropBack,
        Append,
        AppendOwn,
        Emplace,
        InsertFront,
        InsertAnywhere,
        InsertOwn,
        InsertRange,
        InsertCopies,
        EraseOne,
        EraseRange,
        Grow,
        Shrink,
        GrowFilled,
        Reserve,
        ShrinkToFit,
        Assign,
        CopyAssign,
        CopyFrom,
        MoveAround,
        Swap,
        EraseIf,
        Clear,
        kChanges
    };
    // A weight is the number of times a change is put in the drawing list, so it sets how likely
    // the change is relative to the others in the same mix.
    struct Mix {
        const char* name;
        std::vector<std::pair<Change, int>> weights;
    };
    std::vector<std::pair<Change, int>> everything;
    // Clear gets a lower weight because it throws away the long array that the other changes need.
    for (int change = 0; change < kChanges; ++change)
        everything.emplace_back(Change(change), change == Clear ? 1 : 4);
    const Mix mixes[] = {
        { "a shower", { { Append, 10 }, { DropFront, 10 } } },
        { "near the front", { { Append, 8 }, { DropFront, 4 }, { DropNearFront, 4 }, { AppendOwn, 1 } } },
        { "inserts beside drops", { { InsertAnywhere, 5 }, { InsertFront, 2 }, { DropFront, 6 }, { InsertRange, 1 } } },
        { "everything", everything },
    };
    for (const Mix& mix : mixes) {
        SCOPED_TRACE(mix.name);
        Handles array;
        std::vector<Handle> list;
        // Keeps a handle to each object made in this mix, so the objects stay alive after they are
        // dropped and their counts can still be read.
        std::vector<Handle> made;
        // The fixed seed gives the same numbers on each run, so a failing step can be reached
        // again.
        std::mt19937 random(2027);
        std::vector<Change> draws;
        // With weights 10 and 10 the first mix gets twenty entries, half of them Append.
        for (const auto& [change, weight] : mix.weights)
            draws.insert(draws.end(), size_t(weight), change);
        // Returns a handle by value. A reference into made would dangle when a later call makes
        // that vector grow.
        const auto make = [&] {
            made.push_back(QEN::NewPtr<QEN::Abstract>());
            return made.back();
        };
        // Gives an index from 0 to bound - 1. The bound must not be 0, as the remainder would then
        // divide by zero.
        const auto at = [&](size_t bound) { return size_t(random() % bound); };
        for (int step = 0; step < 4000; ++step) {
            Change change = draws[random() % draws.size()];
            // Grown at first, so that drops reach into long arrays.
            if (list.empty() || (step < 300 && random() % 2 == 0))
                change = Append;
            // An empty list has been turned into an Append above, so the other cases can count on
            // at least one element.
            switch (change) {
            case DropFront:
                array.RemoveAtShorterSide(0);
                list.erase(list.begin());
                break;
            case DropNearFront: {
                // Picks one of the first four elements, or of fewer if the list is shorter.
                const size_t index = at(std::min<size_t>(list.size(), 4));
                array.RemoveAtShorterSide(int32_t(index));
                list.erase(list.begin() + std::ptrdiff_t(index));
                break;
            }
            case DropAnywhere: {
                const size_t index = at(list.size());
                array.RemoveAtShorterSide(int32_t(index));
                list.erase(list.begin() + std::ptrdiff_t(index));
                break;
            }
            case DropBack:
                array.pop_back();
                list.pop_back();
                break;
            case Append: {
                const Handle object = make();
                array.push_back(object);
                list.push_back(object);
                break;
            }
            case AppendOwn: {
                // The element appended is one of the array's own, which a storage that moves must not lose.
                const size_t index = at(list.size());
                array.push_back(array[index]);
                list.push_back(list[index]);
                break;
            }
            case Emplace: {
                const Handle object = make();
                array.emplace_back(object);
                list.emplace_back(object);
                break;
            }
            case InsertFront: {
                const Handle object = make();
                array.InsertAt(0, object);
                list.insert(list.begin(), object);
                break;
            }
            case InsertAnywhere: {
                // The extra 1 lets the index equal the size, so inserts at the end are drawn too.
                const size_t index = at(list.size() + 1);
                const Handle object = make();
                array.InsertAt(int32_t(index), object);
                list.insert(list.begin() + std::ptrdiff_t(index), object);
                break;
            }
            case InsertOwn: {
                const size_t index = at(list.size() + 1);
                const size_t from = at(list.size());
                // The inserted element is passed as a reference into the array itself, which must
                // be read before the shift or the reallocation spoils it.
                array.insert(array.begin() + std::ptrdiff_t(index), array[from]);
                list.insert(list.begin() + std::ptrdiff_t(index), list[from]);
                break;
            }
            case InsertRange: {
                const size_t index = at(list.size() + 1);
                // The source is a separate vector because a range insert must not be given
                // iterators into the container it changes.
                const std::vector<Handle> more { make(), make(), make() };
                array.insert(array.begin() + std::ptrdiff_t(index), more.begin(), more.end());
                list.insert(list.begin() + std::ptrdiff_t(index), more.begin(), more.end());
                break;
            }
            case InsertCopies: {
                const size_t index = at(list.size() + 1);
                const size_t from = at(list.size());
                // The list gets its element from a separate copy, while the array is handed a
                // reference to its own element.
                const Handle copied = list[from];
                array.insert(array.begin() + std::ptrdiff_t(index), 2, array[from]);
                list.insert(list.begin() + std::ptrdiff_t(index), 2, copied);
                break;
            }
            case EraseOne: {
                const size_t index = at(list.size());
                array.erase(array.begin() + std::ptrdiff_t(index));
                list.erase(list.begin() + std::ptrdiff_t(index));
                break;
            }
            case EraseRange: {
                const size_t first = at(list.size());
                // Up to five elements go, and the range may be empty. With ten elements and first
                // at 7, the draw is from 0 to 3, so last is at most 10.
                const size_t last = first + at(std::min<size_t>(list.size() - first, 5) + 1);
                array.erase(array.begin() + std::ptrdiff_t(first), array.begin() + std::ptrdiff_t(last));
                list.erase(list.begin() + std::ptrdiff_t(first), list.begin() + std::ptrdiff_t(last));
                break;
            }
            case Grow: {
                const size_t count = list.size() + at(4);
                // Adds up to three empty handles, so from here on elements of the array can be
                // null.
                array.resize(count);
                list.resize(count);
                break;
            }
            case Shrink: {
                // Drops up to four elements; the bound is capped by the size so the subtraction
                // cannot go below 0.
                const size_t count = list.size() - at(std::min<size_t>(list.size(), 4) + 1);
                array.resize(count);
                list.resize(count);
                break;
            }
            case GrowFilled: {
                const size_t count = list.size() + at(4);
                const Handle object = make();
                array.resize(count, object);
                list.resize(count, object);
                break;
            }
            case Reserve:
                // Asks for up to seven places more than the capacity; the elements must stay the
                // same, so the list has no part in this.
                array.reserve(array.capacity() + at(8));
                break;
            case ShrinkToFit:
                array.shrink_to_fit();
                break;
            case Assign: {
                // A few elements, or more than a short storage holds.
                std::vector<Handle> fresh { make(), list.front(), make() };
                // Half the time the new content is made one longer than the capacity, so it cannot
                // fit in the present storage. The limit of 200 keeps this from growing the array
                // further and further.
                if (random() % 2 == 0 && array.capacity() < 200)
                    while (fresh.size() <= array.capacity())
                        fresh.push_back(make());
                array.assign(fresh.begin(), fresh.end());
                list = fresh;
                break;
            }
            case CopyAssign: {
                // Starts with an element of its own, which the assignment has to release.
                Handles other { make() };
                other = array;
                ASSERT_TRUE(SameAsList(other, list)) << "step " << step;
                // The copy is lengthened past the array's capacity, so assigning it back needs new
                // storage; otherwise the existing storage is large enough.
                if (random() % 2 == 0 && array.capacity() < 200)
                    while (other.size() <= array.capacity())
                        other.push_back(make());
                array = other;
                list.assign(other.begin(), other.end());
                break;
            }
            case CopyFrom: {
                const Handles more { make(), make() };
                Handles::CopyFrom(array, more);
                list.insert(list.end(), more.begin(), more.end());
                break;
            }
            case MoveAround: {
                // A moved-from array must be empty and still usable, which the next assignment
                // tries out.
                Handles moved(std::move(array));
                ASSERT_TRUE(array.empty()) << "step " << step;
                ASSERT_TRUE(SameAsList(moved, list)) << "step " << step;
                array = Handles { make() };
                // Moves back over an array that holds an element, which must be released. The list
                // is left alone, as the content ends where it began.
                array = std::move(moved);
                break;
            }
            case Swap: {
                // Swapped out and back again, so the check in between reads the content from the
                // other array.
                Handles other { make(), make() };
                other.swap(array);
                ASSERT_TRUE(SameAsList(other, list)) << "step " << step;
                array.swap(other);
                break;
            }
            case EraseIf: {
                // The vector's own erase_if, as the drop of a stored file's empty children does.
                const QEN::Abstract* gone = list[at(list.size())].Ptr();
                const auto drop = [&](const Handle& element) { return !element || element.Ptr() == gone; };
                std::erase_if(array, drop);
                std::erase_if(list, drop);
                break;
            }
            case Clear:
                array.clear();
                list.clear();
                break;
            // Not a change and not in any drawing list; it marks the end of the enumeration.
            case kChanges:
                break;
            }
            ASSERT_TRUE(SameAsList(array, list)) << "step " << step << " change " << change;
            // The checks below copy and compare whole arrays, so they run at steps 0, 53, 106 and
            // so on.
            if (step % 53 != 0)
                continue;
            // A copy and a comparison see the elements alone; no handle is held beyond them.
            const Handles copy(array);
            ASSERT_TRUE(SameAsList(copy, list)) << "step " << step;
            ASSERT_TRUE(copy == array) << "step " << step;
            ASSERT_TRUE(Handles(list.begin(), list.end()) == array) << "step " << step;
            if (!list.empty()) {
                Handles other(list.begin(), list.end());
                // Same length and same elements but for the last, so a comparison that stops early
                // would wrongly find them equal.
                other.back() = make();
                ASSERT_FALSE(other == array) << "step " << step;
            }
            // Counts how often an object occurs, as AppendOwn and the inserts of own elements put
            // some in more than once.
            std::map<const QEN::Abstract*, long> held;
            for (const Handle& object : list)
                ++held[object.Ptr()];
            // One count for made, and three for each occurrence: in array, list and copy. An
            // object that occurs twice has 7, a dropped one has 1; a higher count would mean a
            // handle left in the array's unused places.
            for (const Handle& object : made)
                ASSERT_EQ(object.UseCount(), 1 + 3 * held[object.Ptr()]) << "step " << step;
        }
        // Makes sure that the mix really put many objects through the array.
        EXPECT_GT(made.size(), 1000u);
        // With the array emptied, an object is held by made and by its places in the list, and by
        // nothing else.
        array.clear();
        for (const Handle& object : made)
            EXPECT_EQ(object.UseCount(), 1 + std::count(list.begin(), list.end(), object));
    }
}

// An array that drops its oldest elements and appends as many moves each element a few times over a long run, not
// once per drop; appends that fit leave every element where it was, and the moves that close the gap are counted for
// the holders of pointers into it, as a storage's moves always are.
TEST(Array, DroppingTheOldestMovesEachElementAFewTimesAndCountsTheMoves)
{
    Handles array;
    for (int i = 0; i < 1000; ++i)
        array.push_back(QEN::NewPtr<QEN::Abstract>());
    // Counts the appends that did not fit, from the first append of each step; the second one is
    // left out.
    int moves = 0;
    for (int step = 0; step < 20000; ++step) {
        array.RemoveAtShorterSide(0);
        // Must be read after the removal and before the append, since it predicts whether the
        // append will find room behind the last element.
        const bool fits = array.size() < array.capacity();
        const Handle* first = array.data();
        // Done before each reading of the generation, so that a later move of the storage shows up
        // as a changed number.
        array.MarkBorrowed();
        const uint64_t generation = QEN::ArrayStorageGeneration();
        array.push_back(QEN::NewPtr<QEN::Abstract>());
        if (fits) {
            // The append had room, so neither the start of the elements nor the generation may
            // change.
            ASSERT_EQ(array.data(), first) << step;
            ASSERT_EQ(QEN::ArrayStorageGeneration(), generation) << step;
        } else {
            ++moves;
            // Without room the elements have to move, and holders of pointers into the array can
            // tell by the new number.
            ASSERT_NE(QEN::ArrayStorageGeneration(), generation) << step;
        }
        ASSERT_EQ(array.size(), 1000u);
        // The removal moves what was in front of the removed element: none of the others.
        array.MarkBorrowed();
        const uint64_t before = QEN::ArrayStorageGeneration();
        // The element that becomes the first one after the removal; it must get there by its index
        // alone, with its address unchanged.
        const Handle* second = &array[1];
        array.RemoveAtShorterSide(0);
        // The generation changes although the remaining elements stay put, because a pointer to
        // the old first place no longer leads to an element of the array.
        ASSERT_NE(QEN::ArrayStorageGeneration(), before) << step;
        ASSERT_EQ(&array[0], second) << step;
        array.push_back(QEN::NewPtr<QEN::Abstract>());
    }
    // 40,000 drops of the oldest of 1,000: a storage that moved the rest at each would have moved them 40,000 times.
    EXPECT_LT(moves, 200);
    // Some 40,000 appends have gone through by now, so the room in front is being used again
    // rather than left behind as the storage grows.
    EXPECT_LE(array.capacity(), 4096u);
}

// The gap's count takes no room of its own: an array of handles is as large as any other array.
TEST(Array, AnArrayOfHandlesIsAsLargeAsAnyOther)
{
    EXPECT_EQ(sizeof(Handles), sizeof(Array<int>));
    // At most one pointer's size is allowed on top of the plain vector.
    EXPECT_LE(sizeof(Handles), sizeof(std::vector<Handle>) + sizeof(void*));
}
