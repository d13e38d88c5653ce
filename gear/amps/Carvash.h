#pragma once
// The Carvash: a three-channel head (lead, rhythm, clean) built from the amp-stage kit, its
// channels in a plain channel switcher, sharing the power-section and equaliser controls.
#include "gear/amps/AmpGearFrame.h"
#include "dsp/AmpStageKit.h"
#include "dsp/FilterChain.h"
#include "dsp/ToneStack.h"

#include <optional>

// One Carvash channel. The three kinds share members and knob handling; their voicing
// data (ids, gains, tables) comes from a table and each kind has its own chain.
class CarvashChannel : public ModellingDSP::AmpChannelGenericProcessor
{
public:
    enum class Kind { lead, rhythm, clean };

    explicit CarvashChannel (Kind kind);

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void parameterChanged (const juce::String& parameterId, float value) override;
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void setOversampling (int factorIndex) override;

    // The volume gain of a volume position v (0..1).
    static float volumeGainFor (Kind kind, float v) noexcept;

    // What the level update derives from the volume (0..1) and the master (0..10).
    struct Level
    {
        float masterGain;    // block gain
        float driveKnob;     // power stages index 9
        float positiveDrive; // power stages index 1
        float positiveScale; // power stages index 10
    };
    static Level levelFor (Kind kind, float volume, float master) noexcept;

    Kind getKind() const noexcept { return kind; }
    float getVolumeGain() const noexcept { return volumeGain.load (std::memory_order_relaxed); }
    float getMasterGain() const noexcept { return masterGain.load (std::memory_order_relaxed); }
    bool isBoosted() const noexcept { return boost.load (std::memory_order_relaxed); }
    bool isColourOn() const noexcept { return colourOn.load (std::memory_order_relaxed); }
    bool isHighGain() const noexcept { return highGain.load (std::memory_order_relaxed); }
    const ModellingDSP::KorvaneDSP::AmpCore& getAmpCore() const noexcept { return ampCore; }
    const ModellingDSP::KorvaneDSP::AmpStageSettings& getSettings() const noexcept { return settings; }

    struct Voicing;

private:
    void processDriven (const juce::dsp::ProcessContextReplacing<float>& context); // lead, rhythm
    void processClean (const juce::dsp::ProcessContextReplacing<float>& context);
    void runLevelAndPower (const juce::dsp::ProcessContextReplacing<float>& context);
    void runMaster (const juce::dsp::ProcessContextReplacing<float>& context);
    void updateLevel();

    const Kind kind;
    const Voicing& voicing;

    std::atomic<float> volume { 0.0f };
    std::atomic<float> volumeGain { 1.0f };
    std::atomic<bool> boost { false };
    std::atomic<float> master { 0.0f };
    std::atomic<float> masterGain { 1.0f };
    std::atomic<bool> levelPending { false };

    ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::ToneStack> toneStacks;
    ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::PowerAmpSingle> powerStages;
    // The power stages are the last nonlinear stage and no response follows them on every path.
    ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::DCBlocker> outputBlockers;
    juce::NormalisableRange<float> bassRange { 0.4f, 1.4f, 0.0f, 0.7564708f };
    juce::NormalisableRange<float> middleRange { 0.0f, 1.0f, 0.0f, 1.0f };
    juce::NormalisableRange<float> trebleRange { 0.0f, 1.0f, 0.0f, 0.5f };
    ModellingDSP::KorvaneDSP::AmpStageSettings settings;
    ModellingDSP::KorvaneDSP::StereoGainStage gainStages { settings };
    ModellingDSP::KorvaneDSP::FilterChain colourChain; // edge (lead, rhythm) or bright (clean)
    std::atomic<bool> colourOn { false };
    std::atomic<bool> highGain { false };
    std::optional<PrePostConvolution> firstConvolution;
    PrePostConvolution secondConvolution;
    ModellingDSP::KorvaneDSP::SixBandEqualizer equaliser;
    ModellingDSP::KorvaneDSP::AmpCore ampCore;
};

class CarvashLead : public CarvashChannel
{
public:
    CarvashLead() : CarvashChannel (Kind::lead) {}
};

class CarvashRhythm : public CarvashChannel
{
public:
    CarvashRhythm() : CarvashChannel (Kind::rhythm) {}
};

class CarvashClean : public CarvashChannel
{
public:
    CarvashClean() : CarvashChannel (Kind::clean) {}
};

class CarvashProcessor : public AmpGearFrame
{
public:
    explicit CarvashProcessor (const GearModel& model);
    ~CarvashProcessor() override;

    AmpChannelSwitcher& getSwitcher() noexcept { return channelSwitcher; }
    CarvashChannel& getChannel (int index) noexcept;

protected:
    void processAmp (juce::dsp::ProcessContextReplacing<float>& context) override;

private:
    CarvashRhythm rhythm;
    CarvashLead lead;
    CarvashClean clean;
    AmpChannelSwitcher channelSwitcher;
};
