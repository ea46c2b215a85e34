/*
 * Gives the Dark colour scheme, built from its tables on the first call and shared afterwards.
 */
#include "view/presentation/LookAndFeel.h"
#include "view/presentation/schemes/DarkSchemeTables.h"
#include "view/presentation/schemes/SchemeBuilder.h"

namespace pz::View::Presentation
{

const LookAndFeel::ColourScheme& LookAndFeel::getDarkScheme()
{
    return Schemes::builtScheme<Schemes::DarkSchemeTables>();
}

} // namespace pz::View::Presentation
