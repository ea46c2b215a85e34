/*
 * Defines the program's look and feel on top of the shared one. The dark scheme comes from a fixed
 * table of colour ids and ARGB values, and a few framework colour ids are then pointed at entries
 * of whatever scheme is in use. Message boxes take the background of the program's dialogs, and
 * bubbles are drawn as plain boxes. The constructor installs the object as the framework-wide
 * default, and the destructor releases that role again. getColorScheme builds the dark scheme once
 * from darkTable, and getColorMap reads its colours out of the scheme it is handed.
 */
#include "mainwindow/QDRLookAndFeel.h"

#include "view/Dialog.h"

namespace QDR::Presentation
{

QDRLookAndFeel::QDRLookAndFeel()
{
    // The scheme id is already the default (Dark); handing over the framework's dark colours runs
    // initialiseColours, which lays the program's table over them.
    useColourScheme(juce::LookAndFeel_V4::getDarkColourScheme());
    // From here on, components with no look and feel of their own draw with this object.
    juce::LookAndFeel::setDefaultLookAndFeel(this);
}

QDRLookAndFeel::~QDRLookAndFeel()
{
    // Undoes the constructor's registration so the framework does not keep a default that is being
    // destroyed.
    releaseAsDefault();
}

const std::map<int, juce::uint32>& QDRLookAndFeel::darkTable()
{
    // A function-local static: it is built on the first call, initialised once even if two threads
    // call it first, and returned by reference for the life of the program. Ids missing from it
    // are simply never set on the scheme built from it.
    static const std::map<int, juce::uint32> table{// UI colour slots.
                                                   {0, 0xff151515},
                                                   {1, 0xff333333},
                                                   {2, 0xff1f1f1f},
                                                   {3, 0xff383838},
                                                   {4, 0xffeeeeee},
                                                   {5, 0xffeeeeee},
                                                   {6, 0xff18191a},
                                                   {7, 0xff747474},
                                                   {8, 0xffffffff},
                                                   // Shared UI colours.
                                                   {2000, 0xffff8626},
                                                   {2001, 0xff222222},
                                                   {2002, 0xff222222},
                                                   {2003, 0xff151515},
                                                   {2008, 0xffff8626},
                                                   {2009, 0xffc0c0c0},
                                                   {2010, 0xff0d0d0d},
                                                   {2011, 0xffa9a9a9},
                                                   {2012, 0xff4d4d52},
                                                   {2013, 0x1affffff},
                                                   {2014, 0xffb3b3b3},
                                                   {2015, 0xffeeeeee},
                                                   {2016, 0xff2d7fd0},
                                                   {2017, 0xffffffff},
                                                   {2018, 0xff3a3a3a},
                                                   {2019, 0xff3a3a3a},
                                                   {2020, 0xff747474},
                                                   {2021, 0xffe17460},
                                                   {2022, 0xff33affe},
                                                   {2023, 0xff33affe},
                                                   {2024, 0x1333affe},
                                                   {2025, 0x2dffffff},
                                                   {2026, 0x8033affe},
                                                   {2027, 0x8033affe},
                                                   {2028, 0x3335e081},
                                                   {2029, 0xff35e081},
                                                   {2030, 0xff222222},
                                                   {2033, 0xff383838},
                                                   // Extended colours.
                                                   {4000, 0x3333affe},
                                                   {4001, 0xffff8626},
                                                   {4002, 0xffffffff},
                                                   {4003, 0xff35e081},
                                                   {4004, 0xfffe505d},
                                                   {4005, 0xff5a5a5a},
                                                   {4006, 0x1affffff},
                                                   {4007, 0x1affffff}};
    return table;
}

const QDRLookAndFeel::ColourScheme& QDRLookAndFeel::getColorScheme(ColorSchemeId id) const
{
    // Only the Dark id is overridden; any other id falls through to the shared look and feel
    // unchanged.
    if (id != Dark)
        return PlixSharedLookAndFeel::getColorScheme(id);

    // Built on first use from darkTable and kept, so every call for Dark returns the same object
    // and the table is walked only once.
    static const ColourScheme scheme = []
    {
        ColourScheme built;
        // Each table entry becomes one UI colour on the scheme under the same id.
        for (const auto& [colourId, argb] : darkTable())
            built.setUIColour(colourId, juce::Colour(argb));
        return built;
    }();
    return scheme;
}

std::map<int, juce::Colour> QDRLookAndFeel::getColorMap(const ColourScheme& scheme) const
{
    // Starts from the shared map and then overwrites or adds the keys below; map::operator[]
    // inserts any key the shared map lacks.
    auto map = PlixSharedLookAndFeel::getColorMap(scheme);
    // Every value below is read from the scheme passed in, not from darkTable, so a scheme other
    // than Dark yields its own colours at these keys.
    map[juce::Toolbar::backgroundColourId] = scheme.getUIColour(2001);
    // An ARGB of zero is fully transparent, so a toolbar button under the mouse gets no fill of
    // its own.
    map[juce::Toolbar::buttonMouseOverBackgroundColourId] = juce::Colour(0x00000000);
    map[juce::Label::textColourId] = scheme.getUIColour(2014);
    map[0x30000000] = scheme.getUIColour(2002); // the shared dialogs' background
    map[0x30000001] = scheme.getUIColour(2002); // their button-bar area
    map[juce::TextEditor::backgroundColourId] = scheme.getUIColour(3);
    // Colour 4002 of the scheme at alpha 0x14, roughly 8% opacity.
    map[0x30000600] = scheme.getUIColour(4002).withAlpha(static_cast<juce::uint8>(0x14));
    return map;
}

juce::AlertWindow* QDRLookAndFeel::createAlertWindow(const juce::String& title, const juce::String& message,
                                                     const juce::String& button1, const juce::String& button2,
                                                     const juce::String& button3,
                                                     juce::MessageBoxIconType iconType, int numButtons,
                                                     juce::Component* associatedComponent)
{
    // The shared look and feel builds the window; only its background is changed afterwards.
    auto* box = PlixSharedLookAndFeel::createAlertWindow(title, message, button1, button2, button3, iconType,
                                                         numButtons, associatedComponent);

    // Elsewhere the message boxes are the system's own dialogs; here the framework draws them, and
    // their fill in the dark table is the text buttons' own colour, so Yes and No showed as bare
    // words. They take the ground of the program's dialogs, on which those buttons stand out.
    if (box != nullptr)
        box->setColour(juce::AlertWindow::backgroundColourId, pz::View::Dialog::backgroundOf(*this));
    // A null box from the shared builder is passed back as it is, with no colour set.
    return box;
}

void QDRLookAndFeel::drawBubble(juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>&,
                                const juce::Rectangle<float>& body)
{
    // A plain box stretched two pixels upwards; the bubble points at nothing.
    juce::Path box;
    // Moving y up by 2 and adding 2 to the height keeps the bottom edge in place: a body at (10,
    // 20, 100, 30) becomes a box at (10, 18, 100, 32), with all four corners rounded at radius 3.
    box.addRoundedRectangle(body.getX(), body.getY() - 2.0f, body.getWidth(), body.getHeight() + 2.0f, 3.0f,
                            3.0f, true, true, true, true);

    g.setColour(bubble.findColour(juce::BubbleComponent::backgroundColourId));
    g.fillPath(box);

    g.setColour(bubble.findColour(juce::BubbleComponent::outlineColourId));
    // The outline is stroked over the fill with a 1-pixel pen, half of which falls outside the
    // path.
    g.strokePath(box, juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace QDR::Presentation
