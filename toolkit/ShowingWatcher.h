#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace KorvaneGUI
{
// Tells a component when it starts or stops being on the screen: its own or any parent's
// visibility, or its place in the hierarchy, changed. A timer that only feeds what is shown
// runs from one call to the next (the callback runs once at once with the current state).
class ShowingWatcher : private juce::ComponentMovementWatcher
{
public:
    ShowingWatcher (juce::Component& c, std::function<void (bool showing)> f)
        : juce::ComponentMovementWatcher (&c),
          onChange (std::move (f))
    {
        onChange (c.isShowing());
    }

private:
    void componentVisibilityChanged() override { onChange (getComponent()->isShowing()); }
    void componentPeerChanged() override {}
    void componentMovedOrResized (bool, bool) override {}
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    std::function<void (bool)> onChange;
};
} // namespace KorvaneGUI
