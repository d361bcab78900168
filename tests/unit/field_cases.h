/*
 * Compares a record with a table of member pointers and expected values, so a wrong field is
 * reported by name while the remaining rows are still checked.
 */
#pragma once
// Tables of expected field values of a record, one row per field.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

template <typename Record, typename T>
struct FieldCase {
    const char* name;
    T Record::*field;
    T expected;
};

template <typename Record, typename T>
void ExpectFields(const Record& record, std::initializer_list<FieldCase<Record, T>> cases,
                  const std::string& where = {}) {
    for (const auto& c : cases) EXPECT_EQ(record.*c.field, c.expected) << where << c.name;
}

template <typename T, std::size_t N>
void ExpectArray(const T (&actual)[N], std::initializer_list<T> expected, const char* name) {
    // A length mismatch ends the helper here, before the loop could index past actual.
    ASSERT_EQ(expected.size(), N) << name;
    std::size_t i = 0;
    for (const T& value : expected) {
        EXPECT_EQ(actual[i], value) << name << "[" << i << "]";
        ++i;
    }
}
