#include "view/presentation/LookAndFeel.h"

namespace pz::View::Presentation
{

// These schemes have no tables of their own yet; until they do, they answer with Dark.

const LookAndFeel::ColourScheme& LookAndFeel::getDarkGrayScheme()
{
    return getDarkScheme();
}

const LookAndFeel::ColourScheme& LookAndFeel::getLightScheme()
{
    return getDarkScheme();
}

const LookAndFeel::ColourScheme& LookAndFeel::getLightGrayScheme()
{
    return getDarkScheme();
}

const LookAndFeel::ColourScheme& LookAndFeel::getDravikScheme()
{
    return getDarkScheme();
}

const LookAndFeel::ColourScheme& LookAndFeel::getLumoraScheme()
{
    return getDarkScheme();
}

const LookAndFeel::ColourScheme& LookAndFeel::getCosmicScheme()
{
    return getDarkScheme();
}

const LookAndFeel::ColourScheme& LookAndFeel::getDravikClassicScheme()
{
    return getDarkScheme();
}

const LookAndFeel::ColourScheme& LookAndFeel::getLumoraClassicScheme()
{
    return getDarkScheme();
}

} // namespace pz::View::Presentation
