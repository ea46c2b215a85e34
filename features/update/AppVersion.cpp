#include "features/update/AppVersion.h"

#include <climits>

namespace
{
bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

/** One formatted integer read, as a stream would do it: white space, an optional sign, digits.
    Too large a value is clamped to the type's limit and still counts as a failed read. */
bool readNumber(const std::wstring& text, std::size_t& pos, int& value)
{
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;

    bool negative = false;
    if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-'))
    {
        negative = text[pos] == L'-';
        ++pos;
    }

    if (pos >= text.size() || !isDigit(text[pos]))
        return false;

    long long magnitude = 0;
    bool overflow = false;
    while (pos < text.size() && isDigit(text[pos]))
    {
        if (!overflow)
        {
            magnitude = magnitude * 10 + (text[pos] - L'0');
            overflow = magnitude > static_cast<long long>(INT_MAX) + 1;
        }
        ++pos;
    }

    const long long signedValue = negative ? -magnitude : magnitude;
    if (overflow || signedValue > INT_MAX || signedValue < INT_MIN)
    {
        value = negative ? INT_MIN : INT_MAX;
        return false;
    }

    value = static_cast<int>(signedValue);
    return true;
}

std::wstring toWide(const juce::String& text)
{
    return std::wstring(text.toWideCharPointer());
}
} // namespace

AppVersion::AppVersion(std::wstring text) : version(std::move(text)) {}

AppVersion::AppVersion(const juce::String& text) : version(toWide(text)) {}

void AppVersion::parseVersionString(int* numbers, const std::wstring& text) const
{
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i)
    {
        if (!readNumber(text, pos, numbers[i]))
            return;

        if (i < 3)
        {
            // Exactly one separator, whatever it is; the end of the text ends the reading.
            if (pos >= text.size())
                return;
            ++pos;
        }
    }
}

std::array<int, 4> AppVersion::numbers() const
{
    std::array<int, 4> result{0, 0, 0, 0};
    parseVersionString(result.data(), version);
    return result;
}

bool AppVersion::operator<(const AppVersion& other) const
{
    return numbers() < other.numbers();
}

bool AppVersion::operator<=(const AppVersion& other) const
{
    return version == other.version || *this < other;
}

bool AppVersion::greaterThan(const std::wstring& other) const
{
    return !(*this <= AppVersion(other));
}

bool AppVersion::greaterThan(const juce::String& other) const
{
    return greaterThan(toWide(other));
}
