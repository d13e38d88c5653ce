/*
 * Finds the tuner's pitch in two stages: the audio thread collects input, resamples it into the
 * hand-over window and raises windowReady, then the worker (or a caller) copies the window, clears
 * the flag and runs the McLeod analysis on the copy. The analysis builds the normalised square
 * difference function, keeps the highest maximum of each positive lobe, refines those above
 * smallCutoff by a parabola, and takes the first one close to the overall highest as the period in
 * samples at 44100 Hz.
 */
#include "core/PitchDetector.h"
#include <algorithm>
#include <cmath>

//==============================================================================
McLeodAnalyser::McLeodAnalyser (int size, float rate) : bufferSize (juce::jmax (3, size)), analysisRate (rate)
{
    // The peak lists are reserved up front, so that getPitch does not usually grow them.
    nsdf.insertMultiple (0, 0.0f, bufferSize);
    energyPrefix.assign ((size_t) bufferSize + 1, 0.0);
    maxPositions.ensureStorageAllocated (bufferSize / 2);
    periodEstimates.ensureStorageAllocated (bufferSize / 2);
    ampEstimates.ensureStorageAllocated (bufferSize / 2);
}

void McLeodAnalyser::computeNsdf (const float* x)
{
    const int n = bufferSize;
    energyPrefix[0] = 0.0;
    // Prefix sums give each lag's energy in constant time instead of another pass over the window.
    for (int j = 0; j < n; ++j)
        energyPrefix[(size_t) j + 1] = energyPrefix[(size_t) j] + (double) x[j] * (double) x[j];

    auto* out = nsdf.getRawDataPointer();
    for (int t = 0; t < n; ++t)
    {
        // This loop is quadratic: for 4096 samples it does n(n+1)/2 = 8,390,656 multiply-adds per
        // window. At lag 0, acf equals the energy E and m is 2E, so out[0] is 1 for any window
        // with energy.
        double acf = 0.0;
        const float* shifted = x + t;
        for (int j = 0; j < n - t; ++j)
            acf += (double) x[j] * (double) shifted[j];

        // Energy of both overlapping parts: x[0 .. n-1-t] and x[t .. n-1].
        const double m = energyPrefix[(size_t) (n - t)] + (energyPrefix[(size_t) n] - energyPrefix[(size_t) t]);

        // A lag without energy has no defined value: it counts as no correlation.
        out[t] = m > 0.0 ? (float) (2.0 * acf / m) : 0.0f;
    }
}

void McLeodAnalyser::pickPeaks()
{
    const int n = bufferSize;
    const float* v = nsdf.getRawDataPointer();
    int pos = 0;

    // Skip the first positive lobe, then the negative part after it.
    while (pos < (n - 1) / 3 && v[pos] > 0.0f)
        ++pos;
    // The first loop stops at (n-1)/3 (1365 for 4096), so a first lobe longer than that is cut
    // there and the search goes on from that point.
    while (pos < n - 1 && v[pos] <= 0.0f)
        ++pos;
    // This keeps v[pos - 1] inside the array: pos only stays 0 when bufferSize is 3 and v[0] is
    // positive.
    if (pos == 0)
        pos = 1;

    int best = 0;
    while (pos < n - 1)
    {
        // best holds the highest local maximum of the current positive lobe; 0 means none yet,
        // since pos is at least 1 here.
        if (v[pos] > v[pos - 1] && v[pos] >= v[pos + 1] && (best == 0 || v[pos] > v[best]))
            best = pos;
        ++pos;

        // A non-positive sample closes the lobe: its best maximum is kept, and the whole
        // non-positive run is skipped.
        if (pos < n - 1 && v[pos] <= 0.0f)
        {
            if (best > 0)
            {
                maxPositions.add (best);
                best = 0;
            }
            while (pos < n - 1 && v[pos] <= 0.0f)
                ++pos;
        }
    }

    // A lobe that runs to the end without going below zero still counts.
    if (best > 0)
        maxPositions.add (best);
}

void McLeodAnalyser::parabolicInterpolation (int t)
{
    const float a = nsdf.getUnchecked (t - 1);
    const float b = nsdf.getUnchecked (t);
    const float c = nsdf.getUnchecked (t + 1);
    // Example: a 0.5, b 0.9, c 0.7 give bottom -0.6 and delta -0.2, so the vertex lies at t +
    // 0.167 with height about 0.908.
    const float bottom = c + a - 2.0f * b;

    if (bottom == 0.0f)
    {
        turningPointX = (float) t;
        turningPointY = b;
    }
    else
    {
        const float delta = a - c;
        turningPointX = (float) t + delta / (2.0f * bottom);
        turningPointY = b - delta * delta / (8.0f * bottom);
    }
}

float McLeodAnalyser::getPitch (const float* window)
{
    maxPositions.clearQuick();
    periodEstimates.clearQuick();
    ampEstimates.clearQuick();

    computeNsdf (window);
    pickPeaks();

    // This is the lowest finite float, so the first peak always replaces it.
    float highest = -3.4028235e38f;
    for (auto t : maxPositions)
    {
        const float value = nsdf.getUnchecked (t);
        highest = juce::jmax (highest, value);

        // Peaks at or below smallCutoff never become candidates, but they still raise highest.
        if (value > smallCutoff)
        {
            parabolicInterpolation (t);
            ampEstimates.add (turningPointY);
            periodEstimates.add (turningPointX);
            highest = juce::jmax (highest, turningPointY);
        }
    }

    if (periodEstimates.isEmpty())
        return -1.0f;

    // The earliest candidate reaching 97% of the highest wins, which favours the shortest period.
    // With amplitudes 0.90 and 0.95, the threshold is 0.9215, so the second is taken.
    const float threshold = cutoff * highest;
    int chosen = 0;
    for (int i = 0; i < ampEstimates.size(); ++i)
    {
        if (ampEstimates.getUnchecked (i) >= threshold)
        {
            chosen = i;
            break;
        }
    }

    const float period = periodEstimates.getUnchecked (chosen);
    // The negated test also rejects a NaN period.
    if (! (period > 0.0f))
        return -1.0f;

    // Example: a period of 100.23 samples gives about 440 Hz. The 20 Hz floor rejects periods
    // beyond 2205 samples.
    const float pitch = analysisRate / period;
    return pitch > lowerPitchCutoff ? pitch : -1.0f;
}

//==============================================================================
class PitchDetector::Worker : public juce::Thread
{
public:
    explicit Worker (PitchDetector& d) : juce::Thread ("Tuner analysis"), detector (d) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            detector.analysePendingWindow();
            // The audio thread never signals: it only raises windowReady, picked up here. A
            // window takes about 93 ms to collect, so polling at 20 ms adds little delay; with
            // the tuner off the thread only looks twice a second whether it was turned on.
            wait (detector.tunerOn.load (std::memory_order_relaxed) ? pollWhileOnMs : pollWhileOffMs);
        }
    }

private:
    static constexpr int pollWhileOnMs = 20;
    static constexpr int pollWhileOffMs = 500;
    PitchDetector& detector;
};

namespace
{
int collectLengthFor (float rate)
{
    // Samples at the input rate spanning one 4096-sample window at 44100 Hz: 4096 at 44100, 4458
    // at 48000, 8916 at 96000.
    return juce::jmax (2, (int) (rate / PitchDetector::analysisRate * (float) PitchDetector::windowSize));
}

// Input at or below -75 dB counts as silence.
constexpr float silenceThreshold = 0.00017782794f;
} // namespace

PitchDetector::PitchDetector (Analysis analysis)
{
    collectBuffer.setSize (1, collectLengthFor (sampleRate));
    collectBuffer.clear();
    analysisBuffer.setSize (1, windowSize);
    analysisBuffer.clear();
    jobWindow.assign ((size_t) windowSize, 0.0f);

    if (analysis == Analysis::onWorker)
    {
        worker = std::make_unique<Worker> (*this);
        worker->startThread();
    }
}

PitchDetector::~PitchDetector()
{
    // Waits for an analysis in progress; nothing the worker uses is released before.
    if (worker != nullptr)
        worker->stopThread (-1);
}

void PitchDetector::prepare (float newSampleRate)
{
    // A rate that is non-finite or not positive falls back to 44100.
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0f) ? newSampleRate : 44100.0f;
    collectBuffer.setSize (1, collectLengthFor (sampleRate));
    collectBuffer.clear();
    writeIndex = 0;
}

void PitchDetector::ReadPitch (juce::dsp::ProcessContextReplacing<float> context)
{
    if (! tunerOn.load (std::memory_order_relaxed))
        return;

    const auto& block = context.getInputBlock();
    if (block.getNumChannels() == 0)
        return;

    const int length = collectBuffer.getNumSamples();
    // Only channel 0 is taken. writeIndex never exceeds length, so the difference is never
    // negative.
    const int available = (int) juce::jmin ((size_t) (length - writeIndex), block.getNumSamples());
    if (available > 0)
    {
        std::copy_n (block.getChannelPointer (0), available, collectBuffer.getWritePointer (0) + writeIndex);
        writeIndex += available;
    }

    // The rest of a block that filled the collection is dropped.
    if (writeIndex < length)
        return;

    handOverWindow();
    collectBuffer.clear();
    writeIndex = 0;
}

void PitchDetector::handOverWindow() noexcept
{
    // The worker still holds the previous window: this collection is skipped.
    if (windowReady.load (std::memory_order_acquire))
        return;

    const float* collected = collectBuffer.getReadPointer (0);
    const int last = collectBuffer.getNumSamples() - 1;
    float* out = analysisBuffer.getWritePointer (0);
    // Example: at 48000 Hz the step is about 1.0884, and output 4095 reads position 4457.1, whose
    // neighbour 4458 is clamped to the last index 4457.
    const double step = (double) sampleRate / (double) analysisRate;
    double position = 0.0;

    for (int i = 0; i < windowSize; ++i)
    {
        const int k = (int) position;
        const float fraction = (float) (position - (double) k);
        // The final step may fall on the last collected sample; it stands in for the one past it.
        const float a = collected[juce::jmin (k, last)];
        const float b = collected[juce::jmin (k + 1, last)];
        const float y = (1.0f - fraction) * a + fraction * b;
        // Silent or non-finite values become 0, so a silent window has no energy, gives no peaks
        // and yields -1.
        out[i] = (std::abs (y) > silenceThreshold && std::isfinite (y)) ? y : 0.0f;
        position += step;
    }

    // Release pairs with the worker's acquire, so the window's samples are visible before the flag
    // is.
    windowReady.store (true, std::memory_order_release);
}

bool PitchDetector::analysePendingWindow()
{
    if (! windowReady.load (std::memory_order_acquire))
        return false;

    const float* window = analysisBuffer.getReadPointer (0);
    // Clearing the flag right after the copy lets the audio thread hand over the next window while
    // this one is analysed.
    std::copy_n (window, windowSize, jobWindow.data());
    windowReady.store (false, std::memory_order_release);

    if (! tunerOn.load())
        return true;

    const float pitch = analyser.getPitch (jobWindow.data());

    // Checked again so that a pitch found while the tuner was being turned off is not published.
    if (tunerOn.load())
        frequency.store (pitch);
    return true;
}
