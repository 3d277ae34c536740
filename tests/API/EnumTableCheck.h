// Checks that hold for every enum name table: size, name to value and back, and flag sets through their text.
#pragma once

#include "Base/EnumNames.h"
#include "Base/Serial.h"

#include <gtest/gtest.h>

#include <cstdint>

enum class EnumTableKind { Enum, Flags };

struct EnumTableCase {
    const char* name;
    const QEN::StringArray& table;
    EnumTableKind kind;
    uint32_t size;
};

inline void CheckEnumTable(const EnumTableCase& c)
{
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.table.Size(), c.size);
    for (uint32_t i = 0; i < c.table.Size(); ++i) {
        const String& name = c.table[i];
        SCOPED_TRACE(name);
        // A blank or a comma could not survive the joined text of a flag set or an XML attribute.
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name.find_first_of(" ,\t"), String::npos);
        // The first equal entry is this one, so every name reads back as its own value.
        EXPECT_EQ(QEN::EnumValueFromName(c.table, name, -1), int32_t(i));
        EXPECT_EQ(QEN::EnumNameOf(c.table, int32_t(i)), name);
    }
    EXPECT_EQ(QEN::EnumNameOf(c.table, int32_t(c.size)), "");
    if (c.kind == EnumTableKind::Flags) {
        ASSERT_LE(c.size, 32u);
        const uint64_t all = c.size == 64 ? ~uint64_t(0) : (uint64_t(1) << c.size) - 1;
        EXPECT_EQ(QEN::FlagsFromText(c.table, QEN::FlagsToText(c.table, all), 0), all);
        for (uint32_t i = 0; i < c.size; ++i)
            EXPECT_EQ(QEN::FlagsToText(c.table, uint64_t(1) << i), c.table[i]);
    }
}

// One enum or flag-set member stored under "Value" with its table, as a class's Serialize passes it.
struct EnumMember {
    const QEN::StringArray* table;
    EnumTableKind kind;
    int32_t value;
    int32_t defaultValue = 0;

    void Serialize(QEN::Serial* serial)
    {
        if (kind == EnumTableKind::Flags)
            serial->SerializeFlags("Value", *table, &value, defaultValue);
        else
            serial->Serialize("Value", *table, &value, defaultValue);
    }
};
