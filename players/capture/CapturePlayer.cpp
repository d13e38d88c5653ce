/*
 * Runs a capture's signal chain and changes captures without a click. A ProfilePlayer takes a
 * parsed capture in load: its kernels go to two convolvers and its settings to the gain stages. On
 * the audio thread the player then runs the pre kernel, the core and the post kernel, clearing
 * non-finite samples between them. The holder keeps two players and loads into players[1].
 * startChange raises flags that its process turns into a fade to zero, a swap of the two slots and
 * a fade back up. Knob values cross threads through atomics and are applied at block boundaries,
 * and a file load that arrives mid-fade waits on a 10 ms timer until the swap.
 */
#include "players/capture/CapturePlayer.h"
#include "dsp/DspMath.h"
#include "dsp/NonFinite.h"
#include "base/FileFaults.h"
#include "toolkit/ImageDecoding.h"

namespace ProfilingPlayer
{
using namespace ModellingDSP::KorvaneDSP;
using CaptureFormat::OwnerValue;

MasterLaw MasterLaw::of (const AmpStageSettings& s, float x) noexcept
{
    // The knee splits the travel. Below it only the drive rises; for example, knee 0.5 and x 0.25
    // give drive 0.5, post 1 and toneOnlyLevel 0.5.
    const float knee = juce::jlimit (0.1f, 0.9f, s.ownerValues[OwnerValue::powerampInit]);
    const float P = s.ownerValues[OwnerValue::powerampMax];
    if (x < knee)
        return { x / knee, 1.0f, 2.0f * x };
    // share runs from 0 at the knee to 1 at x = 1, so the law meets the lower branch at the knee
    // with drive 1 and post 1.
    const float share = (x - knee) / (1.0f - knee);
    // At full travel drive reaches 10^(P/20) and post 10^(-P/40): P = 6 gives a drive of about 2.0
    // and a post of about 0.71. A cut of -100 dB or more makes the factor -1, so the gain ends at
    // 0.
    const float e = P <= -100.0f ? -1.0f : std::pow (10.0f, P / 20.0f) - 1.0f;
    const float f = -P / 2.0f <= -100.0f ? -1.0f : std::pow (10.0f, -P / 40.0f) - 1.0f;
    return { 1.0f + e * share, 1.0f + f * share, 2.0f * x };
}

//==============================================================================
ProfilePlayer::ProfilePlayer (juce::dsp::ConvolutionMessageQueue* queue)
    : ownQueue (queue == nullptr ? std::make_unique<juce::dsp::ConvolutionMessageQueue>() : nullptr),
      preConvolver (juce::dsp::Convolution::Latency { 0 }, queue != nullptr ? *queue : *ownQueue),
      postConvolver (juce::dsp::Convolution::Latency { 0 }, queue != nullptr ? *queue : *ownQueue)
{
    // The core calls back into the player. Each core block first takes up any pending master
    // position and then runs the gain stages.
    core.prepareCallback = [this] (const juce::dsp::ProcessSpec& s) { gains.prepare ((float) s.sampleRate); };
    core.processCallback = [this] (const juce::dsp::ProcessContextReplacing<float>& c)
    {
        applyMaster();
        gains.process (c);
    };
    // masterPending starts true at 0.5, so the stages get the mid-travel law for the default
    // settings before any block runs.
    applyMaster();
}

void ProfilePlayer::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    // The spec is kept because loadKernels prepares the convolvers again with it.
    spec = newSpec;
    core.prepare (spec);
    preConvolver.prepare (spec);
    postConvolver.prepare (spec);
    gains.prepare ((float) spec.sampleRate);
}

void ProfilePlayer::setMaster (float x) noexcept
{
    // The value is stored before the flag, and applyMaster clears the flag before it reads the
    // value, so several calls between blocks leave the latest position.
    pendingMaster.store (x);
    masterPending.store (true);
}

void ProfilePlayer::setTone (float bass, float mid, float treble) noexcept
{
    gains.bassPosition.store (bass);
    gains.midPosition.store (mid);
    gains.treblePosition.store (treble);
}

void ProfilePlayer::applyMaster() noexcept
{
    if (! masterPending.exchange (false))
        return;
    const auto law = MasterLaw::of (settings, pendingMaster.load());
    for (auto& stage : gains.stages)
    {
        stage.postSplitMix = law.drive;
        stage.outputLevel = law.post;
        stage.toneOnlyLevel = law.toneOnlyLevel;
    }
}

void ProfilePlayer::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    // The acquire load pairs with the release store at the end of load. While unloaded, the input
    // passes through untouched.
    if (! loaded.load (std::memory_order_acquire))
        return;
    // Whatever the capture's settings, nothing non-finite reaches a kernel's memory or the output.
    const auto& block = context.getOutputBlock();
    preConvolver.process (context);
    removeNonFinite (block);
    core.process (context);
    removeNonFinite (block);
    postConvolver.process (context);
    block.multiplyBy (compensation);
    removeNonFinite (block);
}

void ProfilePlayer::loadKernels (juce::AudioBuffer<float> pre, juce::AudioBuffer<float> post, int rate,
                                 bool normalisePost)
{
    // Copies are kept for the getters before the buffers are moved into the convolvers.
    preKernel = pre;
    postKernel = post;
    kernelRate.store ((float) rate);
    using C = juce::dsp::Convolution;
    preConvolver.loadImpulseResponse (std::move (pre), (double) rate, C::Stereo::no, C::Trim::no, C::Normalise::no);
    postConvolver.loadImpulseResponse (std::move (post), (double) rate, C::Stereo::no, C::Trim::no,
                                       normalisePost ? C::Normalise::yes : C::Normalise::no);
    // Preparing takes the new kernels over at once (the player is not running).
    preConvolver.prepare (spec);
    postConvolver.prepare (spec);
}

juce::String ProfilePlayer::load (CaptureFormat::ParsedCapture& capture, bool normalisePost, const KnobReport& report,
                                  CaptureFlags* flags)
{
    // The flag is cleared first, so any refusal below leaves this player unloaded even if it held
    // a capture before.
    loaded.store (false);
    if (! capture.magicMatched)
        return capture.error;

    // Flags are written for a capture whose settings parsed even when its kernels are then
    // refused.
    if (capture.settingsValid && flags != nullptr)
        *flags = { capture.settings.inputFilterOn, capture.settings.fullToneStack, capture.settings.powerSectionOn };

    if (! capture.complete)
        return capture.error;

    compensation = capture.settings.ownerValues[OwnerValue::compensation];
    // A non-finite compensation becomes 0, which silences this player's output.
    if (! std::isfinite (compensation))
        compensation = 0.0f;
    loadKernels (std::move (capture.pre), std::move (capture.post), capture.kernelRate, normalisePost);

    settings = capture.settings;
    gains.applyInputFilterSettings();
    for (auto& stage : gains.stages)
    {
        stage.postSplitCutoff = std::min (settings.ownerValues[OwnerValue::powerampCap], 20000.0f);
        stage.postSplit.setup (stage.sampleRate, stage.postSplitCutoff);
    }

    const auto& v = settings.ownerValues;
    gains.setGain (settings.kneePosition);
    gains.applyGain();
    // The master starts at the capture's knee. applyMaster runs now because no block runs during a
    // load.
    setMaster (v[OwnerValue::powerampInit]);
    applyMaster();
    setTone (v[OwnerValue::bpos], v[OwnerValue::mpos], v[OwnerValue::tpos]);

    // Values are reported in knob units: a kneePosition of 0.35 is reported as 3.5.
    if (report)
        report (settings.kneePosition * 10.0f, v[OwnerValue::bpos] * 10.0f, v[OwnerValue::mpos] * 10.0f,
                v[OwnerValue::tpos] * 10.0f, v[OwnerValue::powerampInit] * 10.0f);
    loaded.store (true, std::memory_order_release);
    return {};
}

juce::String readSnapshotFromMemory (const juce::MemoryBlock& image, DescriptionHolder& description,
                                     juce::Image& picture, ProfilePlayer& player, const KnobReport& report,
                                     bool normalisePost, CaptureFlags* flags)
{
    auto parsed = CaptureFormat::parse (image.getData(), image.getSize(), CaptureFormat::SettingsScope::all);
    if (parsed.magicMatched)
    {
        // The picture and description are replaced only when the magic matches; otherwise this
        // function leaves them untouched.
        picture = ImageLimits::decodeBounded (parsed.pictureBytes.getData(), parsed.pictureBytes.getSize());
        description.readFrom (parsed.info);
    }
    return player.load (parsed, normalisePost, report, flags);
}

//==============================================================================
ProfilePlayerHolder::ProfilePlayerHolder()
{
    for (auto& t : toneSettings)
        t.store (0.5f);
    published.fill (0.5f);
    levelGain.store (dbToGain (initialLevelDb));
    // Both players post to the holder's queue, which the destructor keeps alive until they are
    // gone.
    players[0] = std::make_unique<ProfilePlayer> (&convolutionQueue);
    players[1] = std::make_unique<ProfilePlayer> (&convolutionQueue);
}

ProfilePlayerHolder::~ProfilePlayerHolder()
{
    stopTimer();
    // The players go before the queue their convolvers post to.
    for (auto& p : players)
        p.reset();
}

void ProfilePlayerHolder::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto& p : players)
        p->prepare (spec);
    // The fade length in samples is 0.2 s × rate, so 44.1 kHz gives 8820 steps each way.
    fadeLength = (int) std::floor (fadeSeconds * spec.sampleRate);
    fade.reset (fadeLength);
    prepared = true;
}

void ProfilePlayerHolder::prepareIfNeeded()
{
    // A load before the host prepares uses 44.1 kHz, 512 samples and mono, so the fade has a
    // length.
    if (! prepared)
        prepare ({ 44100.0, 512, 1 });
}

void ProfilePlayerHolder::startChange()
{
    fadingOut.store (true);
    transition.store (true);
    // The fade belongs to the audio thread: it turns towards 0 at the next block.
    changeRequested.store (true);
    // A state of 0 (nothing loaded yet) becomes 1. A state of 2 stays as it is.
    int expected = 0;
    state.compare_exchange_strong (expected, 1);
}

juce::String ProfilePlayerHolder::loadFromMemory (CaptureFlags* flags, const juce::MemoryBlock& image,
                                                  DescriptionHolder& description, juce::Image& picture,
                                                  KnobReport report)
{
    prepareIfNeeded();
    lastError = readSnapshotFromMemory (image, description, picture, *players[1], report, true, flags);
    startChange();
    return lastError;
}

void ProfilePlayerHolder::loadSnapshotFile (CaptureFlags* flags, const juce::File& file, KnobReport report)
{
    prepareIfNeeded();
    if (fadingOut.load())
    {
        // The standby is about to come in: read it once the swap has happened.
        waiting = std::make_unique<WaitingLoad> (WaitingLoad { flags, file, std::move (report) });
        // A newer file load replaces an older waiting one. The timer polls every 10 ms for the
        // swap.
        startTimer (10);
        return;
    }

    juce::String whyNotRead;
    if (auto parsed = readCaptureFile (file, whyNotRead))
        lastError = players[1]->load (*parsed, true, report, flags);
    else
        lastError = whyNotRead;
    // The change runs even after a failed read, so the swap brings in whatever the standby holds.
    startChange();
}

std::optional<CaptureFormat::ParsedCapture> ProfilePlayerHolder::readCaptureFile (const juce::File& file,
                                                                                  juce::String& whyNotRead)
{
    // A file far larger than any capture is refused: at most one byte past the bound is read,
    // whatever length the file claims.
    constexpr juce::int64 maxFileBytes = (juce::int64) CaptureFormat::maxPictureBytes + 3 * CaptureFormat::maxTextBytes
                                         + 8 * (juce::int64) CaptureFormat::maxKernelLength + 64;
    juce::MemoryBlock bytes;
    const auto why = FileFaults::readWhole (file, maxFileBytes, "capture", bytes);
    // Too large, it is read as a capture that does not load (the standby then plays nothing).
    if (why == FileFaults::tooLarge ("capture"))
    {
        CaptureFormat::ParsedCapture parsed;
        // Marked as matched so that load returns this error and leaves the standby unloaded.
        parsed.magicMatched = true;
        parsed.error = why;
        return parsed;
    }
    if (why.isNotEmpty())
    {
        whyNotRead = why;
        return std::nullopt;
    }
    // File loads parse without presence and depth, unlike readSnapshotFromMemory.
    return CaptureFormat::parse (bytes.getData(), bytes.getSize(),
                                 CaptureFormat::SettingsScope::withoutPresenceAndDepth);
}

juce::String ProfilePlayerHolder::refusalOf (const juce::File& file)
{
    juce::String whyNotRead;
    const auto parsed = readCaptureFile (file, whyNotRead);
    if (! parsed)
        return whyNotRead;
    if (parsed->complete)
        return {};
    // An incomplete parse with no message of its own gets the generic not-a-capture reason.
    return parsed->error.isNotEmpty() ? parsed->error : FileFaults::notA ("capture");
}

void ProfilePlayerHolder::timerCallback()
{
    if (waiting == nullptr)
    {
        stopTimer();
        return;
    }
    if (fadingOut.load())
        return;
    stopTimer();
    // The entry is moved out before the call, so the reload starts with no waiting entry.
    auto w = std::move (waiting);
    loadSnapshotFile (w->flags, w->file, std::move (w->report));
}

void ProfilePlayerHolder::setToneKnob (Tone which, float knobValue)
{
    // A knob value of 7.5 is stored as 0.75.
    toneSettings[(size_t) which].store (knobValue / 10.0f);
    for (size_t i = 0; i < published.size(); ++i)
        published[i] = toneSettings[i].load();
    // The audio thread picks this up only outside a transition.
    settingsChanged.store (true);
}

void ProfilePlayerHolder::setLevelDb (float db)
{
    levelDb = db;
    levelGain.store (dbToGain (db));
}

void ProfilePlayerHolder::setOversampling (int index) noexcept
{
    const int clamped = juce::jlimit (0, 3, index);
    oversamplingIndex.store (clamped);
    for (auto& p : players)
        p->setOversampling (clamped);
}

void ProfilePlayerHolder::applyToneSettings() noexcept
{
    // Only the playing slot follows the knobs. The standby gets its tone from its capture at load.
    auto& p = *players[0];
    p.setGain (toneSettings[gain].load());
    p.setTone (toneSettings[bass].load(), toneSettings[mid].load(), toneSettings[treble].load());
    p.setMaster (toneSettings[master].load());
}

void ProfilePlayerHolder::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const size_t channels = block.getNumChannels(), n = block.getNumSamples();

    // Non-finite input never reaches the kernels' or stages' memory.
    for (size_t c = 0; c < channels; ++c)
    {
        auto* d = block.getChannelPointer (c);
        for (size_t i = 0; i < n; ++i)
            if (! std::isfinite (d[i]))
                d[i] = 0.0f;
    }

    // The holder outputs silence until the first change.
    if (state.load() == 0)
    {
        block.clear();
        return;
    }

    // The request becomes a fade towards 0 here, on the thread that owns the fade.
    if (changeRequested.exchange (false))
    {
        transition.store (true);
        fade.setTargetValue (0.0f);
    }

    if (transition.load())
    {
        // The state is read before the loop. The swap below sets it to 2, but a block that began
        // in state 1 is still cleared.
        const bool firstOnItsWay = state.load() == 1;
        players[0]->process (context);
        float* left = channels > 0 ? block.getChannelPointer (0) : nullptr;
        float* right = channels > 1 ? block.getChannelPointer (1) : nullptr;
        for (size_t i = 0; i < n; ++i)
        {
            const float g = fade.getNextValue();
            if (left != nullptr)
                left[i] *= g;
            if (right != nullptr)
                right[i] *= g;
            if (g == 0.0f && fade.getTargetValue() == 0.0f)
            {
                // The swap happens at the sample where the gain reaches 0. The old capture becomes
                // the standby for the next load, and clearing fadingOut releases any waiting file
                // load.
                std::swap (players[0], players[1]);
                for (auto& p : players)
                    p->setOversampling (oversamplingIndex.load());
                state.store (2);
                fadingOut.store (false);
                fade.setTargetValue (1.0f);
            }
            else if (g == 1.0f && fade.getTargetValue() == 1.0f)
            {
                // The transition ends only when the fade-in reaches 1; until then tone changes
                // wait.
                transition.store (false);
            }
        }
        // The block in which the first capture comes in stays silent as a whole.
        if (firstOnItsWay)
            block.clear();
    }
    else
    {
        players[0]->process (context);
        // Tone changes are applied after this block has run, so they take effect from the next
        // block.
        if (settingsChanged.exchange (false))
            applyToneSettings();
    }

    block.multiplyBy (levelGain.load());
}
} // namespace ProfilingPlayer
