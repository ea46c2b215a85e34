/*
 * Checks the Localizer singleton's lookups. The common table's texts are checked by id, ids
 * outside a table must give empty text, and the library tables must keep escaped quotes, trailing
 * blanks and line breaks. A translation installed through the framework's LocalisedStrings
 * replaces a text only while that mapping is set.
 */
#include "view/localization/Localizer.h"

#include <gtest/gtest.h>

using namespace pz::View::Localization;

TEST(Localizer, CommonStringsHaveTheirTexts)
{
    // Listed in id order, so expected[id] is the text for CommonStrings id.
    const char* expected[]{
        "OK",    "Cancel", "Yes",  "No",   "Help",  "Expand", "Collapse", "Expand or Collapse",
        "Track", "Bus",    "Mute", "Solo", "Search"};

    // Thirteen ids, 0 to 12; id 13 is the first one past the table.
    for (int id = 0; id < 13; ++id)
        EXPECT_EQ(Localizer::Get().getLocalString(static_cast<CommonStrings>(id)), juce::String(expected[id]))
            << id;
}

TEST(Localizer, IdsOutsideATableGiveEmptyText)
{
    auto& localizer = Localizer::Get();

    // Both one past the end and a negative id must come back empty.
    EXPECT_TRUE(localizer.getLocalString(static_cast<CommonStrings>(13)).isEmpty());
    EXPECT_TRUE(localizer.getLocalString(static_cast<CommonStrings>(-1)).isEmpty());
    EXPECT_TRUE(localizer.getLocalString(static_cast<UserLibraryViewStrings>(50)).isEmpty());
    // Upload id 7 is empty even though ids 0, 16, 17 and 19 have text, so empty text can also come
    // from inside a table's range.
    EXPECT_TRUE(localizer.getLocalString(static_cast<UserLibraryUploadStrings>(7)).isEmpty());
    EXPECT_TRUE(localizer.getLocalString(static_cast<UserLibraryUploadStrings>(20)).isEmpty());
}

TEST(Localizer, LibraryTablesKeepQuotesBlanksAndLineBreaks)
{
    auto& localizer = Localizer::Get();
    const auto view = [&](int id)
    { return localizer.getLocalString(static_cast<UserLibraryViewStrings>(id)); };
    const auto upload = [&](int id)
    { return localizer.getLocalString(static_cast<UserLibraryUploadStrings>(id)); };

    EXPECT_EQ(view(0), "Browse Tonmere Projects");
    EXPECT_EQ(view(10), "Public");
    // Ids 3 and 10 resolve to the same text.
    EXPECT_EQ(view(10), view(3));
    // The escaped quotes must reach the text unchanged.
    EXPECT_EQ(view(18), "e.g. \"Added guitar, need vocals\"");
    EXPECT_EQ(view(43),
              "Track mixdown files were requested from Tonmere. Please retry downloading the project "
              "later.\n\nOpen with missing track mixdowns anyway?");
    EXPECT_EQ(view(49), "Revision Settings");
    EXPECT_EQ(upload(0), "Publish to Tonmere");
    // The blank before the line break is part of the expected text.
    EXPECT_EQ(upload(16),
              "Uploaded Tonmere projects cannot be empty. \nPlease select some audio/MIDI data and "
              "try again.");
    EXPECT_EQ(upload(17),
              "Parent project doesn't exist or you are unauthorized to upload a revision.\nPlease "
              "upload as a new project instead.");
    EXPECT_EQ(upload(19), "Publish to Tonmere cancelled.");
}

TEST(Localizer, InstalledTranslationReplacesTheText)
{
    // The framework takes ownership of the new mappings. Only "Help" is translated, so Cancel must
    // keep its own text.
    juce::LocalisedStrings::setCurrentMappings(
        new juce::LocalisedStrings("language: Test\n\"Help\" = \"Hilfe\"\n", false));

    EXPECT_EQ(Localizer::Get().getLocalString(CommonStrings::Help), "Hilfe");
    EXPECT_EQ(Localizer::Get().getLocalString(CommonStrings::Cancel), "Cancel");

    // Clearing the mappings brings back the untranslated text at once, and later tests run without
    // a translation.
    juce::LocalisedStrings::setCurrentMappings(nullptr);
    EXPECT_EQ(Localizer::Get().getLocalString(CommonStrings::Help), "Help");
}
