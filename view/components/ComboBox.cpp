/*
 * Defines the combo box's destructor out of line.
 */
#include "view/components/ComboBox.h"

namespace pz::View::Components
{

ComboBox::~ComboBox() = default;

} // namespace pz::View::Components
