#pragma once
// Second-order filter with fourteen response types, the one-pole record and blocks
// built on it, and the DC blocker.
#include "dsp/SingleSampleProcess.h"
#include "dsp/DspMath.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

//==============================================================================
// Response types of Filter. The values are the stored type numbers (documents and
// presets hold them): keep them as they are.
enum class FilterType : int {
    lowPass = 0,         // JUCE
    highPass = 1,        // JUCE
    bandPassSkirt = 2,   // constant skirt gain (peak gain Q), direct form
    bandPass = 3,        // 0 dB peak, JUCE
    notch = 4,           // JUCE
    allPass = 5,         // JUCE
    peak = 6,            // JUCE
    lowShelf = 7,        // direct form
    highShelf = 8,       // JUCE
    svfLowPass = 9,      // state-variable
    svfHighPass = 10,    // state-variable
    svfBandPass = 11,    // state-variable
    lowShelfDirect = 12, // direct form, computed as lowShelf
    highShelfDirect = 13 // direct form
};

constexpr int numFilterTypes = 14;

// A type number read from a document or a setting, or the fallback when it names no type.
constexpr FilterType filterTypeFromInt (int number, FilterType fallback) noexcept
{
    return number >= 0 && number < numFilterTypes ? static_cast<FilterType> (number) : fallback;
}

// A type as the value of Filter::Setting::type.
constexpr float filterTypeSetting (FilterType t) noexcept
{
    return (float) static_cast<int> (t);
}

// The types as filter-chain tables hold them (groups of type, frequency, Q, gain, on).
constexpr float lowPassType = filterTypeSetting (FilterType::lowPass);
constexpr float highPassType = filterTypeSetting (FilterType::highPass);
constexpr float bandPassSkirtType = filterTypeSetting (FilterType::bandPassSkirt);
constexpr float bandPassType = filterTypeSetting (FilterType::bandPass);
constexpr float notchType = filterTypeSetting (FilterType::notch);
constexpr float allPassType = filterTypeSetting (FilterType::allPass);
constexpr float peakType = filterTypeSetting (FilterType::peak);
constexpr float lowShelfType = filterTypeSetting (FilterType::lowShelf);
constexpr float highShelfType = filterTypeSetting (FilterType::highShelf);
constexpr float svfLowPassType = filterTypeSetting (FilterType::svfLowPass);
constexpr float svfHighPassType = filterTypeSetting (FilterType::svfHighPass);
constexpr float svfBandPassType = filterTypeSetting (FilterType::svfBandPass);
constexpr float lowShelfDirectType = filterTypeSetting (FilterType::lowShelfDirect);
constexpr float highShelfDirectType = filterTypeSetting (FilterType::highShelfDirect);

//==============================================================================
// Second-order filter. Types 0, 1, 3, 4, 5, 6, 8 use JUCE's coefficient formulas run
// as JUCE's transposed direct form II; 2, 7, 12, 13 an own direct-form biquad; 9, 10, 11
// an own state-variable filter.
//
// setParameter (both forms) may be called from any thread: values are posted and take
// effect at the next processed sample, where the coefficients are recomputed on the
// processing thread into plain arrays (no allocation, no shared coefficient objects).
// The other operations belong to the block's owner (preparation or processing thread).
class Filter : public SettingsBlock<Filter>
{
public:
    static constexpr int gainRampLength = 8820;

    // Settings (the type's value is filterTypeSetting of a FilterType).
    enum class Setting { frequency = 0, q = 1, type = 2, gain = 3 };

    Filter(); // low-pass, 20000 Hz, Q 0.7, 0 dB
    Filter (FilterType type, float frequency, float q, float gainDb);
    Filter (FilterType type, float frequency, float q, float gainDb, bool active);

    void prepare (float sampleRate) override;
    float processSample (float sample) override;
    void setParameter (const juce::String& name, float value) override;
    void setParameter (int index, float value) override;
    using SettingsBlock<Filter>::setParameter;

    float processIfActive (float sample)
    {
        return active.load (std::memory_order_relaxed) ? processSample (sample) : sample;
    }

    // Computes the coefficients of the given type into that type's section; the stored
    // settings stay as they are.
    void updateCoefficients (int type, float frequency, float sampleRate, float q, float gainDb);
    void updateCoefficients (FilterType t, float frequency, float sampleRate, float q, float gainDb)
    {
        updateCoefficients (static_cast<int> (t), frequency, sampleRate, q, gainDb);
    }

    // Clears the JUCE-form state (the other two forms keep theirs).
    void reset();

    // Owner-side writes of the stored settings without recomputing (followed by prepare).
    void setFrequencyAndQ (float newFrequency, float newQ) noexcept
    {
        frequency = newFrequency;
        q = newQ;
    }
    void setTypeField (int newType) noexcept { setType (newType); }

    // With smoothGain on the coefficients follow the gain ramp sample by sample.
    void setSmoothGain (bool shouldSmooth) noexcept { smoothGain = shouldSmooth; }
    bool isSmoothingGain() const noexcept { return smoothGain; }

    std::atomic<bool> active { true };

    // Stored settings (read on the owner's thread, after pending settings were delivered).
    int getType() const noexcept { return type; }
    float getFrequency() const noexcept { return frequency; }
    float getQ() const noexcept { return q; }
    float getGainDb() const noexcept { return gainDb; }
    float getSampleRate() const noexcept { return sampleRate; }
    const LinearRamp& getGainRamp() const noexcept { return gainRamp; }

    // Applies pending settings now.
    void deliverSettings()
    {
        if (mailbox.hasPending())
            deliverPending();
    }

private:
    enum Slot {
        slotFrequency,
        slotQ,
        slotType,
        slotGain,
        slotOtherIndex,
        slotNameGain,
        slotNameFrequency,
        slotNameQ,
        slotNameType,
        slotOtherName,
        numSlots
    };

    enum Form { juceForm, directForm, stateVariableForm };

    void deliverPending();
    void setType (int newType) noexcept
    {
        type = newType;
        form = formOf (newType);
    }
    void applySetting (Setting setting, float value);
    void applySlot (int slot, float value);
    void recompute() { updateCoefficients (type, frequency, sampleRate, q, gainDb); }
    static Form formOf (int type) noexcept;

    SettingsMailbox<numSlots> mailbox;
    bool smoothGain = false;
    LinearRamp gainRamp;

    float frequency = 20000.0f, q = 0.7f;
    int type = 0;
    Form form = juceForm; // follows type
    float gainDb = 0.0f;
    float sampleRate = 44100.0f;

    // JUCE form: normalised b0, b1, b2, a1, a2 (order 2) or b0, b1, a1 (order 1).
    double jc[5] = { 1.0, 0.0, 0.0, 0.0, 0.0 };
    int jOrder = 1;
    double js[2] = { 0.0, 0.0 };

    // State-variable form.
    double g = 0.0, k = 0.0, sa1 = 0.0, sa2 = 0.0, sa3 = 0.0, m0 = 0.0, m1 = 0.0, m2 = 0.0;
    double ic1eq = 0.0, ic2eq = 0.0;

    // Direct form.
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, da1 = 0.0, da2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

// Inline so that the blocks built on filters run them without a call per sample.
inline float Filter::processSample (float sample)
{
    deliverSettings();

    if (gainRamp.isSmoothing())
    {
        const float v = gainRamp.getNext();
        if (smoothGain)
        {
            gainDb = v;
            recompute();
        }
    }

    const double x = (double) sample;
    double y;

    switch (form)
    {
        case directForm:
            y = b0 * x + b1 * x1 + b2 * x2 - da1 * y1 - da2 * y2;
            y = settleState (y, 1.0e-25);
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            break;

        case stateVariableForm:
        {
            const double t = x - ic2eq;
            const double bp = sa1 * ic1eq + sa2 * t;
            const double lp = ic2eq + sa2 * ic1eq + sa3 * t;
            ic1eq = 2.0 * bp - ic1eq;
            ic2eq = 2.0 * lp - ic2eq;
            ic1eq = settleState (ic1eq, 1.0e-25);
            ic2eq = settleState (ic2eq, 1.0e-25);
            y = m0 * x + m1 * bp + m2 * lp;
            break;
        }

        default:
            if (jOrder == 2)
            {
                y = (jc[0] * x) + js[0];
                js[0] = (jc[1] * x) - (jc[3] * y) + js[1];
                js[1] = (jc[2] * x) - (jc[4] * y);
                js[0] = settleState (js[0], (double) 1.0e-8f);
                js[1] = settleState (js[1], (double) 1.0e-8f);
            }
            else
            {
                y = (jc[0] * x) + js[0];
                js[0] = (jc[1] * x) - (jc[2] * y);
                js[0] = settleState (js[0], (double) 1.0e-8f);
            }
            break;
    }

    return (float) y;
}

//==============================================================================
// One-pole coefficient record, embedded by many blocks. Used by its owner only.
struct OnePoleCoefficients
{
    // The values setup (44100, 81) gives, written out digit for digit to stay bit-exact.
    float cutoff = 81.0f;
    float w = 508.9380187988281f;
    float c = 7.529613867518492e-06f;
    float b = 0.9923357963562012f;
    float a = 0.003832106711342931f;
    float sampleRate = 44100.0f;
    float output = 0.0f;
    float state = 0.0f;
    float spare = 0.0f;

    void setup (float rate, float newCutoff) noexcept;
    void setSampleRate (float rate) noexcept { setup (rate, cutoff); }
    void reset() noexcept;

    float processLowPass (float x) noexcept
    {
        const float y = settleState (b * state + a * (x + x), 1.0e-25f);
        state = output = y;
        return y;
    }

    float processHighPass (float x) noexcept { return x - processLowPass (x); }
};

//==============================================================================
// One-pole low-pass / high-pass blocks. Index 0 sets the cutoff; any index re-prepares.
template <bool HighPass>
class OnePoleBlock : public MailboxBlock<OnePoleBlock<HighPass>, 2>
{
public:
    enum class Setting { cutoff = 0 };

    explicit OnePoleBlock (float cutoff = 20.0f) : frequency (cutoff) {}

    void prepare (float rate) override
    {
        this->deliverSettings();
        prepareAt (rate);
    }

    float processSample (float x) override
    {
        this->deliverSettings();
        return HighPass ? record.processHighPass (x) : record.processLowPass (x);
    }

    void setParameter (int index, float value) override { this->mailbox.post (index == 0 ? 0 : 1, value); }
    using MailboxBlock<OnePoleBlock<HighPass>, 2>::setParameter;

    // Owner-side: new cutoff, applied at once.
    void setFrequency (float hz) noexcept
    {
        frequency = hz;
        prepareAt (sampleRate);
    }

    float getFrequency() const noexcept { return frequency; }
    float getSampleRate() const noexcept { return sampleRate; }

    OnePoleCoefficients record;

protected:
    void applyParameter (int index, float value) override
    {
        if (static_cast<Setting> (index) == Setting::cutoff)
            frequency = value;
        prepareAt (sampleRate);
    }

private:
    void prepareAt (float rate) noexcept
    {
        sampleRate = rate;
        record.setup (rate, frequency);
    }

    float frequency;
    float sampleRate = 44100.0f;
};

class OnePoleLP : public OnePoleBlock<false>
{
public:
    using OnePoleBlock<false>::OnePoleBlock;
};

class OnePoleHP : public OnePoleBlock<true>
{
public:
    using OnePoleBlock<true>::OnePoleBlock;
};

//==============================================================================
// First-order DC blocker with pole R from the time factor and the rate.
class DCBlocker : public SingleSampleProcess
{
public:
    explicit DCBlocker (double timeFactor = 3.0) : time (timeFactor) {}

    void prepare (float rate) override;
    float processSample (float x) override
    {
        const double xd = std::isfinite (x) ? (double) x : 0.0;
        const double y = settleState ((xd - x1) + R * y1, 1.0e-25);
        x1 = xd;
        y1 = y;
        return (float) y;
    }
    void setParameter (int, float) override {}
    using SingleSampleProcess::setParameter;

    // New time factor; re-prepares (clearing the state).
    void setTime (double value)
    {
        time = value;
        prepare ((float) sampleRate);
    }

    double getPole() const noexcept { return R; }
    double getTime() const noexcept { return time; }

private:
    double sampleRate = 44100.0;
    double time = 3.0;
    double R = 0.9950000047683716; // 0.995f widened, as computed in single precision: kept for bit-exactness
    double x1 = 0.0, y1 = 0.0;
};

} // namespace KorvaneDSP
} // namespace ModellingDSP
