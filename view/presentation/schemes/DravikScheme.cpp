/*
 * Gives the Dravik colour scheme, built from its tables on the first call and shared afterwards.
 */
#include "view/presentation/LookAndFeel.h"
#include "view/presentation/schemes/DravikSchemeTables.h"
#include "view/presentation/schemes/SchemeBuilder.h"

namespace pz::View::Presentation
{

const LookAndFeel::ColourScheme& LookAndFeel::getDravikScheme()
{
    return Schemes::builtScheme<Schemes::DravikSchemeTables>();
}

} // namespace pz::View::Presentation
