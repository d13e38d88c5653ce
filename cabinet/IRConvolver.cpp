#include "cabinet/IRConvolver.h"
#include "dsp/NonFinite.h"
#include "dsp/SampleLimit.h"
#include "cabinet/AudioDecode.h"
#include "dsp/Resample.h"
#include <cmath>

namespace
{
bool rateIsUsable (double rate)
{
    return std::isfinite (rate) && rate >= AudioDecode::minSampleRate && rate <= AudioDecode::maxSampleRate;
}

void fitLength (juce::AudioBuffer<float>& buffer, int maxSamples)
{
    if (maxSamples <= 0)
        return;
    const int had = buffer.getNumSamples();
    buffer.setSize (juce::jmax (1, buffer.getNumChannels()), maxSamples, true, true, false);
    if (maxSamples > had)
        buffer.clear (had, maxSamples - had);
}
} // namespace

IRConvolver::IRConvolver (float maxLength) : maxLengthMs (maxLength)
{
}

IRConvolver::~IRConvolver() = default;

void IRConvolver::loadFromMemory (const void* data, size_t size, int maxSamples)
{
    int rate = 0;
    auto buffer = decodeAudioFromMemory (data, size, rate);
    fitLength (buffer, maxSamples);
    loadResponse (std::move (buffer), rate);
}

void IRConvolver::loadFile (const juce::String& path, int maxSamples)
{
    int rate = 0;
    auto buffer =
        juce::File::isAbsolutePath (path) ? decodeAudioFile (juce::File (path), rate) : juce::AudioBuffer<float> (1, 0);
    fitLength (buffer, maxSamples);
    loadResponse (std::move (buffer), rate);
}

void IRConvolver::loadResponse (juce::AudioBuffer<float> response, double rate)
{
    if (response.getNumChannels() < 1 || response.getNumSamples() < 1 || ! rateIsUsable (rate))
        return;
    {
        const juce::ScopedLock store (storeLock);
        storedResponse.makeCopyOf (response);
        responseRate = (float) rate;
    }
    loadImpulseResponse (response, rate);
}

void IRConvolver::loadImpulseResponse (juce::AudioBuffer<float>& source, double rate)
{
    auto response = std::move (source);
    source = juce::AudioBuffer<float>();
    if (response.getNumChannels() < 1 || response.getNumSamples() < 1 || ! rateIsUsable (rate))
        return;

    if (maxLengthMs > 0.0f)
    {
        const auto limit = (int) (maxLengthMs * (float) rate / 1000.0f);
        if (response.getNumSamples() > limit)
            response.setSize (response.getNumChannels(), juce::jmax (1, limit), true, false, false);
    }

    if ((double) hostRate != rate)
    {
        response = resampleAudioBuffer (std::move (response), (float) rate, hostRate);
        rate = (double) hostRate;
        if (response.getNumSamples() < 1)
            return;
    }

    if (loaded.load())
    {
        const juce::SpinLock::ScopedLockType handOver (handOverLock);
        pendingResponse = std::move (response); // an earlier pending response is freed here
        pendingRate = rate;
        hasPending = true;
        return;
    }
    loadIntoEngine (std::move (response), rate);
}

void IRConvolver::loadIntoEngine (juce::AudioBuffer<float>&& response, double rate)
{
    {
        const juce::SpinLock::ScopedLockType post (loader->postLock);
        engine.loadImpulseResponse (std::move (response), rate, juce::dsp::Convolution::Stereo::no,
                                    juce::dsp::Convolution::Trim::no,
                                    normalise ? juce::dsp::Convolution::Normalise::yes
                                              : juce::dsp::Convolution::Normalise::no);
    }
    // Runs the command just posted and builds the engine here, before the audio thread sees it.
    engine.prepare (spec);
    settleCrossOver();
    loaded = true;
}

void IRConvolver::settleCrossOver()
{
    // A prepared engine plays the newest response at once, without a cross-fade.
    takenOver = handOvers;
    crossFadeLeft = 0;
    built = handOvers;
    crossedOver = handOvers;
    // The engine's own fade between two responses: 50 ms, whole samples rounded down.
    crossFadeLength = (int) std::floor (0.05 * spec.sampleRate);
}

void IRConvolver::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    // Every response handed on was made for the rate in force at its load; at another rate
    // the engine's response is rebuilt from the stored one, never resampled again.
    const bool rateChanged = (float) newSpec.sampleRate != hostRate;
    hostRate = (float) newSpec.sampleRate;
    spec = newSpec;

    if (loaded.load() && rateChanged)
    {
        loaded = false; // silent from the next block until the reload is in place
        {
            // The stored response is the latest load: anything pending is made for the old rate.
            const juce::SpinLock::ScopedLockType handOver (handOverLock);
            pendingResponse = juce::AudioBuffer<float>();
            hasPending = false;
        }
        double rate = 0.0;
        auto copy = getStoredResponse (rate);
        loadImpulseResponse (copy, rate);
        if (! loaded.load())
        {
            // The stored response could not be resampled: keep the engine's, prepared anew.
            engine.prepare (spec);
            settleCrossOver();
            loaded = true;
        }
        return;
    }
    engine.prepare (spec);
    settleCrossOver();
}

void IRConvolver::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    if (! loaded.load())
    {
        block.clear();
        return;
    }

    // The engine may post to the shared loader below; while another thread posts (a moment
    // during a load elsewhere), this block stays silent rather than wait.
    const juce::SpinLock::ScopedTryLockType post (loader->postLock);
    if (! post.isLocked())
    {
        block.clear();
        return;
    }

    if (handOverLock.tryEnter())
    {
        if (hasPending)
        {
            // Moved, not copied: the engine's loader builds it and frees the replaced one.
            engine.loadImpulseResponse (std::move (pendingResponse), pendingRate, juce::dsp::Convolution::Stereo::no,
                                        juce::dsp::Convolution::Trim::no,
                                        normalise ? juce::dsp::Convolution::Normalise::yes
                                                  : juce::dsp::Convolution::Normalise::no);
            hasPending = false;
            handedOver.store (++handOvers, std::memory_order_release);
        }
        handOverLock.exit();
    }

    // The engine takes a built response over at the first block without a cross-fade running.
    if (const int newest = built.load (std::memory_order_acquire); newest != takenOver && crossFadeLeft <= 0)
    {
        takenOver = newest;
        crossFadeLeft = crossFadeLength;
        if (crossFadeLeft <= 0)
            crossedOver.store (takenOver, std::memory_order_release);
    }

    // A non-finite input sample would stay in the engine's history for the response's length,
    // and so would a huge one (a float's maximum overflows the transforms): both are limited.
    ModellingDSP::KorvaneDSP::limitSamples (block, ModellingDSP::KorvaneDSP::sampleLimit);

    juce::dsp::ProcessContextReplacing<float> inPlace (block);
    inPlace.isBypassed = context.isBypassed;
    engine.process (inPlace);

    if (crossFadeLeft > 0)
    {
        crossFadeLeft -= (int) block.getNumSamples();
        if (crossFadeLeft <= 0)
            crossedOver.store (takenOver, std::memory_order_release);
    }

    float gain = doubleOutput ? 2.0f : 1.0f;
    if (normalise)
        gain *= std::sqrt (responseRate.load() / hostRate);
    if (gain != 1.0f)
        block.multiplyBy (gain);
}

juce::AudioBuffer<float> IRConvolver::getStoredResponse (double& rate) const
{
    const juce::ScopedLock store (storeLock);
    rate = (double) responseRate.load();
    juce::AudioBuffer<float> copy;
    copy.makeCopyOf (storedResponse);
    return copy;
}

int IRConvolver::getPendingLength() const
{
    const juce::SpinLock::ScopedLockType handOver (handOverLock);
    return hasPending ? pendingResponse.getNumSamples() : -1;
}

PendingWork IRConvolver::getPendingWork()
{
    PendingWork work;
    if (getPendingLength() >= 0)
    {
        work.awaitingBlocks = true;
        return work;
    }
    const int posted = handedOver.load (std::memory_order_acquire);
    if (built.load() != posted)
    {
        loader->runPostedCommands();
        built.store (posted, std::memory_order_release);
    }
    work.awaitingBlocks = crossedOver.load (std::memory_order_acquire) != posted;
    return work;
}
