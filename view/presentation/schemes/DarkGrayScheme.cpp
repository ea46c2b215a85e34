/*
 * Gives the DarkGray colour scheme, built from its tables on the first call and shared afterwards.
 */
#include "view/presentation/LookAndFeel.h"
#include "view/presentation/schemes/DarkGraySchemeTables.h"
#include "view/presentation/schemes/SchemeBuilder.h"

namespace pz::View::Presentation
{

const LookAndFeel::ColourScheme& LookAndFeel::getDarkGrayScheme()
{
    return Schemes::builtScheme<Schemes::DarkGraySchemeTables>();
}

} // namespace pz::View::Presentation
