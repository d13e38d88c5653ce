#pragma once
// Stereo plate reverb: band-limited inputs feed a pre-delay, four input diffusers and a
// figure-eight tank of two halves (all-pass, delay, damping filter, all-pass, delay, each half
// feeding the other through the decay); seven taps per side are read from inside the tank, an
// early-reflection section is added, and each side goes through a low-pass, a high-pass and a
// tilt tone control before an equal-power wet/dry blend, an output level and a width cross-feed.
//
// All delay memory is allocated at construction. Settings may be made from any thread: they are
// posted and take effect at the next processed block (or prepare); deliverSettings() applies
// them at once for owners that read the state.
#include "dsp/Filter.h"
#include "dsp/Shaping.h"
#include "dsp/SingleSampleProcess.h"

#include <array>
#include <vector>

namespace ModellingDSP
{
namespace KorvaneDSP
{

class ReverbEngine
{
public:
    static constexpr int lineCapacity = 96000;

    enum class Setting {
        dampingFrequency = 0,
        diffusion = 1,
        bandwidthFrequency = 2,
        decay = 3,
        preDelay = 4, // 0..100 of 0.3 s
        size = 5,     // ramped over 0.2 s once prepared
        outputLevel = 6,
        blend = 7,     // wet share 0..1
        tone = 9,      // both tilt controls, 0..1
        highPass = 10, // Hz
        lowPass = 11,  // Hz (held at 20 kHz and below)
        width = 12,    // 0..100
        earlyLevel = 13,
        earlyScale = 14, // restarts the network
        nonlinearity = 15
    };

    // One line of the network: a fixed store, a length, a write position and up to six taps.
    // Positions wrap as soon as they reach the length, and taps start inside the line, so a
    // shortened line never reads or writes past its length or its store.
    struct Line
    {
        Line() : store ((size_t) lineCapacity, 0.0f) {}

        void setLength (double samples) noexcept;
        void setTaps (std::initializer_list<double> startPositions) noexcept;
        void restart() noexcept;
        void clear() noexcept;

        // Delay step: returns the sample written `length` steps earlier.
        float delayStep (float u) noexcept
        {
            const float out = store[(size_t) write];
            store[(size_t) write] = flush (u);
            advance();
            return out;
        }

        float allPassStep (float u, float g) noexcept
        {
            const float v = store[(size_t) write];
            const float out = v - g * u;
            store[(size_t) write] = flush (u + g * out);
            advance();
            return out;
        }

        float tap (int index) const noexcept { return store[(size_t) taps[(size_t) index]]; }

        int length = 0, write = 0, numTaps = 0;
        std::array<int, 6> tapStart {}, taps {};
        // The store beyond this is still zero: no length since the last clear reached it, so a
        // clear (a restart of the network, on the audio thread too) empties only this much.
        int dirtyLength = 1;

    private:
        static float flush (float x) noexcept { return std::abs (x) < 1.0e-25f ? 0.0f : x; }

        void advance() noexcept
        {
            if (++write >= length)
                write = 0;
            for (int i = 0; i < numTaps; ++i)
                if (++taps[(size_t) i] >= length)
                    taps[(size_t) i] = 0;
        }

        std::vector<float> store;
    };

    // Chamberlin state-variable low-pass run four times per sample (input held).
    struct StateVariable
    {
        void setRate (float newRate) noexcept { rate = newRate; }
        void setCutoff (float hz) noexcept;
        void reset() noexcept { low = band = high = notch = 0.0f; }
        float step (float x) noexcept;

        float rate = 4.0f * 44100.0f, cutoff = 1000.0f, f = 0.0f;
        float low = 0.0f, band = 0.0f, high = 0.0f, notch = 0.0f;
    };

    ReverbEngine();

    void prepare (double sampleRate);
    void setParameter (int index, float value) noexcept;
    void setParameter (Setting setting, float value) noexcept { setParameter (static_cast<int> (setting), value); }
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    // Applies posted settings now.
    void deliverSettings() noexcept;
    // Restarts the whole network empty.
    void update() noexcept;
    // One size-ramp step: rescales the tank and restarts its second all-passes and delays.
    void resizeTank (float sizeValue) noexcept;

    // Inspection.
    float getSampleRate() const noexcept { return sampleRate; }
    float getTankScale() const noexcept { return tankScale; }
    float getSize() const noexcept { return sizeCurrent; }
    bool isSizeRamping() const noexcept { return sizeRemaining > 0; }
    float getWetGain() const noexcept;
    float getDryGain() const noexcept;
    float getBlend() const noexcept { return blendValue; }
    float getDecay() const noexcept { return decayValue; }
    float getWidth() const noexcept { return widthValue; }
    float getAllPass2Coefficient() const noexcept;
    const Line& getPreDelayLine() const noexcept { return preDelayLine; }
    const Line& getDiffuser (int i) const noexcept { return diffusers[(size_t) i]; }
    // Tank lines of a side (0 left, 1 right): 0 all-pass 1, 1 delay 1, 2 all-pass 2, 3 delay 2.
    const Line& getTankLine (int side, int element) const noexcept { return tank[(size_t) side][(size_t) element]; }
    const Line& getEarlyLine (int side) const noexcept { return early[(size_t) side]; }
    const StateVariable& getBandwidthFilter (int side) const noexcept { return bandwidthFilters[(size_t) side]; }
    const StateVariable& getDampingFilter (int side) const noexcept { return dampingFilters[(size_t) side]; }

private:
    void apply (int index, float value) noexcept;
    void refreshFilterCutoffs() noexcept;
    void setTankLengths() noexcept;
    void setPreDelayLength() noexcept;
    void setEarlyLengths() noexcept;

    float sampleRate = 44100.0f;
    std::array<StateVariable, 2> bandwidthFilters, dampingFilters;
    std::array<Line, 2> early;
    Line preDelayLine;
    std::array<Line, 4> diffusers;
    std::array<std::array<Line, 4>, 2> tank;
    float leftToRight = 0.0f, rightToLeft = 0.0f;

    float dampingHz = 19000.0f, diffusionValue = 0.4f, bandwidthHz = 18000.0f, decayValue = 0.25f;
    float preDelaySeconds = 0.0f, outputLevelValue = 1.0f, blendValue = 1.0f, earlyLevelValue = 0.0f;
    float earlyScaleValue = 1.0f, nonlinearityValue = 0.0f, widthValue = 1.0f;
    float tankScale = 0.4f;
    bool sizeSet = false;
    float sizeCurrent = 0.0f, sizeTarget = 0.0f, sizeStep = 0.0f;
    int sizeRemaining = 0, sizeRampLength = 0;

    std::array<SimpleToneControl, 2> tones;
    std::array<OnePoleHP, 2> highPasses;
    std::array<OnePoleLP, 2> lowPasses;

    SettingsMailbox<16> mailbox;
};

} // namespace KorvaneDSP
} // namespace ModellingDSP
