// JSON from outside is measured before it is parsed: a reply that nests too deeply is no reply.

#include "tnapi/BoundedJson.h"

#include <gtest/gtest.h>

namespace
{
using pz::TNAPI::BoundedJson;

// Builds a bracket-only array nested levels deep: nested(3) is "[[[]]]", which has depth 3.
std::string nested(int levels)
{
    return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']');
}

// Builds levels objects, each holding the next under key a, with 1 at the bottom: nestedObjects(2)
// is {"a":{"a":1}}, which has depth 2.
std::string nestedObjects(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += R"({"a":)";
    text += "1";
    return text + std::string(static_cast<size_t>(levels), '}');
}

TEST(BoundedJson, MeasuresNestingOutsideStringsOnly)
{
    struct Case
    {
        const char* name;
        std::string text;
        int depth;
    };

    const Case cases[] = {
        {"scalar", "42", 0},
        {"flat object", R"({"a": 1, "b": [1, 2]})", 2},
        {"brackets in a string", R"({"a": "[[[{{{"})", 1},
        {"escaped quote in a string", R"({"a": "\"[[[", "b": []})", 2},
        {"escaped backslash ends the string", R"({"a": "\\", "b": [[]]})", 3},
        {"unbalanced closers", "]]]][", 1},
        {"the limit", nested(BoundedJson::maxDepth), BoundedJson::maxDepth},
    };

    for (const auto& c : cases)
        EXPECT_EQ(BoundedJson::nestingDepth(c.text.data(), c.text.size()), c.depth) << c.name;

    // The scan stops one past its limit.
    const auto deep = nested(500000);
    // A limit of 10 returns 11 rather than walking all 500,000 levels, so any result above the
    // limit means too deep.
    EXPECT_EQ(BoundedJson::nestingDepth(deep.data(), deep.size(), 10), 11);
}

TEST(BoundedJson, ParsesWithinTheBoundsAndRefusesPastThem)
{
    EXPECT_TRUE(BoundedJson::parse(nested(BoundedJson::maxDepth)).isArray());
    EXPECT_TRUE(BoundedJson::parse(std::string(R"({"a": {"b": [1, {"c": "x"}]}})")).isObject());

    // 500,000 levels (1 MB) would take the parser's recursion far past any thread's stack.
    EXPECT_TRUE(BoundedJson::parse(nested(500000)).isVoid());
    EXPECT_TRUE(BoundedJson::parse(nestedObjects(BoundedJson::maxDepth)).isObject());
    // One level past maxDepth is refused for objects as well as arrays.
    EXPECT_TRUE(BoundedJson::parse(nestedObjects(BoundedJson::maxDepth + 1)).isVoid());
    // The juce::String overload applies the same bound.
    EXPECT_TRUE(BoundedJson::parse(juce::String(nested(BoundedJson::maxDepth + 1))).isVoid());
    // Empty text and text that is not JSON also give a void var.
    EXPECT_TRUE(BoundedJson::parse(std::string()).isVoid());
    EXPECT_TRUE(BoundedJson::parse(std::string("<html>")).isVoid());
}
} // namespace
