// Printing and tolerance checks for the Root value types in tests.
#pragma once

#include "API/Root/values/Box.h"
#include "API/Root/values/Color.h"
#include "API/Root/values/ColorHDR.h"
#include "API/Root/values/Matrix4x4.h"
#include "API/Root/values/Rect.h"
#include "API/Root/values/RectInt.h"
#include "API/Root/values/Vector2.h"
#include "API/Root/values/Vector3.h"
#include "API/Root/values/Vector4.h"

#include "Base/Serial.h"
#include "Base/SerialBinaryRead.h"
#include "Base/SerialBinaryWrite.h"
#include "Base/SerialXMLRead.h"
#include "Base/SerialXMLWrite.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <cmath>
#include <ostream>

namespace Root {

// Gives the value tests readable failure messages, tolerance checks, serialization round trips and
// a probe for property walks. The PrintTo overloads sit in namespace Root because googletest finds
// them through the namespace of their argument. Near and SameRotation call PrintToString, which
// uses those overloads to show both values on failure. The Written and Read templates work on
// copies, so a test can pass a const value and compare it with the result.
inline void PrintTo(const Vector2& v, std::ostream* out)
{
    *out << "(" << v.X << ", " << v.Y << ")";
}

inline void PrintTo(const Vector3& v, std::ostream* out)
{
    *out << "(" << v.X << ", " << v.Y << ", " << v.Z << ")";
}

inline void PrintTo(const Vector4& v, std::ostream* out)
{
    *out << "(" << v.X << ", " << v.Y << ", " << v.Z << ", " << v.W << ")";
}

inline void PrintTo(const Rect& r, std::ostream* out)
{
    *out << "Rect(" << r.X << ", " << r.Y << ", " << r.Width << ", " << r.Height << ")";
}

inline void PrintTo(const RectInt& r, std::ostream* out)
{
    *out << "RectInt(" << r.X << ", " << r.Y << ", " << r.Width << ", " << r.Height << ")";
}

inline void PrintTo(const Box& b, std::ostream* out)
{
    *out << "Box(" << b.X << ", " << b.Y << ", " << b.Z << ", " << b.Width << ", " << b.Height << ", " << b.Depth
         << ")";
}

// The casts print channels as numbers; a channel of a character-sized type would otherwise be
// streamed as a character.
inline void PrintTo(const Color& c, std::ostream* out)
{
    *out << "Color(" << int(c.Red) << ", " << int(c.Green) << ", " << int(c.Blue) << ", " << int(c.Alpha) << ")";
}

inline void PrintTo(const ColorHDR& c, std::ostream* out)
{
    *out << "ColorHDR(" << c.Red << ", " << c.Green << ", " << c.Blue << ", " << c.Alpha << ")";
}

inline void PrintTo(const Matrix4x4& m, std::ostream* out)
{
    *out << "[";
    // Elements are separated by spaces and rows by "; ", with no separator before row 0.
    for (int row = 0; row < 4; ++row)
        *out << (row ? "; " : "") << m.Element(row, 0) << " " << m.Element(row, 1) << " " << m.Element(row, 2) << " "
             << m.Element(row, 3);
    *out << "]";
}

} // namespace Root

inline ::testing::AssertionResult Near(const Root::Vector3& actual, const Root::Vector3& expected, float tolerance)
{
    // Each component is compared on its own, and a difference equal to the tolerance still passes.
    // A NaN makes the comparison false and so counts as a failure.
    if (std::fabs(actual.X - expected.X) <= tolerance && std::fabs(actual.Y - expected.Y) <= tolerance
        && std::fabs(actual.Z - expected.Z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not within " << tolerance << " of "
                                         << ::testing::PrintToString(expected);
}

inline ::testing::AssertionResult Near(const Root::Vector4& actual, const Root::Vector4& expected, float tolerance)
{
    if (std::fabs(actual.X - expected.X) <= tolerance && std::fabs(actual.Y - expected.Y) <= tolerance
        && std::fabs(actual.Z - expected.Z) <= tolerance && std::fabs(actual.W - expected.W) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not within " << tolerance << " of "
                                         << ::testing::PrintToString(expected);
}

// Quaternions q and -q are the same rotation.
inline ::testing::AssertionResult SameRotation(
    const Root::Vector4& actual, const Root::Vector4& expected, float tolerance)
{
    const Root::Vector4 negated(-expected.X, -expected.Y, -expected.Z, -expected.W);
    // All four signs must flip together, so the whole quaternion is compared twice. For (0, 0, 0,
    // 1), the value (0, 0, 0, -1) passes through the second comparison.
    if (Near(actual, expected, tolerance) || Near(actual, negated, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not the rotation "
                                         << ::testing::PrintToString(expected) << " within " << tolerance;
}

inline ::testing::AssertionResult Near(const Root::Matrix4x4& actual, const Root::Matrix4x4& expected, float tolerance)
{
    // Stops at the first element that is out of tolerance and names it counting from one, so row
    // 0, column 3 is reported as M14. The negated <= makes a NaN element count as a difference,
    // which a plain > would let through.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (!(std::fabs(actual.Element(row, column) - expected.Element(row, column)) <= tolerance))
                return ::testing::AssertionFailure()
                    << "M" << row + 1 << column + 1 << " differs: " << ::testing::PrintToString(actual) << " vs "
                    << ::testing::PrintToString(expected);
    return ::testing::AssertionSuccess();
}

// The XML document a value writes, without the printer's closing NUL.
template <class T> String WrittenXML(T value)
{
    QEN::SerialXMLWrite writer;
    value.Serialize(&writer);
    String text;
    writer.Print(text);
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// Reads the document into a value that starts from start.
template <class T> T ReadXML(const String& text, T start = T())
{
    QEN::SerialXMLRead reader;
    reader.Parse(text);
    // The document must be parsed before the value asks for its members. A member that was left
    // out as a default is set to that default and does not keep its value from start.
    start.Serialize(&reader);
    return start;
}

template <class T> String WrittenBinary(T value)
{
    String bytes;
    // The writer fills bytes through this pointer, so the string has to exist before the writer
    // does.
    QEN::SerialBinaryWrite writer(&bytes);
    value.Serialize(&writer);
    return bytes;
}

template <class T> T ReadBinary(String bytes, T start = T())
{
    // The bytes carry values without names, for example 16 bytes for the four floats of a Tween,
    // so members must be read in the order they were written.
    QEN::SerialBinaryRead reader(&bytes);
    start.Serialize(&reader);
    return start;
}

// A property-path serializer stand-in: records the members it is shown, as "Member" or "Nested.Member", and
// hands back replacement values for some of them.
class PropertyProbe : public QEN::Serial {
public:
    // The processor flag is what makes the rectangles show their edges, corners and other derived
    // properties; XML written without it leaves them out.
    explicit PropertyProbe(bool reading = true)
    {
        m_processor = true;
        m_reading = reading;
    }

    void Serialize(const char* name, float* value, float) override { Visit(name, value); }
    void Serialize(const char* name, int32_t* value, int32_t) override { Visit(name, value); }
    using QEN::Serial::Serialize;

    // Keyed by the full path as it appears in seen, so "X" and "TopLeft.X" are separate entries.
    // Values are doubles and are converted to the member's type when applied.
    std::map<std::string, double> replacements;
    std::vector<std::string> seen;

private:
    template <class T> void Visit(const char* name, T* value)
    {
        // The current name is null at the top level, which gives "Left"; inside a nested value it
        // is the name of the enclosing member, which gives "TopLeft.X".
        const std::string path = GetCurrentName() ? std::string(GetCurrentName()) + "." + name : std::string(name);
        seen.push_back(path);
        const auto found = replacements.find(path);
        // The member is overwritten during the visit itself, so the type being serialized sees the
        // new value as soon as the call returns and can pass it to the matching setter.
        if (found != replacements.end())
            *value = static_cast<T>(found->second);
    }
};
