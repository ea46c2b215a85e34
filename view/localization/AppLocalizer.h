#pragma once

#include "view/localization/Localizer.h"

namespace pz::View::Localization
{

/** The application's localizer: the shared tables as they stand. */
class AppLocalizer : public Localizer
{
public:
    ~AppLocalizer() override;
};

} // namespace pz::View::Localization
