#pragma once
// The three-tap stereo delays, in pedal and rack format: tap times in milliseconds, or
// tempo-synced as note divisions of the tempo the slot hands to its gear. One pair of
// SimpleDelay blocks does the work; "width" offsets the second (channel 1) block only.
#include "gear/effects/BlockPairGear.h"
#include "dsp/SimpleDelay.h"

#include <array>

// Note divisions of the tempo-synced taps, indexed by the int value of "delay", "delay2" and
// "delay3": the length in beats and the tempo knob's label.
struct TempoDivision
{
    float beats;
    const char* label;
};

namespace TempoDivisions
{
constexpr int count = 16;
extern const TempoDivision table[count];
// The beats of a division index (limited to the table).
float beatsFor (int index) noexcept;
} // namespace TempoDivisions

class DelayGear : public BlockPairGear<ModellingDSP::KorvaneDSP::SimpleDelay>
{
public:
    ~DelayGear() override;

    // "mix" 0..100 to the blocks' equal-power mix: skewed below the middle so that 25 gives
    // 0.06, linear from 50 up.
    static float mixFor (float value) noexcept;

protected:
    // The routes follow the row's tempo sync; a plain delay attaches its parameters here, a tempo
    // delay in its own constructor.
    explicit DelayGear (const EffectModel& model);
    void handleExtra (const juce::String& parameterId, float value) override;
};

// A delay whose taps follow the tempo. The tempo (GearProcessor::bpm, written by setBpm before
// every block) and the three division indexes are turned into tap times at the start of each
// block, on the audio thread; a change glides the taps over the blocks' 0.2 s ramps, and the
// echoes in the lines keep sounding: the lines are sized once, at prepare, for the longest tap
// any tempo and division can ask for.
class TempoDelayGear : public DelayGear
{
public:
    ~TempoDelayGear() override;

    // Tempos are limited to the tempo control's range.
    static constexpr int minimumTempo = 30, maximumTempo = 300;
    // The longest tap time plus width (ms): six beats at the slowest tempo, plus 10 ms.
    static constexpr float longestTapMs = 6.0f * 60000.0f / (float) minimumTempo + 10.0f;

    // Tap time in ms of a division at a tempo, worked out in samples at the rate as the
    // blocks count them (60000 x beats / tempo).
    static float tapMsFor (int division, int tempo, float sampleRate) noexcept;

    int getDivision (int tap) const noexcept { return divisions[(size_t) tap].load (std::memory_order_relaxed); }
    int getTempo() const noexcept { return limitTempo (bpm.load (std::memory_order_relaxed)); }

protected:
    explicit TempoDelayGear (const EffectModel& model);

    void handleExtra (const juce::String& parameterId, float value) override;
    void processEffect (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepareEffect (const juce::dsp::ProcessSpec& spec) override;

private:
    static int limitTempo (int tempo) noexcept { return juce::jlimit (minimumTempo, maximumTempo, tempo); }
    // Sends the tap times that differ from those last sent (all of them when forced).
    void sendTapTimes (bool force) noexcept;

    std::array<std::atomic<int>, 3> divisions;
    std::atomic<bool> prepared { false };
    float sampleRate = 44100.0f;
    // What the blocks were last sent: owned by the audio thread once prepared.
    std::array<int, 3> sentDivisions { { -1, -1, -1 } };
    int sentTempo = 0;
};

class SpindrelProcessor : public DelayGear
{
public:
    explicit SpindrelProcessor (const EffectModel& model) : DelayGear (model) {}
};

class RackDelayProcessor : public DelayGear
{
public:
    explicit RackDelayProcessor (const EffectModel& model) : DelayGear (model) {}
};

class SpindrelProcessorTS : public TempoDelayGear
{
public:
    explicit SpindrelProcessorTS (const EffectModel& model) : TempoDelayGear (model) {}
};

class RackDelayProcessorTS : public TempoDelayGear
{
public:
    explicit RackDelayProcessorTS (const EffectModel& model) : TempoDelayGear (model) {}
};
