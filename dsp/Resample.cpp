/*
 * Resamples channel 0 of a buffer to a new rate in one call to soxr's one-shot converter,
 * returning a one-channel result that is empty for unusable input and rescaled to keep energy
 * comparable across rates.
 */
#include "dsp/Resample.h"
#include <soxr.h>
#include <cmath>

juce::AudioBuffer<float> resampleAudioBuffer (juce::AudioBuffer<float> source, float sourceRate, float targetRate)
{
    // Longest result accepted: 2^25 samples (about 12 minutes at 48 kHz).
    constexpr double maximumLength = 33554432.0;

    juce::AudioBuffer<float> empty (1, 0);
    if (source.getNumChannels() < 1 || source.getNumSamples() < 1)
        return empty;
    if (! (sourceRate > 0.0f && targetRate > 0.0f && std::isfinite (sourceRate) && std::isfinite (targetRate)))
        return empty;

    const double ratio = (double) targetRate / (double) sourceRate;
    // Length is truncated: 1024 samples from 44100 to 48000 Hz gives 1024 × 1.08844 = 1114.6, so
    // 1114.
    const double wanted = std::floor ((double) source.getNumSamples() * ratio);
    // Written as a negation so a NaN length is rejected as well as one under 1 sample.
    if (! (wanted >= 1.0) || wanted > maximumLength)
        return empty;

    const int outLength = (int) wanted;
    juce::AudioBuffer<float> result (1, outLength);
    result.clear();

    const float* in = source.getReadPointer (0);
    float* out = result.getWritePointer (0);

    if (sourceRate == targetRate)
    {
        // With equal rates the ratio is 1, so outLength equals the source length and the copy
        // stays in bounds.
        std::copy (in, in + outLength, out);
        return result;
    }

    const soxr_io_spec_t io = soxr_io_spec (SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec (SOXR_32_BITQ | SOXR_LINEAR_PHASE, 0);
    size_t done = 0;
    const soxr_error_t error =
        soxr_oneshot ((double) sourceRate, (double) targetRate, 1, in, (size_t) source.getNumSamples(), nullptr, out,
                      (size_t) outLength, &done, &io, &quality, nullptr);
    if (error != nullptr)
    {
        // A failed conversion yields zeros of the full length rather than an empty buffer.
        result.clear();
        return result;
    }

    // 44100 to 48000 Hz scales by sqrt(0.91875) = 0.9585.
    const float scale = (float) std::sqrt ((double) sourceRate / (double) targetRate);
    juce::FloatVectorOperations::multiply (out, scale, outLength);
    return result;
}
