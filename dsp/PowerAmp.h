#pragma once
// The power sections: the push-pull power amp of the amplifier channels and the
// compact single power stage.
#include "dsp/Filter.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

class PowerAmp final : public SingleSampleProcess
{
public:
    static constexpr int numIndexes = 37;

    // setParameter indexes (15 is unused).
    enum Index {
        modelIndex = 0,
        inputGainIndex = 1,
        outputGainIndex = 2,
        rectifiedFeedIndex = 3,
        linearFeedIndex = 4,
        rationalDryIndex = 5,
        presenceDepthModeIndex = 6,
        presenceQIndex = 7,
        presenceFrequencyIndex = 8,
        presenceIndex = 9,
        depthQIndex = 10,
        depthFrequencyIndex = 11,
        depthIndex = 12,
        masterIndex = 13,
        shelfModeIndex = 14,
        shelfDepthIndex = 16,
        shelfFrequencyIndex = 17,
        shelfRatioIndex = 18,
        shelfQIndex = 19,
        rationalScaleIndex = 20,
        rationalNegativeIndex = 21,
        rationalPositiveIndex = 22,
        secondScaleIndex = 23,
        secondNegativeIndex = 24,
        secondPositiveIndex = 25,
        bandOnIndex = 26,
        bandAmountIndex = 27,
        bandCutoffIndex = 28,
        bandKindIndex = 29,
        rectifiedFrequencyIndex = 30,
        rectifiedAmountIndex = 31,
        rectifiedQIndex = 32,
        rectifiedModeIndex = 33,
        arctanDryIndex = 34,
        blockerTimeIndex = 35,
        bypassIndex = 36
    };

    PowerAmp() = default;

    void prepare (float rate) override;
    float processSample (float x) override;
    void setParameter (int index, float value) override;
    void setParameter (const juce::String& name, float value) override;

    void deliverSettings();

    // What the block was last told by index (0 and false for an index never set).
    float getPostedParameter (int index) const noexcept
    {
        return index < numIndexes ? mailbox.lastPosted (index) : 0.0f;
    }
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

    Filter halfA { FilterType::svfLowPass, 60.0f, 0.7f, 0.0f };
    Filter halfB { FilterType::svfLowPass, 60.0f, 0.7f, 0.0f };
    Filter presenceFilter { FilterType::bandPass, 1000.0f, 0.55f, 0.0f };
    Filter depthFilter { FilterType::bandPass, 1000.0f, 0.55f, 0.0f };
    Filter shelfBefore { FilterType::lowShelf, 100.0f, 0.38259363f, 0.0f };
    Filter shelfAfter { FilterType::lowShelf, 100.0f, 0.38259363f, 0.0f };
    DCBlocker blockerA { 3.0 }, blockerB { 3.0 };
    OnePoleCoefficients band;
    Filter rectifiedFilter { FilterType::svfLowPass, 100.0f, 0.5f, 0.0f };
};

//==============================================================================
class PowerAmpSingle : public MailboxBlock<13>
{
public:
    enum Index {
        rangeIndex = 0,
        positiveDriveIndex = 1,
        kneePositionIndex = 2,
        mainCutoffIndex = 3,
        splitIndex = 4,
        highCutoffIndex = 5,
        lowCutoffIndex = 6,
        highRangeIndex = 7,
        lowRangeIndex = 8,
        driveKnobIndex = 9,
        positiveScaleIndex = 10,
        lowBandIndex = 11,
        highBandIndex = 12
    };

    PowerAmpSingle();

    void prepare (float rate) override;
    float processSample (float x) override;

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

    OnePoleCoefficients mainRecord, highRecord, lowRecord;
    DCBlocker blocker { 3.0 };
};

} // namespace KorvaneDSP
} // namespace ModellingDSP
