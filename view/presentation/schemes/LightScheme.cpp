/*
 * Gives the Light colour scheme, built from its tables on the first call and shared afterwards.
 */
#include "view/presentation/LookAndFeel.h"
#include "view/presentation/schemes/LightSchemeTables.h"
#include "view/presentation/schemes/SchemeBuilder.h"

namespace pz::View::Presentation
{

const LookAndFeel::ColourScheme& LookAndFeel::getLightScheme()
{
    return Schemes::builtScheme<Schemes::LightSchemeTables>();
}

} // namespace pz::View::Presentation
