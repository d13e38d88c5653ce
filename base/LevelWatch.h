#pragma once
#include "base/MessageWaker.h"
#include <atomic>

namespace KorvaneBase
{
// Lets a level display sleep while the level it shows stays alike: the display arms the watch
// with the look it shows (a code that its own function gives for a level), and the thread that
// writes the level posts the MessageWaker once when a level would look different.
class LevelWatch
{
public:
    using Look = int (*) (float level) noexcept;

    // Message thread: wake once the level's look differs from `shown`.
    void arm (Look lookOf, int shown) noexcept
    {
        look.store (lookOf, std::memory_order_relaxed);
        shownLook.store (shown, std::memory_order_relaxed);
        armed.store (true, std::memory_order_release);
    }
    void disarm() noexcept { armed.store (false, std::memory_order_relaxed); }
    bool isArmed() const noexcept { return armed.load (std::memory_order_relaxed); }

    // Any thread, the audio thread included: no lock, no allocation; one post per arming.
    void check (float level) noexcept
    {
        if (! armed.load (std::memory_order_acquire))
            return;
        const auto lookOf = look.load (std::memory_order_relaxed);
        if (lookOf != nullptr && lookOf (level) != shownLook.load (std::memory_order_relaxed) && armed.exchange (false))
            MessageWaker::post();
    }

private:
    std::atomic<Look> look { nullptr };
    std::atomic<int> shownLook { 0 };
    std::atomic<bool> armed { false };
};
} // namespace KorvaneBase
