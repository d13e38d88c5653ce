#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "base/EditorInterfaces.h"

namespace KorvaneGUI::Widgets
{
// A panel background of the widget set; knobs place their value popup relative to the
// nearest one among their parents.
class Background : public juce::Component
{};

} // namespace KorvaneGUI::Widgets
