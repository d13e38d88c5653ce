#pragma once
// The per-sample block frame: the abstract mono block, the two-block pair, the linear
// ramp used for smoothed settings, the settings mailbox that carries parameter changes
// from listener threads to the audio thread, and the shared positive soft-knee factor.
#include <juce_core/juce_core.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace ModellingDSP
{
namespace KorvaneDSP
{

//==============================================================================
// One mono block: one sample in, one sample out.
class SingleSampleProcess
{
public:
    virtual ~SingleSampleProcess() = default;
    virtual void prepare (float sampleRate) = 0;
    virtual float processSample (float sample) = 0;
    virtual void setParameter (const juce::String& name, float value) { juce::ignoreUnused (name, value); }
    virtual void setParameter (int index, float value) = 0;
};

//==============================================================================
// Linear ramp for smoothed settings. Owned by the audio thread (or by a block's
// preparation); listener threads reach it through a SettingsMailbox.
class LinearRamp
{
public:
    LinearRamp() = default;
    explicit LinearRamp (float initial) noexcept : current (initial), target (initial) {}

    // Ramp length of the block settings: floor(rate x 0.02f), the product in double.
    static int smoothingLength (double sampleRate) noexcept { return lengthFor (sampleRate, 0.02f); }

    static int lengthFor (double sampleRate, float seconds) noexcept
    {
        const double n = std::floor (sampleRate * (double) seconds);
        if (! (n > 0.0))
            return 0;
        return n > 1.0e9 ? 1000000000 : (int) n;
    }

    // New ramp length; the value moves to its target at once.
    void reset (int numSteps) noexcept
    {
        rampLength = numSteps;
        current = target;
        countdown = 0;
    }

    void setCurrentAndTarget (float v) noexcept
    {
        current = target = v;
        countdown = 0;
    }

    void setTarget (float v) noexcept
    {
        if (approximatelyEqual (v, target))
            return;

        if (rampLength <= 0)
        {
            setCurrentAndTarget (v);
            return;
        }

        target = v;
        countdown = rampLength;
        step = (target - current) / (float) rampLength;
    }

    float getNext() noexcept
    {
        if (countdown <= 0)
            return target;

        --countdown;
        if (countdown == 0)
            current = target;
        else
            current += step;
        return current;
    }

    bool isSmoothing() const noexcept { return countdown > 0; }
    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }
    int getRampLength() const noexcept { return rampLength; }
    int getCountdown() const noexcept { return countdown; }

    static bool approximatelyEqual (float a, float b) noexcept
    {
        if (! (std::isfinite (a) && std::isfinite (b)))
            return a == b;
        const float diff = std::abs (a - b);
        return diff <= std::numeric_limits<float>::min()
               || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }

private:
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int countdown = 0;
    int rampLength = 0;
};

//==============================================================================
// Carries settings from any thread to the thread that runs the block. Each slot keeps
// the latest value posted to it; the block delivers pending slots, in slot order, at
// its next sample (or in prepare). Posting and delivering take no lock and never wait.
template <int NumSlots>
class SettingsMailbox
{
    static_assert (NumSlots > 0 && NumSlots <= 64, "one bit per slot");

public:
    SettingsMailbox() noexcept
    {
        for (auto& v : values)
            v.store (0.0f, std::memory_order_relaxed);
    }

    void post (int slot, float value) noexcept
    {
        jassert (slot >= 0 && slot < NumSlots);
        values[(size_t) slot].store (value, std::memory_order_relaxed);
        posted.fetch_or (std::uint64_t (1) << slot, std::memory_order_relaxed);
        pending.fetch_or (std::uint64_t (1) << slot, std::memory_order_release);
    }

    // The last value posted to a slot, and whether one ever was (for owners and tests that
    // check what a block was told).
    float lastPosted (int slot) const noexcept
    {
        return isSlot (slot) ? values[(size_t) slot].load (std::memory_order_relaxed) : 0.0f;
    }
    bool wasPosted (int slot) const noexcept
    {
        return isSlot (slot) && (posted.load (std::memory_order_relaxed) & (std::uint64_t (1) << slot)) != 0;
    }

    bool hasPending() const noexcept { return pending.load (std::memory_order_relaxed) != 0; }

    template <typename Apply>
    void deliver (Apply&& apply)
    {
        if (pending.load (std::memory_order_relaxed) == 0)
            return;

        auto bits = pending.exchange (0, std::memory_order_acquire);
        while (bits != 0)
        {
            const int slot = __builtin_ctzll (bits);
            bits &= bits - 1;
            apply (slot, values[(size_t) slot].load (std::memory_order_relaxed));
        }
    }

private:
    static bool isSlot (int slot) noexcept { return slot >= 0 && slot < NumSlots; }

    std::array<std::atomic<float>, (size_t) NumSlots> values;
    std::atomic<std::uint64_t> pending { 0 };
    std::atomic<std::uint64_t> posted { 0 };
};

//==============================================================================
// Whether S is the Setting enum of Block (false for a block without one).
template <typename Block, typename S, typename = void>
struct IsSettingOf : std::false_type
{
};

template <typename Block, typename S>
struct IsSettingOf<Block, S, std::void_t<typename Block::Setting>> : std::is_same<S, typename Block::Setting>
{
};

// A block whose settings are its own `enum class Setting`: setParameter takes a Setting of
// this block, and a Setting of another block does not compile. The index and name forms
// stay for generic paths (tables of indexes, names).
template <typename Block>
class SettingsBlock : public SingleSampleProcess
{
public:
    using SingleSampleProcess::setParameter;

    template <typename S, std::enable_if_t<IsSettingOf<Block, S>::value, int> = 0>
    void setParameter (S setting, float value)
    {
        setParameter (static_cast<int> (setting), value);
    }
};

// One setting of a block and its value, for tables of a block's settings.
template <typename Block>
struct BlockSetting
{
    typename Block::Setting setting;
    float value;
};

//==============================================================================
// A block whose setParameter by index may be called from any thread: the value is
// posted and the block's applyParameter runs on the processing thread. Derived blocks
// call deliverSettings() at the start of processSample and of prepare.
template <typename Block, int NumSlots>
class MailboxBlock : public SettingsBlock<Block>
{
public:
    void setParameter (int index, float value) override
    {
        if (index >= 0 && index < NumSlots)
            mailbox.post (index, value);
    }
    using SettingsBlock<Block>::setParameter;

    // Applies pending settings now (for owners that read results without processing).
    void deliverSettings()
    {
        mailbox.deliver ([this] (int i, float v) { applyParameter (i, v); });
    }

    // What the block was last told by index (0 and false for an index never set).
    float getPostedParameter (int index) const noexcept { return mailbox.lastPosted (index); }
    bool wasParameterPosted (int index) const noexcept { return mailbox.wasPosted (index); }

protected:
    virtual void applyParameter (int index, float value) = 0;
    SettingsMailbox<NumSlots> mailbox;
};

//==============================================================================
// A block type may give its pairs a setting of their own with configureForPair().
template <typename T, typename = void>
struct HasPairConfiguration : std::false_type
{
};

template <typename T>
struct HasPairConfiguration<T, std::void_t<decltype (std::declval<T&>().configureForPair())>> : std::true_type
{
};

// Owns two blocks of one type: channel 0 runs through the first, channel 1 through the last.
template <typename T>
class StereoProcessor : public juce::OwnedArray<T>
{
public:
    template <typename... Args>
    explicit StereoProcessor (const Args&... args)
    {
        for (int i = 0; i < 2; ++i)
        {
            auto* block = new T (args...);
            if constexpr (HasPairConfiguration<T>::value)
                block->configureForPair();
            this->add (block);
        }
    }

    ~StereoProcessor()
    {
        // last block first
        while (this->size() > 0)
            this->removeLast();
    }

    void prepare (float sampleRate)
    {
        for (auto* b : *this)
            b->prepare (sampleRate);
    }

    void setParameter (int index, float value)
    {
        for (auto* b : *this)
            b->setParameter (index, value);
    }

    template <typename S, std::enable_if_t<IsSettingOf<T, S>::value, int> = 0>
    void setParameter (S setting, float value)
    {
        for (auto* b : *this)
            b->setParameter (setting, value);
    }

    void setParameter (const juce::String& name, float value)
    {
        for (auto* b : *this)
            b->setParameter (name, value);
    }

    T& first() noexcept { return *this->getUnchecked (0); }
    T& last() noexcept { return *this->getUnchecked (1); }

    // Channel 0 through the first block and, with two or more channels, channel 1 through the last.
    template <typename Block>
    void processBlock (Block& block) noexcept
    {
        const auto numChannels = block.getNumChannels();
        const auto numSamples = (int) block.getNumSamples();
        if (numChannels < 1)
            return;

        auto* left = block.getChannelPointer (0);
        auto& a = first();
        if (numChannels < 2)
        {
            for (int i = 0; i < numSamples; ++i)
                left[i] = a.processSample (left[i]);
            return;
        }

        // Both channels in one loop: their recursions are independent, so the core works
        // on the two at once.
        auto* right = block.getChannelPointer (1);
        auto& b = last();
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = a.processSample (left[i]);
            right[i] = b.processSample (right[i]);
        }
    }

    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
    {
        auto block = context.getOutputBlock();
        processBlock (block);
    }
};

//==============================================================================
// Positive-half soft-knee factor: the caller multiplies v (> 0) by it.
inline float positiveKneeFactor (float v, float knee) noexcept
{
    const float d0 = v - knee;
    if (d0 <= 0.0f) // below the knee: exp (0) exactly
        return (float) (0.5451584 + 0.4473253);
    const float d = (float) std::max ((double) d0, 0.0);
    return (float) (std::exp ((double) d * -0.3241584) * 0.5451584 + 0.4473253);
}

} // namespace KorvaneDSP
} // namespace ModellingDSP
