/*
 * Declares two per-sample power-stage blocks. PowerAmp keeps 37 indexed settings plus three
 * name-only slots in one mailbox, reports the last posted value of each index, and holds the
 * filters its stages use: a pair of 60 Hz state-variable low-passes, presence and depth
 * band-passes, low shelves before and after, two DC blockers, one-pole band coefficients and a
 * rectified-path low-pass. PowerAmpSingle takes its 13 settings through MailboxBlock's
 * applyParameter, keeps main, high and low one-pole coefficient records plus a DC blocker, and
 * exposes the gains it derives.
 */
#pragma once
// The power sections: the push-pull power amp of the amplifier channels and the
// compact single power stage.
#include "dsp/Filter.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

class PowerAmp final : public SettingsBlock<PowerAmp>
{
public:
    // Must stay one past the highest Setting value, bypass = 36, because the mailbox size and the
    // bounds checks in the two inspection methods both derive from it.
    static constexpr int numIndexes = 37;

    // Settings (15 is unused).
    enum class Setting {
        model = 0,
        inputGain = 1,
        outputGain = 2,
        rectifiedFeed = 3,
        linearFeed = 4,
        rationalDry = 5,
        presenceDepthMode = 6,
        presenceQ = 7,
        presenceFrequency = 8,
        presence = 9,
        depthQ = 10,
        depthFrequency = 11,
        depth = 12,
        master = 13,
        shelfMode = 14,
        shelfDepth = 16,
        shelfFrequency = 17,
        shelfRatio = 18,
        shelfQ = 19,
        rationalScale = 20,
        rationalNegative = 21,
        rationalPositive = 22,
        secondScale = 23,
        secondNegative = 24,
        secondPositive = 25,
        bandOn = 26,
        bandAmount = 27,
        bandCutoff = 28,
        bandKind = 29,
        rectifiedFrequency = 30,
        rectifiedAmount = 31,
        rectifiedQ = 32,
        rectifiedMode = 33,
        arctanDry = 34,
        blockerTime = 35,
        bypass = 36
    };

    PowerAmp() = default;

    void prepare (float rate) override;
    float processSample (float x) override;
    void setParameter (int index, float value) override;
    void setParameter (const juce::String& name, float value) override;
    using SettingsBlock<PowerAmp>::setParameter;

    void deliverSettings();

    // What the block was last told by index (0 and false for an index never set).
    float getPostedParameter (int index) const noexcept
    {
        // Any index from numIndexes up, including the three name-only slots at 37..39, reads as 0
        // here even though the mailbox holds them.
        return index < numIndexes ? mailbox.lastPosted (index) : 0.0f;
    }
    // The same bound as getPostedParameter, so a name-only slot never reports as posted through
    // this method.
    bool wasParameterPosted (int index) const noexcept { return index < numIndexes && mailbox.wasPosted (index); }

private:
    void applyIndex (int index, float value);
    void applyName (int nameIndex, float value);
    float rationalStage (float s) const;

    // Indexes 0..36, then the three names that only store.
    SettingsMailbox<numIndexes + 3> mailbox;

    float sampleRate = 44100.0f;
    int model = 0;
    float inGain = 1.0f, outGain = 1.0f, rectifiedFeed = 0.0f, linearFeed = 0.0f, rationalDry = 0.0f;
    int presenceDepthMode = 0;
    float presence = 0.0f, depth = 0.0f;
    float master = 0.5f;
    int shelfMode = 0;
    float shelfDepth = 40.0f, shelfRatio = 0.3f;
    float k1 = 1.7f, kn = 23.6f, kp = 0.5f, k2 = 4.0f, kn2 = 1.01f, kp2 = 1.01f;
    bool bandOn = false;
    float bandAmount = 1.0f;
    int bandKind = 0;
    float rectifiedAmount = 1.0f;
    int rectifiedMode = 0;
    float atanDry = 0.0f;
    bool bypass = false;

    // halfA and halfB are built identically, so both start from the same 60 Hz, Q 0.7 low-pass.
    Filter halfA { FilterType::svfLowPass, 60.0f, 0.7f, 0.0f };
    Filter halfB { FilterType::svfLowPass, 60.0f, 0.7f, 0.0f };
    Filter presenceFilter { FilterType::bandPass, 1000.0f, 0.55f, 0.0f };
    Filter depthFilter { FilterType::bandPass, 1000.0f, 0.55f, 0.0f };
    // The shelf before and the shelf after share one construction, so they start with matching
    // corner and Q.
    Filter shelfBefore { FilterType::lowShelf, 100.0f, 0.38259363f, 0.0f };
    Filter shelfAfter { FilterType::lowShelf, 100.0f, 0.38259363f, 0.0f };
    DCBlocker blockerA { 3.0 }, blockerB { 3.0 };
    OnePoleCoefficients band;
    Filter rectifiedFilter { FilterType::svfLowPass, 100.0f, 0.5f, 0.0f };
};

//==============================================================================
class PowerAmpSingle : public MailboxBlock<PowerAmpSingle, 13>
{
public:
    // Thirteen values, 0..12, matching the slot count given to MailboxBlock; a new setting needs
    // both changed together.
    enum class Setting {
        range = 0,
        positiveDrive = 1,
        kneePosition = 2,
        mainCutoff = 3,
        split = 4,
        highCutoff = 5,
        lowCutoff = 6,
        highRange = 7,
        lowRange = 8,
        driveKnob = 9,
        positiveScale = 10,
        lowBand = 11,
        highBand = 12
    };

    PowerAmpSingle();

    void prepare (float rate) override;
    float processSample (float x) override;

    // The four getters return the gains as last derived from the settings; they start at 1 until a
    // setting changes them.
    float getMainGain() const noexcept { return mainGain; }
    float getCompensationGain() const noexcept { return compensationGain; }
    float getLowBandGain() const noexcept { return lowBandGain; }
    float getHighBandGain() const noexcept { return highBandGain; }

protected:
    void applyParameter (int index, float value) override;

private:
    void setDriveKnob (float v);
    void setupBands();

    float sampleRate = 44100.0f;
    float range = 1.0f, positiveDrive = 0.1f, kneePosition = 0.5f, mainCutoff = 22.0f;
    bool split = true;
    float highCutoff = 12000.0f, lowCutoff = 200.0f, highRange = 6.0f, lowRange = 6.0f;
    float knob = 0.5f, positiveScale = 1.0f;
    float mainGain = 1.0f, compensationGain = 1.0f, lowBandGain = 1.0f, highBandGain = 1.0f;

    // One coefficient record per band: the main path and the split high and low bands.
    OnePoleCoefficients mainRecord, highRecord, lowRecord;
    DCBlocker blocker { 3.0 };
};

} // namespace KorvaneDSP
} // namespace ModellingDSP
