/*
 * Gives the Lumora colour scheme, built from its tables on the first call and shared afterwards.
 */
#include "view/presentation/LookAndFeel.h"
#include "view/presentation/schemes/LumoraSchemeTables.h"
#include "view/presentation/schemes/SchemeBuilder.h"

namespace pz::View::Presentation
{

const LookAndFeel::ColourScheme& LookAndFeel::getLumoraScheme()
{
    return Schemes::builtScheme<Schemes::LumoraSchemeTables>();
}

} // namespace pz::View::Presentation
