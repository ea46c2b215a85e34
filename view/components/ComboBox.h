#pragma once

#include "app/JuceIncludes.h"
#include "view/PlixComponentT.h"

namespace pz::View::Components
{

/** The toolkit's combo box: a framework combo box with the own-view base, which the shared look
    and feel recognises by its type. */
class ComboBox : public PlixComponentT<juce::ComboBox>
{
public:
    using PlixComponentT<juce::ComboBox>::PlixComponentT;
    ~ComboBox() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ComboBox)
};

} // namespace pz::View::Components
