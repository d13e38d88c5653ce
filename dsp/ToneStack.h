/*
 * Declares the tone stack's 19 settings, the 20-slot mailbox they share and the fields that
 * applyParameter writes. Five state-variable filters form the network and two one-poles the tilt.
 * Their constructor tuning matches the field defaults, so the first prepareAt keeps that tuning
 * until a setting changes it.
 */
#pragma once
// Bass/mid/treble network of the amplifier channels.
#include "dsp/Filter.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

class ToneStack final : public MailboxBlock<ToneStack, 20>
{
public:
    // Settings. Bass and mid are limited (0.06 and 0.14 to 1) unless set by
    // their unlimited twins, which share their slot.
    enum class Setting {
        lowMidWeight = 0,
        trebleWeight = 1,
        midWeight = 2,
        frequencyA = 3,
        frequencyB = 4,
        frequencyCD = 5,
        frequencyE = 6,
        qACDE = 7,
        qB = 8,
        bass = 9,
        mid = 10,
        treble = 11,
        bassUnlimited = 12,
        midUnlimited = 13,
        dryAmount = 14,
        trebleReference = 15,
        tiltMode = 16,
        threeBand = 17,
        noInteraction = 18
    };

    ToneStack();

    void prepare (float rate) override;
    float processSample (float x) override;
    // Overridden to limit bass and mid, and to fold their unlimited twins into the same slots.
    void setParameter (int index, float value) override;
    using MailboxBlock<ToneStack, 20>::setParameter;

    // These read delivered values: a posted value shows only after deliverSettings, prepare or a
    // processed sample.
    float getBass() const noexcept { return bass; }
    float getMid() const noexcept { return mid; }
    float getTilt() const noexcept { return tilt; }

protected:
    void applyParameter (int index, float value) override;

private:
    // Slot 19 takes every index outside 0 to 18.
    static constexpr int bassSlot = (int) Setting::bass, midSlot = (int) Setting::mid, otherSlot = 19;
    void prepareAt (float rate);

    float sampleRate = 44100.0f;
    float lowMidWeight = 0.3f, trebleWeight = 0.7f, midWeight = 0.4f;
    float frequencyA = 1549.0f, frequencyB = 8.0f, frequencyCD = 289.373f, frequencyE = 219.222f;
    float qACDE = 0.5f, qB = 0.5f;
    float bass = 0.5f, mid = 0.5f, treble = 0.5f;
    float dryAmount = 0.0f, trebleReference = 0.5f;
    // Only 1 selects the tilt path, and threeBand takes precedence over it.
    int tiltMode = 0;
    bool threeBand = false, noInteraction = false;
    // Derived from mid in prepareAt and held in -1 to 1.
    float tilt = 0.0f;

    Filter A { FilterType::svfHighPass, 1549.0f, 0.5f, 0.0f };
    Filter B { FilterType::svfHighPass, 8.0f, 0.5f, 0.0f };
    Filter C { FilterType::svfHighPass, 289.373f, 0.5f, 0.0f };
    Filter D { FilterType::svfHighPass, 289.373f, 0.5f, 0.0f };
    Filter E { FilterType::svfLowPass, 219.222f, 0.5f, 0.0f };
    OnePoleHP tiltHighPass { 20.0f };
    OnePoleLP tiltLowPass { 20.0f };
    // Skews written out digit for digit: kept for bit-exactness.
    juce::NormalisableRange<float> lowPassRange { 234.0f, 22000.0f, 0.0f, 0.1696615070104599f };
    juce::NormalisableRange<float> highPassRange { 22.0f, 1064.0f, 0.0f, 0.3922482132911682f };
};

} // namespace KorvaneDSP
} // namespace ModellingDSP
