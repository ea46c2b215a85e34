#pragma once

namespace pz::Features
{

/** What a dialog's button bar shows. Filled field by field by the caller. */
struct ButtonBarOptions
{
    /** A set of dialog results (bit values); only some sets create buttons (see ButtonBar). */
    int buttons = 0;
    /** Below 0: no Help button; otherwise the command a Help button triggers. */
    int helpCommandId = -1;
    /** A 50-pixel header with the view's title above the content. */
    bool showTitle = false;
    /** Without a Cancel button (otherwise one is added, result Cancel). */
    bool noCancel = false;
    /** Buttons stacked top to bottom in full width instead of side by side. */
    bool stacked = false;
};

} // namespace pz::Features
