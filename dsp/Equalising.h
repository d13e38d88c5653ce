/*
 * Declares the equaliser blocks as MailboxBlocks whose settings are applied as indices through
 * applyParameter. ProportionalQ holds a Filter that it sets to the peak type, and LowHigh holds
 * two one-pole records at its two crossover frequencies.
 */
#pragma once
// Graphic-equaliser band with gain-proportional Q, and a two-knob low/high balance.
#include "dsp/Filter.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

class ProportionalQ : public MailboxBlock<ProportionalQ, 3>
{
public:
    enum class Setting { frequency = 0, gain = 1, fixedQ = 2 };

    // The constructor switches the member filter from its low-pass initialiser to a 0 dB peak.
    ProportionalQ();

    void prepare (float rate) override;
    float processSample (float x) override;

    static float qForGain (float gainDb, bool fixedQ) noexcept;
    const Filter& getFilter() const noexcept { return filter; }

protected:
    void applyParameter (int index, float value) override;

private:
    void applyGain();

    float gainDb = 0.0f;
    // Because this defaults to true, Q stays at 0.7 until setting 2 arrives with any value other
    // than 1.
    bool fixedQ = true;
    Filter filter { FilterType::lowPass, 20000.0f, 0.7f, 0.0f };
};

class LowHigh : public MailboxBlock<LowHigh, 4>
{
public:
    // The two gains are knob positions (0 to 1).
    enum class Setting { lowGain = 0, highGain = 1, mainFrequency = 2, secondFrequency = 3 };

    // This prepares both records at 44100 Hz, so processing is usable before the owner calls
    // prepare.
    LowHigh() { prepare (44100.0f); }

    void prepare (float rate) override;
    float processSample (float x) override;

    // The lower half of the knob maps linearly to 0..1, and the upper half maps from 1 to 8. For
    // example, 0.25 → 0.5, 0.5 → 1, 0.75 → 4.5 and 1 → 8.
    static float knobGain (float v) noexcept { return 2.0f * v <= 1.0f ? 2.0f * v : (2.0f * v - 1.0f) * 7.0f + 1.0f; }

protected:
    void applyParameter (int index, float value) override;

private:
    void prepareAt (float rate);

    float lowGain = 1.0f, highGain = 1.0f;
    float mainFrequency = 600.0f, secondFrequency = 600.0f;
    OnePoleCoefficients mainRecord, secondRecord;
    float sampleRate = 44100.0f;
};

} // namespace KorvaneDSP
} // namespace ModellingDSP
