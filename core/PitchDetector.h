#pragma once
#include <juce_dsp/juce_dsp.h>
#include <atomic>
#include <vector>

// McLeod pitch method on one window: normalised square difference function,
// key-maximum picking and parabolic interpolation.
class McLeodAnalyser
{
public:
    McLeodAnalyser (int bufferSize, float analysisRate);

    // Fundamental frequency of the window (bufferSize samples) in Hz, or -1 when none is found.
    float getPitch (const float* window);

    const float cutoff = 0.97f;
    const float smallCutoff = 0.1f;
    const float lowerPitchCutoff = 20.0f;
    const int bufferSize;
    const float analysisRate;

private:
    void computeNsdf (const float* x);
    void pickPeaks();
    void parabolicInterpolation (int t);

    float turningPointX = 0.0f;
    float turningPointY = 0.0f;
    juce::Array<float> nsdf;
    juce::Array<int> maxPositions;
    juce::Array<float> periodEstimates;
    juce::Array<float> ampEstimates;
    std::vector<double> energyPrefix; // energyPrefix[k] = sum of x[j]^2 for j < k
};

// The tuner's analyser. The audio thread collects the input while the tuner is on and,
// every (rate / 44100) x 4096 samples, resamples the collection to 4096 samples at
// 44100 Hz into a hand-over window. A worker thread copies that window and analyses
// the copy; the result is published in `frequency` (-1 when no pitch was found).
// The audio thread only copies into pre-allocated buffers and flips an atomic flag.
class PitchDetector
{
public:
    static constexpr int windowSize = 4096;
    static constexpr float analysisRate = 44100.0f;

    // Who analyses the handed-over windows: the detector's own worker thread, or the caller
    // through analysePendingWindow (tests that need each step in a known order).
    enum class Analysis { onWorker, byCaller };

    explicit PitchDetector (Analysis analysis = Analysis::onWorker);
    ~PitchDetector();

    // Message thread, audio stopped.
    void prepare (float newSampleRate);

    // Audio thread: no locks, no allocation.
    void ReadPitch (juce::dsp::ProcessContextReplacing<float> context);

    // Number of samples collected per analysis window at the prepared rate.
    int getCollectLength() const noexcept { return collectBuffer.getNumSamples(); }

    // Analyses the window handed over, if any (worker side). Returns whether one was taken.
    bool analysePendingWindow();

    std::atomic<bool> tunerOn { false };
    std::atomic<float> frequency { 0.0f };

private:
    class Worker;

    void handOverWindow() noexcept;

    float sampleRate = 44100.0f;
    juce::AudioBuffer<float> collectBuffer;
    int writeIndex = 0;

    // Hand-over window: written by the audio thread only while windowReady is false,
    // read by the worker only while it is true.
    juce::AudioBuffer<float> analysisBuffer;
    std::atomic<bool> windowReady { false };

    // Worker side only.
    std::vector<float> jobWindow;
    McLeodAnalyser analyser { windowSize, analysisRate };

    std::unique_ptr<Worker> worker;
};
