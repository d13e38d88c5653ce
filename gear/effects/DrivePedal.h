#pragma once
// The drive pedal family and the Gaddle fuzz: one signal path run from each model's voicing
// data. Fixed input gain, filters before the clipper, the oversampled clipping pair, filters
// after it, the tone section, a fixed trim, the level gain (and the Gaddle's tone-compensating
// gain) and a fixed output scale. The Plaskett, a one-knob pedal, runs its level gain ahead of
// the clipper and a boost after it instead of the post filters and the tone section.
#include "gear/effects/ClipperPedal.h"

struct DriveVoicing
{
    enum class Drive { linear, yallower, scaledRange, range, fixed, gaddle };
    enum class Tone { plain, stretchedBoost, compensated, none };

    const char* modelId;
    float inputGain, trim, outputScale;
    std::vector<ClipperPedal::ClipperSetting> clipperSettings;
    FilterTable pre, post, toneBoost, toneCut;
    Drive drive;
    Tone tone;
    // The drive (or, on the Plaskett, level) range: start, end, interval, centre.
    float rangeStart = 0.0f, rangeEnd = 1.0f, rangeInterval = 0.0f, rangeCentre = 0.5f;
    bool levelIntoClipper = false; // the Plaskett's path
    bool zSwitch = false;          // "z" scales the pre filters' gains

    static const DriveVoicing* find (const juce::String& modelId) noexcept;
};

class DrivePedal : public ClipperPedal
{
public:
    DrivePedal (const EffectModel& model, const DriveVoicing& voicing);
    ~DrivePedal() override;

    // The clipper drive (setting 0) that a "drive" value gives.
    float driveFor (float value) const noexcept;

    const ModellingDSP::KorvaneDSP::ToneSection& getToneSection() const noexcept { return toneSection; }
    const ModellingDSP::KorvaneDSP::FilterChain& getPreFilters() const noexcept { return preFilters; }
    float getBoostDecibels() const noexcept { return boostDecibels.load (std::memory_order_relaxed); }
    float getToneGainTarget() const noexcept { return toneGain.getTarget(); }

protected:
    void handleParameter (const juce::String& parameterId, float value) override;
    void processEffect (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepareEffect (const juce::dsp::ProcessSpec& spec) override;

private:
    const DriveVoicing& voicing;
    juce::NormalisableRange<float> range;
    std::atomic<float> boostDecibels { 0.0f };
    ModellingDSP::KorvaneDSP::ToneSection toneSection;
    ModellingDSP::KorvaneDSP::FilterChain preFilters, postFilters;
    SmoothedGain toneGain { 1.0f };
};
