/*
 * Gives the DravikClassic colour scheme, built from its tables on the first call and shared
 * afterwards.
 */
#include "view/presentation/LookAndFeel.h"
#include "view/presentation/schemes/DravikClassicSchemeTables.h"
#include "view/presentation/schemes/SchemeBuilder.h"

namespace pz::View::Presentation
{

const LookAndFeel::ColourScheme& LookAndFeel::getDravikClassicScheme()
{
    return Schemes::builtScheme<Schemes::DravikClassicSchemeTables>();
}

} // namespace pz::View::Presentation
