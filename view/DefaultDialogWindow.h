#pragma once

#include "view/Dialog.h"

namespace pz::View
{

/** The dialog window that the blocking dialog call creates; a plain dialog. */
class DefaultDialogWindow : public Dialog
{
public:
    using Dialog::Dialog;
};

} // namespace pz::View
