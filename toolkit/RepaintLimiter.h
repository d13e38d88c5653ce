#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace KorvaneGUI::Widgets
{
// Lets a component reach the window with at most one repaint per tick of a shared clock of
// rateHz: the first repaint after a rest goes through at once, later ones are held and the held
// one goes through on the next tick, so the last state is always drawn. The clock runs only while
// some limited component repainted within its last tick. Installed as the component's cached
// image, which JUCE asks whether a repaint goes on to the window; it paints the component as
// usual (no image is kept).
class RepaintLimiter : public juce::CachedComponentImage
{
public:
    static constexpr int rateHz = 30;

    // Puts a limiter on the component, which owns it from then on.
    static RepaintLimiter& install (juce::Component& component);

    explicit RepaintLimiter (juce::Component& owner);
    ~RepaintLimiter() override;

    // A repaint waits for the next tick.
    bool isHolding() const noexcept { return holding; }

    // The shared clock: whether it runs (some limiter repainted within its last tick).
    static bool isTicking();

    // Tests: while one lives, the clock's timer stays off and tick() stands for its ticks.
    struct ClockDrivenByHand
    {
        ClockDrivenByHand();
        ~ClockDrivenByHand();
    };
    static void tick();

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override { return admit(); }
    bool invalidate (const juce::Rectangle<int>&) override { return admit(); }
    void releaseResources() override {}

private:
    friend class RepaintClock;
    bool admit();
    // Called by the clock; false once the limiter has rested a whole tick.
    bool onTick();

    juce::Component& owner;
    bool usedThisTick = false;
    bool holding = false;
    bool passing = false;
};
} // namespace KorvaneGUI::Widgets
