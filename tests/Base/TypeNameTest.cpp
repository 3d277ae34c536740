// Display names of types, as the API writes them in messages.
#include "Base/TypeName.h"

#include "Base/Abstract.h"
#include "Base/Array.h"

#include <gtest/gtest.h>

namespace N {
struct S { };
class Node;
} // namespace N

QEN_READABLE_TYPE_NAME(N::S, "struct N::S")
QEN_READABLE_TYPE_NAME(N::Node, "class N::Node")

TEST(TypeName, NamesTheArrayElementTypesAsTheApiDoes)
{
    using QEN::GetTypeName;
    using QEN::StrongPtr;
    using QEN::WeakPtr;
    const std::pair<String, String> cases[] = {
        { GetTypeName<void*>(), "void *" },
        { GetTypeName<String>(), "String" },
        { GetTypeName<StrongPtr<QEN::Abstract>>(), "Abstract" },
        { GetTypeName<WeakPtr<QEN::Abstract>>(), "Abstract" },
        // A declared class is named without its "class " keyword, through a handle or not.
        { GetTypeName<StrongPtr<N::Node>>(), "N::Node" },
        { GetTypeName<WeakPtr<N::Node>>(), "N::Node" },
        { GetTypeName<N::Node>(), "N::Node" },
        { GetTypeName<int>(), "int" },
        { GetTypeName<float>(), "float" },
        { GetTypeName<bool>(), "bool" },
        { GetTypeName<unsigned char>(), "unsigned char" },
        { GetTypeName<int64_t>(), "__int64" },
        { GetTypeName<long long>(), "__int64" },
        // A nested template loses its brackets but keeps the space between the two closing ones.
        { GetTypeName<StrongPtr<QEN::Array<int>>>(), "Arrayint " },
        { GetTypeName<N::S>(), "struct N::S" },
        { GetTypeName<QEN::Array<String>>(), "ArrayString " },
        { GetTypeName<QEN::Array<StrongPtr<QEN::Abstract>>>(), "ArrayAbstract " },
    };
    for (const auto& [actual, expected] : cases) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(actual, expected);
    }
}

TEST(TypeName, AppliesTheReplacementsInOrder)
{
    EXPECT_EQ(QEN::DisplayTypeName("class QEN::StrongPtr<class QEN::WeakPtr<class N::Text> >"), "N::Text ");
    EXPECT_EQ(QEN::DisplayTypeName("enum N::Enum_Level"), "enum N::Enum_Level");
    EXPECT_EQ(QEN::DisplayTypeName("class QEN::ArrayX<class std::basic_string<char,struct "
                                   "std::char_traits<char>,class std::allocator<char> > >"),
        "ArrayXString ");
}
