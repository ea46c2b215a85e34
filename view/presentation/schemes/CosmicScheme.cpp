/*
 * Gives the Cosmic colour scheme, built from its tables on the first call and shared afterwards.
 */
#include "view/presentation/LookAndFeel.h"
#include "view/presentation/schemes/CosmicSchemeTables.h"
#include "view/presentation/schemes/SchemeBuilder.h"

namespace pz::View::Presentation
{

const LookAndFeel::ColourScheme& LookAndFeel::getCosmicScheme()
{
    return Schemes::builtScheme<Schemes::CosmicSchemeTables>();
}

} // namespace pz::View::Presentation
