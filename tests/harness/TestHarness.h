#pragma once

#include "app/JuceIncludes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stowport::demo
{
class DemoService;
}

namespace stowport::test
{

/** Runs the message loop until the predicate holds or the time is up; returns the predicate. */
bool pumpUntil(const std::function<bool()>& predicate, int timeoutMs = 5000);

/** Runs the message loop for a while. */
void pumpFor(int milliseconds);

/** Runs the message loop until no update check runs any more (checks still under way report to
    the update service's listeners: they end here rather than in the next test); then a little
    longer, for what they posted. */
void waitForUpdateChecksToEnd();

/** The HOME folder of the running test (fresh and empty when the test starts). */
juce::File testHome();

/** Where tests leave pictures and other artefacts worth looking at. */
juce::File artifactsFolder();

/** Writes the picture as a PNG of this name under the test artefacts, replacing any earlier one, and
    returns its file; a failed write fails the running test, naming the file. */
juce::File saveArtifact(const juce::Image& image, const juce::String& name);

/** A picture of the component (or of this area of it) at scale 1, its children included. */
juce::Image snapshotOf(juce::Component& component, std::optional<juce::Rectangle<int>> area = {});

/** True when an X display is available (gui and e2e tests). */
bool hasDisplay();

/** Answers the program's message boxes from a script and records what was shown. */
class ScriptedPresenter;

/** Points the program at the demo service: this process's STOWPORT_* variables (for the program in a
    process of its own) and the web API client's addresses (for the code running in this one). */
void useDemoService(const stowport::demo::DemoService& service);

/** Hands the web API client the addresses as the settings and the environment name them now, as
    the application does at start-up (after a test changed the environment). */
void useConfiguredEndpoints();

/** Reads a file's Unix permission bits. */
int fileMode(const juce::File& file);

} // namespace stowport::test
