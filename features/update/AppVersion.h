#pragma once

#include "app/JuceIncludes.h"

#include <array>
#include <string>

/** A version text such as 3.1.0.12, read as four numbers and compared number by number.

    The reading is deliberately lenient: each number is a signed decimal (leading white space
    skipped), exactly one character of any kind separates two numbers, and the first number that
    cannot be read leaves it and every later one at 0. Nothing after the fourth number is looked at.

    The comparisons look at the texts themselves only for exact identity, so "1.2" and "1.2.0.0"
    are neither identical nor smaller than each other: `greaterThan` is the negation of `<=`, not
    an ordering. */
class AppVersion
{
public:
    AppVersion() = default;
    explicit AppVersion(std::wstring text);
    explicit AppVersion(const juce::String& text);

    /** Writes the numbers it can read into the four integers (which the caller has set to 0). */
    void parseVersionString(int* numbers, const std::wstring& text) const;

    /** The four numbers of this version, most significant first. */
    std::array<int, 4> numbers() const;

    /** This version's numbers are smaller than the other's. */
    bool operator<(const AppVersion& other) const;

    /** This version's numbers are smaller, or the two texts are identical. */
    bool operator<=(const AppVersion& other) const;

    /** False for identical texts; otherwise true unless this version's numbers are smaller. */
    bool greaterThan(const std::wstring& other) const;
    bool greaterThan(const juce::String& other) const;

    std::wstring version;
};
