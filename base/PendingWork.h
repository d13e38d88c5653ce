#pragma once
// What a part of the rig has not yet finished of a load, rebuild, swap or hand-over.

struct PendingWork
{
    // Runs on another thread or the message loop: processing blocks does not move it on.
    bool offAudioThread = false;
    // Waits for the audio thread: the next blocks finish it (a swap, a hand-over, a fade).
    bool awaitingBlocks = false;

    bool any() const noexcept { return offAudioThread || awaitingBlocks; }

    PendingWork& operator|= (const PendingWork& other) noexcept
    {
        offAudioThread = offAudioThread || other.offAudioThread;
        awaitingBlocks = awaitingBlocks || other.awaitingBlocks;
        return *this;
    }
};
