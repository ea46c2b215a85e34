/*
 * Gives the LumoraClassic colour scheme, built from its tables on the first call and shared
 * afterwards.
 */
#include "view/presentation/LookAndFeel.h"
#include "view/presentation/schemes/LumoraClassicSchemeTables.h"
#include "view/presentation/schemes/SchemeBuilder.h"

namespace pz::View::Presentation
{

const LookAndFeel::ColourScheme& LookAndFeel::getLumoraClassicScheme()
{
    return Schemes::builtScheme<Schemes::LumoraClassicSchemeTables>();
}

} // namespace pz::View::Presentation
