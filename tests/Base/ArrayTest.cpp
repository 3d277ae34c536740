// Checked arrays: bad indices are logged with the element type's name and the operation goes on.
#include "Base/Array.h"

#include "Base/Abstract.h"
#include "Base/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

using QEN::Array;
using QEN::LogCapture;
using QEN::LogLevel;

namespace Shapes {
struct Corner {
    int x = 0;
    bool operator==(const Corner&) const = default;
};
class Outline;
} // namespace Shapes

QEN_READABLE_TYPE_NAME(Shapes::Corner, "struct Shapes::Corner")
QEN_READABLE_TYPE_NAME(Shapes::Outline, "class Shapes::Outline")

namespace {

::testing::AssertionResult LoggedError(const LogCapture& capture, const String& text)
{
    if (capture.Count() == 1 && capture.Contains(QEN::LogLevel::E_Error, text))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected one Error \"" << text << "\", got:\n" << capture.Text();
}

} // namespace

TEST(Array, BadAccessLogsAndYieldsTheFallbackElement)
{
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
    first.at(5) = 2.5;
    // What one bad write left never reaches another array's bad read.
    EXPECT_EQ(second.at(0), 0.0);
    const Array<double>& constant = first;
    second.at(-7) = 4.0;
    EXPECT_EQ(constant.at(9), 0.0);
    EXPECT_EQ(capture.Count(), 4u);
    EXPECT_EQ(first, (Array<double> { 1.0 }));
    EXPECT_EQ(second.Size(), 0u);
}

TEST(Array, FallbackElementHoldsNoObjectAfterTheNextBadAccess)
{
    QEN::StrongPtr<QEN::Abstract> object = QEN::NewPtr<QEN::Abstract>();
    const QEN::WeakPtr<QEN::Abstract> watch = object;
    Array<QEN::StrongPtr<QEN::Abstract>> objects;
    LogCapture capture;
    objects.at(0) = std::move(object);
    ASSERT_TRUE(watch);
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
    EXPECT_EQ(numbers.InsertAt(0, 5), 5);
    numbers.RemoveAt(3);
    EXPECT_EQ(numbers, (Array<int> { 5, 10, 21 }));
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(Array, InsertAtTheSizeAppendsAndBeyondItLogsAndAppends)
{
    Array<int> numbers { 1, 2 };
    LogCapture capture;
    numbers.InsertAt(2, 3);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(numbers.InsertAt(4, 4), 4);
    EXPECT_TRUE(LoggedError(capture, "Invalid 'int' array insert index: 4, size: 3"));
    capture.Clear();
    numbers.InsertAt(-1, 5);
    EXPECT_TRUE(LoggedError(capture, "Invalid 'int' array insert index: -1, size: 4"));
    EXPECT_EQ(numbers, (Array<int> { 1, 2, 3, 4, 5 }));
}

TEST(Array, BadRemovalLogsAndChangesNothing)
{
    Array<void*> empty;
    LogCapture capture;
    empty.RemoveAt(0);
    EXPECT_TRUE(LoggedError(capture, "Invalid 'void *' array remove index: 0, size: 0"));
    EXPECT_TRUE(empty.empty());
}

TEST(Array, RemovalReleasesTheHandleItDrops)
{
    QEN::StrongPtr<QEN::Abstract> object = QEN::NewPtr<QEN::Abstract>();
    QEN::WeakPtr<QEN::Abstract> watch = object;
    Array<QEN::StrongPtr<QEN::Abstract>> handles { object, QEN::NewPtr<QEN::Abstract>() };
    object.reset();
    handles.RemoveAt(0);
    EXPECT_FALSE(watch);
    EXPECT_EQ(handles.Size(), 1u);
}

namespace {

// Notes how long the array that holds it is when it goes.
struct Watched : QEN::Abstract {
    const Array<QEN::StrongPtr<QEN::Abstract>>* array = nullptr;
    size_t* sizeAtEnd = nullptr;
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
    for (int32_t place = 0; place < 4; ++place) {
        Array<QEN::StrongPtr<QEN::Abstract>> handles;
        Array<QEN::WeakPtr<QEN::Abstract>> weak;
        std::vector<QEN::StrongPtr<QEN::Abstract>> kept;
        size_t sizeAtEnd = 0;
        for (int i = 0; i < 4; ++i) {
            QEN::StrongPtr<Watched> made = QEN::NewPtr<Watched>();
            if (i == place) {
                made->array = &handles;
                made->sizeAtEnd = &sizeAtEnd;
            } else {
                kept.push_back(made);
            }
            handles.push_back(made);
            weak.push_back(made);
        }
        handles.RemoveAt(place);
        EXPECT_EQ(sizeAtEnd, 3u) << place;
        EXPECT_FALSE(weak[uint32_t(place)]) << place;
        weak.RemoveAt(place);
        ASSERT_EQ(handles.Size(), 3u);
        ASSERT_EQ(weak.Size(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(handles[i].Ptr(), kept[i].Ptr()) << place << " " << i;
            EXPECT_EQ(weak[i].lock().Ptr(), kept[i].Ptr()) << place << " " << i;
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
    Array<int>::CopyFrom(destination, destination);
    EXPECT_EQ(destination, (Array<int> { 1, 2, 3 }));
    EXPECT_TRUE(LoggedError(capture, "Destination and source cannot be the same array."));
}

TEST(StringArray, LooksUpByIndexAndByText)
{
    const QEN::StringArray names { "None", "Some", "Some", "" };
    EXPECT_EQ(QEN::GetStringAt(names, 1, ""), "Some");
    EXPECT_EQ(QEN::GetStringAt(names, -1, ""), "");
    EXPECT_EQ(QEN::GetStringAt(names, 4, ""), "");
    EXPECT_EQ(QEN::FindStringIndex(names, "Some"), 1);
    EXPECT_EQ(QEN::FindStringIndex(names, ""), 3);
    EXPECT_EQ(QEN::FindStringIndex(names, "some"), -1);
}

TEST(Array, ArrayEqualsComparesAllOrAPrefix)
{
    const Array<int32_t> abc { 1, 2, 3 };
    const Array<int32_t> ab { 1, 2 };
    EXPECT_FALSE(QEN::ArrayEquals(abc, ab, -1));
    EXPECT_TRUE(QEN::ArrayEquals(abc, ab, 2));
    EXPECT_FALSE(QEN::ArrayEquals(abc, ab, 4));
    EXPECT_TRUE(QEN::ArrayEquals(abc, abc, -1));
    EXPECT_TRUE(QEN::ArrayEquals(Array<int32_t> {}, Array<int32_t> {}, -1));

    const QEN::StringArray texts { "a", String("b\0c", 3) };
    EXPECT_TRUE(QEN::ArrayEquals(texts, QEN::StringArray { "a", String("b\0c", 3) }, -1));
    EXPECT_FALSE(QEN::ArrayEquals(texts, QEN::StringArray { "a", "b" }, -1)); // bytes after NUL count
    EXPECT_TRUE(QEN::ArrayEquals(texts, QEN::StringArray { "a", "b" }, 1));
}
