#pragma once
// The Rudoda: an amp without channel objects. It holds two voices of one engine shape, red
// and orange, and plays one per block: the red engine, or the orange engine, whose green
// voicing reuses the orange knobs and tube cascade with other settings.
#include "gear/amps/AmpGearFrame.h"
#include "dsp/AmpChannelGeneric.h"
#include "dsp/FilterChain.h"
#include "dsp/PowerAmp.h"
#include "dsp/PrePostConvolution.h"
#include "dsp/Shaping.h"

// The members one engine runs: chains before and after the tube cascade, four tone sections,
// the master section with its power amp, the overload stage and the vintage chain.
class FasmirVoice
{
public:
    struct Data;
    using TubeCascade = ModellingDSP::GenericAmpChannel::TubeCascadeOversampled;

    explicit FasmirVoice (const Data& data);

    void prepare (const juce::dsp::ProcessSpec& spec);

    // Listener side (any thread): the voice's tone, master, level and vintage controls;
    // false for any other id.
    bool handleParameter (const juce::String& id, float value);

    // The master position's excess over its neutral point 0.3, as 0..1.
    static float masterExcess (float m) noexcept;
    // Scale of the master chain for a master position.
    static float masterChainScale (float m) noexcept;
    // The engine's final factor after the power amp for a master excess: tanh(10^(-15 e / 20)).
    static float masterOutputFactor (float excess) noexcept;

    // Audio thread: the master gains (preMasterGain, the position below 0.3 and the boost
    // above it), the master chain, the power amp, the overload stage when asked, and the
    // vintage chain while it is on. Returns the master excess.
    float runMasterSection (const juce::dsp::ProcessContextReplacing<float>& context, float preMasterGain,
                            bool runOverload);
    void runTone (const juce::dsp::ProcessContextReplacing<float>& context);

    float getMasterValue() const noexcept { return masterValue.load (std::memory_order_relaxed); }
    float getLevelGain() const noexcept { return levelGain.load (std::memory_order_relaxed); }
    bool isVintageOn() const noexcept { return vintageOn.load (std::memory_order_relaxed); }

    ModellingDSP::KorvaneDSP::FilterChain gainChain, postChain, masterChain, vintageChain;
    ModellingDSP::KorvaneDSP::ToneSection bass, mid, treble, presence;
    ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::PostBias> overload;
    TubeCascade cascade { 8 };
    ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::Scratcher> scratcher;
    ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::PowerAmp> powerAmp;

private:
    void setMaster (float v);

    const Data& data;
    std::atomic<float> masterValue { 0.3f };
    std::atomic<float> levelGain { 1.0f };
    std::atomic<bool> vintageOn { false };
};

class FasmirProcessor : public AmpGearFrame
{
public:
    explicit FasmirProcessor (const GearModel& model);
    ~FasmirProcessor() override;

    SettingsPanelGroup getSettingsItems() override;

    // One block through the red engine, or through the orange engine (green voicing while
    // greenSelected). Audio thread.
    void processRed (juce::dsp::ProcessContextReplacing<float>& context);
    void processOrangeGreen (juce::dsp::ProcessContextReplacing<float>& context);

    // Listener formulas (v: knob / 10).
    static float redGainChainScale (float v) noexcept;
    static float greenGainChainScale (double v) noexcept;
    // The orange scratcher's amount for an orange drive value (orange voicing).
    static float orangeScratcherAmount (float orangeDriveValue) noexcept;

    bool isRedSelected() const noexcept { return redSelected.load (std::memory_order_relaxed); }
    bool isGreenSelected() const noexcept { return greenSelected.load (std::memory_order_relaxed); }
    float getRedDrive() const noexcept { return redDrive.load (std::memory_order_relaxed); }
    float getOrangeDrive() const noexcept { return orangeDrive.load (std::memory_order_relaxed); }
    float getGreenDrive() const noexcept { return greenDrive.load (std::memory_order_relaxed); }
    float getImpedanceGain() const noexcept { return impedanceGain.load (std::memory_order_relaxed); }

    FasmirVoice red, orange;
    ModellingDSP::KorvaneDSP::FilterChain impedanceChain;

protected:
    void handleParameter (const juce::String& parameterId, float value) override;
    void processAmp (juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepareAmp (const juce::dsp::ProcessSpec& spec) override;
    void setAmpOversampling (int choice) override;

private:
    // What differs between the engines' runs through a voice.
    struct EnginePlan
    {
        std::array<float, 4> inputGains { 1.0f, 1.0f, 1.0f, 1.0f }; // after the fixed 1 / 3.42
        PrePostConvolution* convolution = nullptr;
        bool gainChainBeforeCascade = false;
        bool runScratcher = true;
        int activeStages = 8;
        bool gainChainAfterCascade = false;
        float preMasterGain = 1.0f;
        bool runOverload = true;
        float postGain = 1.0f;
        float level = 1.0f;
    };
    void runEngine (FasmirVoice& voice, const EnginePlan& plan, juce::dsp::ProcessContextReplacing<float>& context);

    std::atomic<bool> redSelected { true };
    std::atomic<bool> greenSelected { false };
    std::atomic<float> redDrive { 9.3f };
    std::atomic<float> orangeDrive { 3.78f };
    std::atomic<float> greenDrive { 13.43f };
    std::atomic<float> impedanceGain { 1.0f };

    PrePostConvolution redOrangeConvolution, orangeConvolution, greenConvolution;
};
