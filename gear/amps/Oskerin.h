#pragma once
// The Oskerin: a one-channel amp with a voiced input block (band-pass attack/clarity voicing,
// a switchable low dip and a gain-driven low shelf), five or eight tube stages, a tone stack
// with two voicing knobs and a power amp with bias, presence and depth.
#include "gear/amps/AmpGearFrame.h"
#include "dsp/AmpChannelGeneric.h"
#include "dsp/Filter.h"

// The input block: band-pass, then the bright dip and the boost shelf while they are on.
// Settings: 0 band-pass frequency (0..1), 1 band-pass Q (0..1), 2 boost on (1), 3 boost
// depth from the gain position (0..1), 4 bright on (1). Any thread may set them.
class OskerinInput : public ModellingDSP::KorvaneDSP::MailboxBlock<OskerinInput, 5>
{
public:
    enum class Setting { frequency = 0, q = 1, boostOn = 2, boost = 3, brightOn = 4 };

    OskerinInput();

    void prepare (float sampleRate) override;
    float processSample (float x) override;
    using MailboxBlock<OskerinInput, 5>::setParameter;

    // The boost shelf's gain in dB for a gain position (0..1).
    static float boostDbFor (float gainPosition) noexcept;

    // Owner's view after the settings were delivered.
    bool isBoostOn() const noexcept { return boostOn; }
    bool isBrightOn() const noexcept { return brightOn; }
    float getBoostCompensation() const noexcept { return boostCompensation; }
    const ModellingDSP::KorvaneDSP::Filter& getBandPass() const noexcept { return bandPass; }
    const ModellingDSP::KorvaneDSP::Filter& getBoostShelf() const noexcept { return boostShelf; }

protected:
    void applyParameter (int index, float value) override;

private:
    bool boostOn = false, brightOn = false;
    float boostCompensation = 1.0f;
    ModellingDSP::KorvaneDSP::Filter bandPass { ModellingDSP::KorvaneDSP::FilterType::bandPass, 4706.54f, 0.55f, 0.0f,
                                                true };
    ModellingDSP::KorvaneDSP::Filter boostShelf { ModellingDSP::KorvaneDSP::FilterType::lowShelf, 401.43f, 0.17f, 0.0f,
                                                  true };
    ModellingDSP::KorvaneDSP::Filter brightDip { ModellingDSP::KorvaneDSP::FilterType::peak, 104.767f, 1.0f, -9.9f,
                                                 true };
};

// The Oskerin's channel.
class Oskerin : public ModellingDSP::GenericAmpChannel
{
public:
    Oskerin();

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void parameterChanged (const juce::String& parameterId, float value) override;
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    juce::String getName() override { return "Oskerin"; }

    bool isLeadOn() const noexcept { return leadOn.load (std::memory_order_relaxed); }
    bool isShiftOn() const noexcept { return shiftOn.load (std::memory_order_relaxed); }
    int getRunningStages() const noexcept { return runningStages.load (std::memory_order_relaxed); }

    // Knob mappings (v: knob / 10).
    static float shapeLimitFor (float v) noexcept;   // tube upper clip level
    static float midWeightFor (float v) noexcept;    // tone stack "mids"
    static float trebleCornerFor (float v) noexcept; // tone stack "highs", Hz

    ModellingDSP::KorvaneDSP::StereoProcessor<OskerinInput> inputBlocks;

private:
    std::atomic<bool> leadOn { false }, shiftOn { false };
    std::atomic<int> runningStages { 5 };
    juce::NormalisableRange<float> rideRange { 0.11f, 5.0f, 0.0f, 0.4367128f };
};

class OskerinProcessor : public AmpGearFrame
{
public:
    explicit OskerinProcessor (const GearModel& model);
    ~OskerinProcessor() override;

    SettingsPanelGroup getSettingsItems() override;

    Oskerin& getChannel() noexcept { return channel; }
    AmpChannelSwitcher& getSwitcher() noexcept { return channelSwitcher; }

private:
    Oskerin channel;
    std::atomic<int> channelChangeFlag { 0 };
    AmpChannelSwitcher channelSwitcher;
};
