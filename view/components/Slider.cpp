#include "view/components/Slider.h"

namespace pz::View::Components
{

Slider::~Slider() = default;

void Slider::setBipolar(bool shouldBeBipolar)
{
    if (bipolar == shouldBeBipolar)
        return;

    bipolar = shouldBeBipolar;
    repaint();
}

} // namespace pz::View::Components
