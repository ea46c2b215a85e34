/*
 * Gives the LightGray colour scheme, built from its tables on the first call and shared
 * afterwards.
 */
#include "view/presentation/LookAndFeel.h"
#include "view/presentation/schemes/LightGraySchemeTables.h"
#include "view/presentation/schemes/SchemeBuilder.h"

namespace pz::View::Presentation
{

const LookAndFeel::ColourScheme& LookAndFeel::getLightGrayScheme()
{
    return Schemes::builtScheme<Schemes::LightGraySchemeTables>();
}

} // namespace pz::View::Presentation
