#pragma once
// Building blocks of the newer amplifier channels: shared stage voicing, the tube gain stage
// with its own tone stack and power-section clipper, the stereo pair of gain stages with a
// shared gain taper, the amp core that runs a callback at a selectable oversampling factor
// behind a fade, and the six-band equaliser.
#include "dsp/Filter.h"
#include "dsp/HalfBandOversampler.h"
#include "dsp/PowerAmp.h"

#include <array>
#include <atomic>
#include <functional>

namespace ModellingDSP
{
namespace KorvaneDSP
{

// Voicing values shared by the two stages of an owner. Written by the owner's constructor
// (and, for owners that say so, between blocks); read by the stages on the audio thread.
struct AmpStageSettings
{
    float kneePosition = 0.5f;
    float maxGainDb = 2.0f;
    bool inputFilterOn = false;
    float inputFilterCutoff = 15000.0f;
    bool fullToneStack = false;
    float kneeGainDb = 0.0f;
    bool powerSectionOn = false;
    float clipperDrive = 0.1f;
    bool bandSplitOn = false;
    float highSplitCutoff = 12000.0f;
    float lowSplitCutoff = 200.0f;
    float negativeCurveDrive = 1.0f;

    // Values that only some owners read, with the owners' initial values.
    std::array<float, 9> ownerValues { 0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 22.0f, 1.0f, 6.0f, 6.0f };
    bool ownerFlag = false;
};

//==============================================================================
// One second-order section with linearly smoothed frequency, Q and gain (the RBJ cookbook
// forms of the Filter types lowPass to highShelf), direct form I.
class SmoothedBiquad
{
public:
    explicit SmoothedBiquad (FilterType t = FilterType::lowPass) : type (static_cast<int> (t)) {}

    void prepare (float rate);
    void setTargets (float frequency, float q, float gainDb);
    float process (float x) noexcept;

    int getType() const noexcept { return type; }
    float getFrequency() const noexcept { return frequency.getCurrent(); }
    float getQ() const noexcept { return q.getCurrent(); }
    int getRampLength() const noexcept { return frequency.getRampLength(); }

private:
    void recompute() noexcept;

    int type;
    float sampleRate = 44100.0f;
    LinearRamp frequency { 1000.0f }, q { 0.7f }, gain { 0.0f };
    float lastFrequency = -1.0f, lastQ = -1.0f, lastGain = 0.0f, lastRate = -1.0f;
    int lastType = -1;
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
};

//==============================================================================
// The tone stack inside a tube gain stage: a three-band split, or the full form (plain
// three bands, tilt, or the standard interacting network).
class StageToneStack
{
public:
    void prepare (float rate);
    float process (float x, bool fullForm) noexcept;

    float midReference = 0.5f;
    bool threeBand = false;
    int tiltMode = 0;
    float tilt = 0.0f;
    float dryGain = 0.0f;
    float weightD = 0.3f, weightA = 0.7f, weightC = 0.4f;
    float freqA = 1549.0f, freqB = 8.0f, freqCD = 289.373f, freqE = 219.222f;
    float sampleRate = 44100.0f;
    SmoothedBiquad A { FilterType::highPass }, B { FilterType::highPass }, C { FilterType::highPass },
        D { FilterType::highPass }, E { FilterType::lowPass };
    float qACDE = 0.5f, qB = 0.5f;
    float bassPosition = 0.5f, midPosition = 0.5f, treblePosition = 0.5f;
    OnePoleCoefficients tiltHigh, tiltLow;
};

//==============================================================================
// One channel of the preamp: input split, triode or soft shaper, DC blocking, soft clip,
// tone stack and (optionally) a band split and the power-section clipper.
class TubeGainStage
{
public:
    explicit TubeGainStage (const AmpStageSettings& settings) : stageSettings (&settings) {}

    void prepare (float rate);
    float processSample (float x) noexcept;

    // The power-section clipper (exposed for tests).
    static float clip (float u, float drive) noexcept;

    // Sets up the input-split and low-cut filters at the current rate.
    void setupInputFilters() noexcept;

    // Taper results, written on the audio thread by the owning StereoGainStage.
    float drive = 1.0f;
    float compensation = 1.0f;
    float gainKnob = 0.5f;

    float postSplitMix = 1.0f;
    float outputLevel = 1.0f;
    float toneOnlyLevel = 1.0f;
    bool lowCutOn = false;
    float lowCutCutoff = 320.0f;
    bool inputFilterOn = false;
    float inputFilterCutoff = 15000.0f;
    float postSplitCutoff = 22.0f;
    float sampleRate = 44100.0f;
    float envelopeAmount = 0.0f;
    bool singleTriode = false;
    float highSplitGain = 1.0f;
    float lowSplitGain = 1.0f;
    bool softClipOn = true;
    float softClipDrive = 1.0f;
    bool triodeMode = true;
    juce::dsp::BallisticsFilter<float> envelope;
    float upperKnee = 0.025f, lowerKnee = 0.025f;
    float upperSlope = 1.0f, lowerSlope = 1.0f;
    float biasAmount = 0.02f;
    float triodeThreshold = 1.5f;
    float triodeLimit = 8.0f;
    float triodeFloor = -1.5f;

    OnePoleCoefficients biasA, biasB, inputSplit, postSplit, lowCut, highSplit, lowSplit;
    StageToneStack toneStack;

private:
    struct Blocker
    {
        double R = 0.995, x1 = 0.0, y1 = 0.0;
        double process (double x) noexcept
        {
            const double input = std::isfinite (x) ? x : 0.0;
            const double y = settleState (R * y1 + (input - x1), 1.0e-25);
            x1 = input;
            y1 = y;
            return y;
        }
    };

    float triode (float v, OnePoleCoefficients& biasFilter) noexcept;
    float soft (float v) noexcept;

    const AmpStageSettings* stageSettings;
    Blocker firstBlocker, secondBlocker;
};

//==============================================================================
// Two tube gain stages (channel 0, channel 1) with a shared gain taper and tone positions.
// setGain and the tone positions may be written from any thread; process applies them.
class StereoGainStage
{
public:
    explicit StereoGainStage (const AmpStageSettings& settings);

    struct Taper
    {
        float drive, compensation;
    };
    // The taper of a gain position x (0..1) for these settings.
    static Taper taperFor (const AmpStageSettings& settings, float x) noexcept;

    void setGain (float x) noexcept;
    // Applies a pending gain to both stages now (construction, or the start of a block).
    void applyGain() noexcept;

    // Copies the settings' input filter into both stages (low cut off) and sets the
    // filters up at the stages' current rate.
    void applyInputFilterSettings() noexcept;

    void prepare (float rate);
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    std::atomic<float> bassPosition { 0.5f }, midPosition { 0.5f }, treblePosition { 0.5f };
    TubeGainStage stages[2];
    const AmpStageSettings* settings;

private:
    std::atomic<float> pendingGain { 0.5f };
    std::atomic<bool> gainPending { false };
};

//==============================================================================
// Runs a process callback at a selectable oversampling factor. A factor change fades the
// output to silence over 0.2 s, re-prepares the owner's stages at the new rate through
// the prepare callback, and fades back in.
class AmpCore
{
public:
    static constexpr int numIndexes = 4;
    static constexpr float fadeSeconds = 0.2f;

    AmpCore();

    // Records the process settings, prepares one oversampler per factor (so a later factor change needs
    // no allocation), ends a running fade and starts at the requested factor (the owner's
    // stages prepared at its rate through the prepare callback).
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Audio thread: stores the requested index (clamped to the factor table).
    void setOversampling (int index) noexcept;

    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    int getCurrentIndex() const noexcept { return currentIndex; }
    int getRequestedIndex() const noexcept { return requestedIndex; }
    float getFadeGain() const noexcept { return fade.getCurrentValue(); }
    int getFadeLength() const noexcept { return fadeLength; }

    std::array<int, numIndexes> factors { 1, 2, 4, 8 };
    std::function<void (const juce::dsp::ProcessSpec&)> prepareCallback;
    std::function<void (const juce::dsp::ProcessContextReplacing<float>&)> processCallback;

private:
    void completeFactorChange();

    juce::dsp::AudioBlock<float> upsampledBlock;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> fade { 1.0f };
    int fadeLength = 0;
    int currentIndex = 0, requestedIndex = 0;
    double baseSampleRate = 44100.0;
    int maxBlockSize = 512, numChannels = 2;
    std::array<HalfBandOversampler, numIndexes> oversamplers;
};

//==============================================================================
// Six peak bands at 90, 233, 650, 1300, 2400 and 4800 Hz, Q 0.5, gains in dB.
class SixBandEqualizer
{
public:
    static constexpr int numBands = 6;
    static constexpr float bandFrequencies[numBands] = { 90.0f, 233.0f, 650.0f, 1300.0f, 2400.0f, 4800.0f };

    SixBandEqualizer();

    // Any thread.
    void setBandGain (int band, float gainDb);

    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    juce::OwnedArray<StereoProcessor<Filter>> bands;
};

} // namespace KorvaneDSP
} // namespace ModellingDSP
