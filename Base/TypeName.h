// Type names for messages, the way the API writes them ("TypeNode", "String", "__int64").
#pragma once

#include "Base/String.h"

#include <cstdint>

namespace QEN {

template <class T> class StrongPtr;
template <class T> class WeakPtr;
template <class T> class Array;
class Abstract;

// The readable full name of each type, from an explicit table: namespaces joined by "::", "class "
// before class types, template arguments in angle brackets. A type without an entry does not compile.
template <class T> struct ReadableTypeName;

#define QEN_READABLE_TYPE_NAME(Type, Text)                                                                             \
    template <> struct QEN::ReadableTypeName<Type> {                                                                   \
        static String Get() { return Text; }                                                                           \
    };

// Closes a template argument list, with a space between two closing brackets.
String CloseTemplate(const String& open, const String& argument);

template <class T> struct ReadableTypeName<StrongPtr<T>> {
    static String Get() { return CloseTemplate("class QEN::StrongPtr<", ReadableTypeName<T>::Get()); }
};
template <class T> struct ReadableTypeName<WeakPtr<T>> {
    static String Get() { return CloseTemplate("class QEN::WeakPtr<", ReadableTypeName<T>::Get()); }
};
template <class T> struct ReadableTypeName<Array<T>> {
    static String Get() { return CloseTemplate("class QEN::Array<", ReadableTypeName<T>::Get()); }
};

// Drops the engine namespace, class keywords and handle templates from a readable name.
String DisplayTypeName(const String& readableName);

template <class T> String GetTypeName()
{
    return DisplayTypeName(ReadableTypeName<T>::Get());
}

} // namespace QEN

QEN_READABLE_TYPE_NAME(bool, "bool")
QEN_READABLE_TYPE_NAME(char, "char")
QEN_READABLE_TYPE_NAME(signed char, "signed char")
QEN_READABLE_TYPE_NAME(unsigned char, "unsigned char")
QEN_READABLE_TYPE_NAME(short, "short")
QEN_READABLE_TYPE_NAME(unsigned short, "unsigned short")
QEN_READABLE_TYPE_NAME(int, "int")
QEN_READABLE_TYPE_NAME(unsigned int, "unsigned int")
QEN_READABLE_TYPE_NAME(long, "__int64")
QEN_READABLE_TYPE_NAME(unsigned long, "unsigned __int64")
QEN_READABLE_TYPE_NAME(long long, "__int64")
QEN_READABLE_TYPE_NAME(unsigned long long, "unsigned __int64")
QEN_READABLE_TYPE_NAME(float, "float")
QEN_READABLE_TYPE_NAME(double, "double")
QEN_READABLE_TYPE_NAME(void*, "void *")
QEN_READABLE_TYPE_NAME(
    String, "class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> >")
QEN_READABLE_TYPE_NAME(QEN::Abstract, "class QEN::Abstract")
