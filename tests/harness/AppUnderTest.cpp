/*
 * Drives the application object by hand: the constructor swaps its quit handler for a counter, and
 * shutDown tears everything down once, in the shell's order.
 */
#include "harness/AppUnderTest.h"

#include "harness/TestHarness.h"

namespace stowport::test
{

AppUnderTest::AppUnderTest() : app(std::make_unique<StowportApplication>())
{
    // Counting quit requests keeps the test's message loop running while still recording that a
    // quit was asked for.
    app->quitHandler = [this] { ++quitRequests; };
}

AppUnderTest::~AppUnderTest()
{
    // A test that never calls shutDown still gets the full teardown here; the ended flag turns a
    // repeated call into a no-op.
    shutDown();
}

void AppUnderTest::initialise(const juce::String& commandLine)
{
    app->initialise(commandLine);
}

void AppUnderTest::shutDown()
{
    if (ended)
        return;

    ended = true;
    app->shutdown();
    app.reset();
    // The settings singleton is deleted only after the application is gone, so anything the
    // application writes while shutting down is included in its final save.
    delete pz::Settings::AppSettings::getInstance();
}

juce::File settingsFile()
{
    return testHome().getChildFile(".config/Brevant/Stowport/Stowport.settings");
}

void writeSettings(const std::map<juce::String, juce::String>& values)
{
    // Uses the PROPERTIES/VALUE layout with name and val attributes, which readSettings parses
    // back.
    juce::XmlElement root("PROPERTIES");
    for (const auto& [name, value] : values)
    {
        auto* element = root.createNewChildElement("VALUE");
        element->setAttribute("name", name);
        element->setAttribute("val", value);
    }

    settingsFile().getParentDirectory().createDirectory();
    root.writeTo(settingsFile());
}

std::map<juce::String, juce::String> readSettings()
{
    std::map<juce::String, juce::String> values;
    // A missing or unreadable file gives an empty map; if a name repeats, the last value wins.
    if (const auto xml = juce::parseXML(settingsFile()))
        for (auto* value : xml->getChildWithTagNameIterator("VALUE"))
            values[value->getStringAttribute("name")] = value->getStringAttribute("val");

    return values;
}

} // namespace stowport::test
