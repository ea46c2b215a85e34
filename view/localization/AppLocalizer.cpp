/*
 * Gives the application localizer's destructor its out-of-line definition.
 */
#include "view/localization/AppLocalizer.h"

namespace pz::View::Localization
{

AppLocalizer::~AppLocalizer() = default;

} // namespace pz::View::Localization
