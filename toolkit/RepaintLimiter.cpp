#include "toolkit/RepaintLimiter.h"

namespace KorvaneGUI::Widgets
{
// Ticks while any limiter repainted within its last tick; message thread only.
class RepaintClock : private juce::Timer
{
public:
    // Never destroyed: a knob that outlives the statics (one torn down at exit) still finds it.
    static RepaintClock& get()
    {
        static auto* clock = new RepaintClock();
        return *clock;
    }

    void add (RepaintLimiter& limiter)
    {
        active.addIfNotAlreadyThere (&limiter);
        if (! byHand && ! isTimerRunning())
            startTimerHz (RepaintLimiter::rateHz);
    }

    void setDrivenByHand (bool shouldBe)
    {
        byHand = shouldBe;
        if (byHand)
            stopTimer();
        else if (! active.isEmpty())
            startTimerHz (RepaintLimiter::rateHz);
    }

    void remove (RepaintLimiter& limiter)
    {
        active.removeFirstMatchingValue (&limiter);
        if (active.isEmpty())
            stopTimer();
    }

    bool isTicking() const { return ! active.isEmpty(); }

    void timerCallback() override
    {
        // A repaint let through may delete components (and their limiters): work on a copy and
        // skip whatever has left the list meanwhile.
        const auto limiters = active;
        for (auto* limiter : limiters)
            if (active.contains (limiter) && ! limiter->onTick())
                active.removeFirstMatchingValue (limiter);
        if (active.isEmpty())
            stopTimer();
    }

private:
    juce::Array<RepaintLimiter*> active;
    bool byHand = false;
};

RepaintLimiter& RepaintLimiter::install (juce::Component& component)
{
    auto* limiter = new RepaintLimiter (component);
    component.setCachedComponentImage (limiter);
    return *limiter;
}

RepaintLimiter::RepaintLimiter (juce::Component& c) : owner (c)
{
}

RepaintLimiter::~RepaintLimiter()
{
    RepaintClock::get().remove (*this);
}

bool RepaintLimiter::isTicking()
{
    return RepaintClock::get().isTicking();
}

RepaintLimiter::ClockDrivenByHand::ClockDrivenByHand()
{
    RepaintClock::get().setDrivenByHand (true);
}

RepaintLimiter::ClockDrivenByHand::~ClockDrivenByHand()
{
    RepaintClock::get().setDrivenByHand (false);
}

void RepaintLimiter::tick()
{
    RepaintClock::get().timerCallback();
}

void RepaintLimiter::paint (juce::Graphics& g)
{
    owner.paintEntireComponent (g, false);
}

bool RepaintLimiter::admit()
{
    if (passing)
        return true;
    if (! usedThisTick)
    {
        usedThisTick = true;
        RepaintClock::get().add (*this);
        return true;
    }
    holding = true;
    return false;
}

bool RepaintLimiter::onTick()
{
    if (! holding)
    {
        usedThisTick = false;
        return false;
    }
    holding = false;
    // The whole component: held repaints may have been of parts of it.
    const juce::ScopedValueSetter<bool> pass (passing, true);
    owner.repaint();
    return true;
}
} // namespace KorvaneGUI::Widgets
