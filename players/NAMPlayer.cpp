/*
 * Plays a model file through a pair of per-channel model instances. Each block passes through
 * input gain, a resampler to the model's rate, loudness normalisation, a three-band tone stage and
 * output level. New model pairs are staged in `pending` and taken over on the audio thread; the
 * replaced pair goes to `retired` and is freed off the audio thread by collectRetired. Parameter
 * changes arrive as atomics read by the audio thread. NAMPlayerProcessor wraps the player, saves
 * and restores the model's filename, and builds its view through a factory set in viewMaker.
 */
#include "players/NAMPlayer.h"

#include <cmath>

namespace NAMPlayer
{
namespace
{
// Bass, mid and treble run from 0 to 10, and parameterChanged divides them by 5. The default of 5
// therefore gives a factor of 1, and 10 gives 2.
const char* const parameterDocument = R"(<Parameters>
  <parameter id="gain" type="float" min="-120" max="28" default="0" interval="0.01" centre="0" label="Level"/>
  <parameter id="bass" type="float" min="0" max="10" default="5" interval="0.01" label="Bass"/>
  <parameter id="mid" type="float" min="0" max="10" default="5" interval="0.01" label="Mid"/>
  <parameter id="treble" type="float" min="0" max="10" default="5" interval="0.01" label="Treble"/>
  <parameter id="level" type="float" min="-120" max="18" default="0" interval="0.01" centre="0" label="Level"/>
  <parameter id="power" type="int" min="0" max="1" default="1" label="power"/>
</Parameters>)";

// -100 dB and below silence the stage.
inline void setDecibels (juce::dsp::Gain<float>& gain, float dB)
{
    gain.setGainDecibels (dB);
}
} // namespace

//==============================================================================
void ThreeBandTone::prepare (float sampleRate)
{
    // Each channel gets its own filters, reset before setup so no state from an earlier rate is
    // carried over.
    for (auto* low : { &lowLeft, &lowRight })
    {
        low->reset();
        low->setup (sampleRate, 350.0f);
    }
    for (auto* high : { &highLeft, &highRight })
    {
        high->reset();
        high->setup (sampleRate, 2500.0f);
    }
}

void ThreeBandTone::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const float b = bass.load (std::memory_order_relaxed), m = mid.load (std::memory_order_relaxed),
                t = treble.load (std::memory_order_relaxed);
    // Only the first two channels are shaped. Any further channels pass through unchanged.
    const auto channels = std::min<size_t> (2, block.getNumChannels());
    for (size_t ch = 0; ch < channels; ++ch)
    {
        auto& low = ch == 0 ? lowLeft : lowRight;
        auto& high = ch == 0 ? highLeft : highRight;
        float* x = block.getChannelPointer (ch);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const float lo = low.processLowPass (x[i]);
            const float hi = high.processHighPass (x[i]);
            // The mid band is what remains after the low and high parts are removed. With b = m =
            // t = 1 the sum gives back x[i], so the default knobs leave the signal unchanged.
            x[i] = (x[i] - (lo + hi)) * m + lo * b + hi * t;
        }
    }
}

//==============================================================================
NAMPlayerInternalProcessor::NAMPlayerInternalProcessor (juce::AudioProcessor& owner)
    : parameterXml (parameterDocument),
      parameters (owner, "NAMPlayer", parameterXml)
{
    // Registers for every declared parameter, so each change reaches parameterChanged and is
    // stored in an atomic.
    for (auto& id : parameters.parameterIds)
        parameters.valueTreeState.addParameterListener (id, this);
    startTimer (200);
}

NAMPlayerInternalProcessor::~NAMPlayerInternalProcessor()
{
    // The timer is stopped before the members it could touch are torn down.
    stopTimer();
    for (auto& id : parameters.parameterIds)
        parameters.valueTreeState.removeParameterListener (id, this);
    // Each of the three slots owns its pair, so all three are freed here.
    delete pending.exchange (nullptr);
    delete retired.exchange (nullptr);
    delete current;
}

float NAMPlayerInternalProcessor::runningRate (double expectedSampleRate)
{
    // A model that states no rate (0 or less) is run at unknownRateFallback.
    return expectedSampleRate > 0.0 ? (float) expectedSampleRate : unknownRateFallback;
}

float NAMPlayerInternalProcessor::normalisationGain (double loudnessDb)
{
    // The correction is the distance to targetLoudnessDb, clamped to ±maxNormalisationDb. For
    // example, a model 6 dB louder than the target gets -6 dB, which is a linear gain of
    // 10^(-6/20) ≈ 0.501.
    const double dB =
        juce::jlimit ((double) -maxNormalisationDb, (double) maxNormalisationDb, targetLoudnessDb - loudnessDb);
    return (float) std::pow (10.0, dB / 20.0);
}

void NAMPlayerInternalProcessor::prepareResampler (ModelPair& pair) const
{
    pair.resampler.prepare (spec.sampleRate, pair.modelRate, (int) spec.maximumBlockSize);
}

void NAMPlayerInternalProcessor::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    // A zero block size would make process() step by 0 and never finish, so it is raised to at
    // least 1.
    spec.maximumBlockSize = std::max<juce::uint32> (1, spec.maximumBlockSize);
    const juce::dsp::ProcessSpec stereo { spec.sampleRate, spec.maximumBlockSize, 2 };
    for (auto* gain : { &outputLevel, &inputGain })
    {
        gain->prepare (stereo);
        gain->setRampDurationSeconds (0.05);
    }
    // Setting the target and then resetting makes the ramps start at the current value instead of
    // gliding from the old one.
    setDecibels (outputLevel, outputLevelDb.load());
    setDecibels (inputGain, inputGainDb.load());
    outputLevel.reset();
    inputGain.reset();

    // The two-channel scratch buffers hold one piece. process() splits longer blocks so runModels
    // never writes past maximumBlockSize.
    inputBuffer.setSize (2, (int) spec.maximumBlockSize);
    outputBuffer.setSize (2, (int) spec.maximumBlockSize);
    inputBuffer.clear();
    outputBuffer.clear();
    deviceRate = (float) spec.sampleRate;
    tone.prepare (deviceRate);
    dualMono.prepare (spec.sampleRate);

    collectRetired();
    // The resamplers of the running and the staged pair are re-prepared for the new device rate
    // and block size.
    if (current != nullptr)
        prepareResampler (*current);
    if (auto* staged = pending.load())
        prepareResampler (*staged);
}

void NAMPlayerInternalProcessor::parameterChanged (const juce::String& parameterId, float value)
{
    // Other ids, such as "power", are not handled here.
    if (parameterId == "gain")
        inputGainDb.store (value);
    else if (parameterId == "level")
        outputLevelDb.store (value);
    else if (parameterId == "bass")
        tone.bass.store (value / 5.0f);
    else if (parameterId == "mid")
        tone.mid.store (value / 5.0f);
    else if (parameterId == "treble")
        tone.treble.store (value / 5.0f);
}

PendingWork NAMPlayerInternalProcessor::getPendingWork() const
{
    PendingWork work;
    // While a retired pair waits to be freed, the work is off the audio thread. Otherwise a staged
    // pair needs audio blocks to run so processPieces can take it over.
    const bool collecting = retired.load() != nullptr;
    work.offAudioThread = collecting;
    work.awaitingBlocks = ! collecting && pending.load() != nullptr;
    return work;
}

void NAMPlayerInternalProcessor::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    const auto n = context.getOutputBlock().getNumSamples();
    const auto maxBlock = (size_t) spec.maximumBlockSize;
    if (n <= maxBlock)
    {
        processPieces (context);
        return;
    }
    // Longer blocks than prepared for: in pieces the buffers hold.
    auto block = context.getOutputBlock();
    // For example, with maxBlock 512 and n = 1200, the pieces are 512, 512 and 176 samples.
    for (size_t start = 0; start < n; start += maxBlock)
    {
        auto piece = block.getSubBlock (start, std::min (maxBlock, n - start));
        processPieces (juce::dsp::ProcessContextReplacing<float> (piece));
    }
}

void NAMPlayerInternalProcessor::processPieces (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    // Take over a staged pair while the previous replaced pair has been collected.
    if (retired.load (std::memory_order_acquire) == nullptr)
        if (auto* staged = pending.exchange (nullptr, std::memory_order_acq_rel))
        {
            // On the first takeover, current is null and the retired slot receives nullptr. The
            // takeover waits for an empty retired slot because storing into a full one would lose
            // the uncollected pair.
            retired.store (current, std::memory_order_release);
            current = staged;
            active.store (true);
            modelRateInUse.store (staged->modelRate);
        }

    // The gain targets are refreshed on every piece, and the 50 ms ramp set in prepare smooths the
    // change.
    setDecibels (inputGain, inputGainDb.load (std::memory_order_relaxed));
    setDecibels (outputLevel, outputLevelDb.load (std::memory_order_relaxed));

    auto& block = context.getOutputBlock();
    // With no model loaded, only tone and output level apply.
    if (current != nullptr && block.getNumChannels() > 0)
    {
        inputGain.process (context);
        auto& pair = *current;
        dualMono.process (context, [this, &pair] (const juce::dsp::ProcessContextReplacing<float>& stage)
                          { runModels (pair, stage.getOutputBlock()); });
        // Further channels carry no model output.
        for (size_t ch = 2; ch < block.getNumChannels(); ++ch)
            block.getSingleChannelBlock (ch).multiplyBy (pair.normalisation);
    }

    // Tone and output level run on every piece, whether or not a model is loaded.
    tone.process (context);
    outputLevel.process (context);
}

void NAMPlayerInternalProcessor::runModels (ModelPair& pair, const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int n = (int) block.getNumSamples();
    const int channels = (int) std::min<size_t> (2, block.getNumChannels());
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* x = block.getChannelPointer ((size_t) ch);
        float* in = inputBuffer.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
            in[i] = std::isfinite (x[i]) ? x[i] : 0.0f;
    }

    const float* ins[2] = { inputBuffer.getReadPointer (0), inputBuffer.getReadPointer (1) };
    float* outs[2] = { outputBuffer.getWritePointer (0), outputBuffer.getWritePointer (1) };
    // The resampler converts the device rate to the model's rate and back. Each model processes k
    // samples per call on its own channel, so the two channels keep separate model state.
    pair.resampler.process (ins, outs, channels, n,
                            [&] (const float* const* in, float* const* out, int k)
                            {
                                pair.left->process (in[0], out[0], k);
                                if (channels > 1)
                                    pair.right->process (in[1], out[1], k);
                            });
    if (channels > 1)
        rightModelBlocks.fetch_add (1, std::memory_order_relaxed);

    for (int ch = 0; ch < channels; ++ch)
    {
        const float* y = outputBuffer.getReadPointer (ch);
        float* x = block.getChannelPointer ((size_t) ch);
        for (int i = 0; i < n; ++i)
            x[i] = y[i] * pair.normalisation;
    }
}

//==============================================================================
void NAMPlayerInternalProcessor::loadModel (ModelData data)
{
    auto pair = std::make_unique<ModelPair>();
    // Two models are built from the same data so each channel has its own instance and state.
    pair->left = ModelFileLoader::buildModel (data);
    pair->right = ModelFileLoader::buildModel (data);
    pair->modelRate = runningRate (data.expectedSampleRate);
    // Models without a loudness value run at unity gain.
    pair->normalisation = pair->left->hasLoudness() ? normalisationGain (pair->left->getLoudness()) : 1.0f;
    // The pair is made ready for the current spec before it is staged, so the audio thread can use
    // it as soon as it takes it over.
    prepareResampler (*pair);

    // Frees a pair that was already replaced before another is staged.
    collectRetired();
    // A pair staged earlier and not yet taken over is replaced (and freed) here.
    delete pending.exchange (pair.release(), std::memory_order_acq_rel);
}

bool NAMPlayerInternalProcessor::loadModelFile (const juce::File& file)
{
    try
    {
        auto data = ModelFileLoader::readModelFile (file);
        const auto rate = runningRate (data.expectedSampleRate);
        // The lines are built and the metadata is copied before data is moved into loadModel. The
        // sample rate shown is the rate that is used, so it is the fallback rate when the file
        // gives none.
        juce::StringArray lines { "version : " + juce::String (data.version),
                                  "architecture : " + juce::String (data.architecture),
                                  "sample rate : " + juce::String ((int) rate) };
        auto meta = data.metadata;
        loadModel (std::move (data));

        // The names and info change only after the model was built and staged. If anything throws,
        // the previous model and texts stay.
        infoLines = lines;
        metadata = std::move (meta);
        modelName = file.getFileNameWithoutExtension();
        filename = file.getFullPathName();
        stateFilename = filename;
        statusText = modelName;
        lastError.clear();
        return true;
    }
    catch (const std::exception& e)
    {
        // The exception text becomes lastError. If the text is empty, a fixed message is used.
        lastError = juce::String (juce::CharPointer_UTF8 (e.what())).trim();
        if (lastError.isEmpty())
            lastError = "The model file could not be loaded";
        return false;
    }
}

void NAMPlayerInternalProcessor::restoreFile (const juce::String& path)
{
    // An empty path leaves stateFilename untouched.
    if (path.isEmpty())
        return;
    // A file that is gone or does not load keeps its name for the next save; the sound stays as it is.
    stateFilename = path;
    const juce::File file (path);
    if (! juce::File::isAbsolutePath (path) || ! file.existsAsFile())
        return;
    if (loadModelFile (file))
        restoredFromState = true;
}

void NAMPlayerInternalProcessor::collectRetired()
{
    // The exchange empties the slot before the delete, so no pair is freed twice.
    delete retired.exchange (nullptr, std::memory_order_acq_rel);
}
} // namespace NAMPlayer

//==============================================================================
NAMPlayerProcessor::NAMPlayerProcessor() : player (*this)
{
    // The processor uses the player's own parameter manager.
    parameters = &player.parameters;
    // This text stays until loadModelFile sets the model name.
    player.statusText = "No File Loaded";
}

NAMPlayerProcessor::~NAMPlayerProcessor()
{
    // The view is released in the destructor body, before any member is destroyed, so it goes
    // before the player it was made from.
    view.reset();
}

std::function<juce::Component*(NAMPlayer::NAMPlayerInternalProcessor&)>& NAMPlayerProcessor::viewMaker()
{
    // A single maker is shared by every instance. It is empty until something sets it.
    static std::function<juce::Component*(NAMPlayer::NAMPlayerInternalProcessor&)> maker;
    return maker;
}

juce::String NAMPlayerProcessor::getLayoutXml()
{
    return R"(<Components><background id="AmpPanel" image="" x="0" y="0" w="922.0" h="518.0"/></Components>)";
}

juce::Component* NAMPlayerProcessor::getCustomEditor()
{
    // The lambda calls the registered factory with the player, or gives nullptr when no factory is
    // set.
    return view.get ([this] { return viewMaker() ? viewMaker() (player) : nullptr; });
}

void NAMPlayerProcessor::customEditorDeleted()
{
    view.slotDeleted();
}

void NAMPlayerProcessor::saveFileState()
{
    // Saves stateFilename, which keeps a missing file's name, so a save after a failed restore
    // still records it.
    parameters->valueTreeState.state.setProperty ("filename", player.stateFilename, nullptr);
}

void NAMPlayerProcessor::loadFileState()
{
    // A state without the property gives an empty string, which restoreFile ignores.
    player.restoreFile (parameters->valueTreeState.state.getProperty ("filename").toString());
}
