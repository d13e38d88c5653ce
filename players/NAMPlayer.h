#pragma once
// The neural amp model player: gear "NAMPlayer" ("NAM Player") playing a ".nam" model per
// channel at the model's own sample rate, with loudness normalisation, a three-band tone
// section and input and output levels.
#include "base/GearProcessor.h"
#include "dsp/DualMono.h"
#include "dsp/Filter.h"
#include "players/nam/ModelFileLoader.h"
#include "players/nam/ResamplingContainer.h"

#include <atomic>
#include <functional>
#include <memory>

namespace NAMPlayer
{
// Bass below 350 Hz, treble above 2500 Hz, mid in between; gains of 1 pass the signal unchanged.
class ThreeBandTone
{
public:
    std::atomic<float> bass { 1.0f }, mid { 1.0f }, treble { 1.0f };

    void prepare (float sampleRate);
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

private:
    ModellingDSP::KorvaneDSP::OnePoleCoefficients lowLeft, highLeft, lowRight, highRight;
};

class NAMPlayerInternalProcessor : public juce::AudioProcessorValueTreeState::Listener, private juce::Timer
{
public:
    // Normalisation aims model outputs at this loudness; its gain stays within +-maxNormalisationDb.
    static constexpr float targetLoudnessDb = -18.0f, maxNormalisationDb = 40.0f;
    static constexpr float unknownRateFallback = 48000.0f;

    explicit NAMPlayerInternalProcessor (juce::AudioProcessor& owner);
    ~NAMPlayerInternalProcessor() override;

    // Message thread, audio not running.
    void prepare (const juce::dsp::ProcessSpec& spec);
    // Audio thread.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    // Message thread: builds both models from the data and stages them; the audio thread takes
    // them over at its next block. Throws (and changes nothing) when a model cannot be built.
    void loadModel (ModelData data);
    // Message thread: reads, builds and stages a file; the shown name, file and information
    // change only when it loaded. False with lastError set otherwise.
    bool loadModelFile (const juce::File& file);
    // Message thread: state restore of "filename" (empty: nothing happens).
    void restoreFile (const juce::String& path);
    // Message thread: frees a model pair that the audio thread has replaced.
    void collectRetired();

    // The rate a model of this file rate runs at: its own, 48000 when the file names none.
    static float runningRate (double expectedSampleRate);
    // The loudness normalisation gain for a model loudness in dB.
    static float normalisationGain (double loudnessDb);

    // Message-thread state shown by the view.
    juce::StringArray infoLines;
    juce::String modelName;
    nlohmann::json metadata;
    bool restoredFromState = false;
    juce::String filename;      // the playing model's file
    juce::String stateFilename; // what the next state save stores (a restored file that is missing or broken is kept)
    juce::String statusText;
    juce::String lastError;
    const juce::String parameterXml;
    KorvaneBase::ParameterManager parameters;

    // Read by tests and the view.
    bool hasRetiredPair() const { return retired.load() != nullptr; }
    // Message thread: a staged pair waits for the audio thread, a replaced one for the timer.
    PendingWork getPendingWork() const;
    std::atomic<bool> active { false };
    std::atomic<float> modelRateInUse { unknownRateFallback };
    std::atomic<int> rightModelBlocks { 0 };
    float deviceRate = 44100.0f;

private:
    struct ModelPair
    {
        std::unique_ptr<NeuralEngine::Model> left, right;
        NeuralEngine::ResamplingContainer resampler;
        float modelRate = unknownRateFallback;
        float normalisation = 1.0f;
    };

    void timerCallback() override { collectRetired(); }
    void prepareResampler (ModelPair& pair) const;
    void processPieces (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    // The models (through the resampler) and the normalisation over the first two channels.
    void runModels (ModelPair& pair, const juce::dsp::AudioBlock<float>& block) noexcept;

    juce::AudioBuffer<float> inputBuffer, outputBuffer;
    juce::dsp::Gain<float> outputLevel, inputGain;
    std::atomic<float> outputLevelDb { 0.0f }, inputGainDb { 0.0f };
    ThreeBandTone tone;
    // With one signal on both channels only the left model runs (the models are dual mono).
    ModellingDSP::KorvaneDSP::DualMonoRunner dualMono;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };

    // Hand-over without locks: the message thread stages into `pending`; the audio thread swaps
    // it into `current` and parks the replaced pair in `retired` (taking over only while
    // `retired` is empty), from where the message thread frees it.
    std::atomic<ModelPair*> pending { nullptr };
    std::atomic<ModelPair*> retired { nullptr };
    ModelPair* current = nullptr;

    JUCE_DECLARE_NON_COPYABLE (NAMPlayerInternalProcessor)
};
} // namespace NAMPlayer

class NAMPlayerProcessor : public GearProcessor
{
public:
    NAMPlayerProcessor();
    ~NAMPlayerProcessor() override;

    const juce::String getName() const override { return "NAM Player"; }
    void process (juce::dsp::ProcessContextReplacing<float>& context) override { player.process (context); }
    void prepare (const juce::dsp::ProcessSpec& spec) override { player.prepare (spec); }
    KorvaneBase::ParameterManager* getParameterManager() override { return parameters; }
    juce::String getLayoutXml() override;
    void setAutomationValue (int slot, float value) override { parameters->setAutomationValue (slot, value); }
    juce::Component* getCustomEditor() override;
    void customEditorDeleted() override;
    void saveFileState() override;
    void loadFileState() override;
    PendingWork getPendingWork() override { return player.getPendingWork(); }

    // Makes the view for a player (set by the view's code; without it the gear has no view).
    static std::function<juce::Component*(NAMPlayer::NAMPlayerInternalProcessor&)>& viewMaker();

    NAMPlayer::NAMPlayerInternalProcessor player;
    CustomEditorHolder view;
    KorvaneBase::ParameterManager* parameters = nullptr;
};
