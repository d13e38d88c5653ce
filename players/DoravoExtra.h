#pragma once
// The capture-based amps: one embedded capture played by one capture player, then a fixed
// trim and one fixed tone band. One class for every model; the models differ only in data.
#include "base/GearProcessor.h"
#include "base/GearRegistry.h"
#include "dsp/FilterChain.h"
#include "players/capture/CapturePlayer.h"

#include <atomic>
#include <memory>

class DoravoExtraProcessor : public GearProcessor
{
public:
    // trimDb at or below -100 silences; toneBand holds groups of (type, Hz, Q, dB, on).
    DoravoExtraProcessor (const juce::String& modelName, const juce::String& layoutText, const void* captureData,
                          size_t captureSize, float trimDb, juce::Array<float> toneBand);
    ~DoravoExtraProcessor() override;

    const juce::String getName() const override { return modelName; }
    void process (juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    KorvaneBase::ParameterManager* getParameterManager() override { return &parameters; }
    juce::String getLayoutXml() override { return layoutText; }
    void setAutomationValue (int slot, float value) override { parameters.setAutomationValue (slot, value); }
    void setOversampling (int index) override { player.setOversampling (index); }
    void parameterChanged (const juce::String& parameterId, float value) override;

    // The presence and depth law: 2p below the middle, above it up to maxDb at p = 1.
    static float bandGain (float p, float maxDb) noexcept;

    bool isPowered() const noexcept { return on.load(); }
    bool isCaptureLoaded() const noexcept { return player.isLoaded(); }
    float getTrimGain() const noexcept { return trimGain; }
    float getPresenceGain() const noexcept { return presenceGain.load(); }
    float getDepthGain() const noexcept { return depthGain.load(); }
    const ProfilingPlayer::ProfilePlayer& getPlayer() const noexcept { return player; }
    const ModellingDSP::KorvaneDSP::FilterChain& getToneBand() const noexcept { return toneBand; }

private:
    std::atomic<bool> on { true };
    const juce::String parameterXml;
    ProfilingPlayer::ProfilePlayer player;
    const juce::String modelName;
    KorvaneBase::ParameterManager parameters;
    juce::String layoutText;
    float trimGain = 1.0f;
    ModellingDSP::KorvaneDSP::FilterChain toneBand;
    // Applied to both gain stages at the start of a block; negative: keep the capture's own.
    std::atomic<float> presenceGain { -1.0f }, depthGain { -1.0f };
};

// The capture-based amp of this registry row (its capture found by model id), or null for a row
// without a capture.
std::unique_ptr<GearProcessor> createDoravoExtraGear (const GearModel& model);
