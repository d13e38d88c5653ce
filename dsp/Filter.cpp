/*
 * Computes the coefficients for Filter's three sections and handles delivery of its settings,
 * along with the one-pole record's setup and the DC blocker's pole. Each posted setting lands in a
 * mailbox slot, and deliverPending hands it to applySlot, which stores the value and normally
 * calls recompute. recompute in turn runs updateCoefficients on the stored type, frequency, Q,
 * gain and rate. updateCoefficients bounds those inputs and then fills only the section that
 * belongs to the type's form. prepare delivers pending settings before recomputing at the new
 * rate.
 */
#include "dsp/Filter.h"
#include "dsp/DspMath.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

namespace
{
// Settings outside what a stable second-order section can take are bounded here;
// values inside the bounds are used unchanged.
double boundedFrequency (double f, double rate)
{
    // Written negated so that NaN, which fails every comparison, is raised to 0.01 as well. The
    // top is just under Nyquist, for example 23952 Hz at 48000 Hz.
    if (! (f > 0.01))
        f = 0.01;
    const double top = 0.499 * rate;
    return f > top ? top : f;
}

double boundedQ (double q)
{
    if (! (q > 1.0e-3))
        return 1.0e-3;
    return q > 1.0e3 ? 1.0e3 : q;
}

double boundedGainDb (double db)
{
    // There is no lower bound here; gains at or below -100 dB become a zero factor in
    // juceCoefficients and are then floored there.
    if (std::isnan (db))
        return 0.0;
    return db > 120.0 ? 120.0 : db;
}

// Normalised b0, b1, b2, a1, a2 of JUCE's formula for a type of the JUCE form (every value
// times 1 / a0, as JUCE's coefficient object does); false for the types of the other forms.
bool juceCoefficients (int type, double fs, double f, double Q, double db, double (&n)[5])
{
    // Gain factor of the JUCE peak and high shelf; JUCE's formulas need it above 0.
    double G = db > -100.0 ? std::pow (10.0, 0.05 * db) : 0.0;
    // The floor makes -100 dB or less act as a gain factor of 1e-5 rather than 0.
    G = std::max (G, 1.0e-5);

    using JuceCoefficients = juce::dsp::IIR::ArrayCoefficients<double>;
    std::array<double, 6> raw {};

    switch (static_cast<FilterType> (type))
    {
        case FilterType::lowPass: raw = JuceCoefficients::makeLowPass (fs, f, Q); break;
        case FilterType::highPass: raw = JuceCoefficients::makeHighPass (fs, f, Q); break;
        case FilterType::bandPass: raw = JuceCoefficients::makeBandPass (fs, f, Q); break;
        case FilterType::notch: raw = JuceCoefficients::makeNotch (fs, f, Q); break;
        case FilterType::allPass: raw = JuceCoefficients::makeAllPass (fs, f, Q); break;
        case FilterType::peak: raw = JuceCoefficients::makePeakFilter (fs, f, Q, G); break;
        case FilterType::highShelf: raw = JuceCoefficients::makeHighShelf (fs, f, Q, G); break;
        default: return false;
    }

    // JUCE's ArrayCoefficients hold b0, b1, b2, a0, a1, a2, so raw[3] is a0; a zero a0 yields
    // all-zero coefficients instead of a division by zero.
    const double a0 = raw[3];
    const double a0Inv = a0 != 0.0 ? 1.0 / a0 : 0.0;
    const double normalised[5] = { raw[0] * a0Inv, raw[1] * a0Inv, raw[2] * a0Inv, raw[4] * a0Inv, raw[5] * a0Inv };
    std::copy (std::begin (normalised), std::end (normalised), std::begin (n));
    return true;
}

struct DirectCoefficients
{
    double b0, b1, b2, a1, a2;
};

// Band-pass with constant skirt gain (peak gain Q), from sin and cos of the normalised frequency.
DirectCoefficients bandPassSkirtCoefficients (double s, double c, double Q)
{
    // b0 = sin(w)/2 divided by a0, which equals Q·alpha/a0, and that is why the peak gain follows
    // Q.
    const double alpha = s / (2.0 * Q);
    const double a0 = 1.0 + alpha;
    return { (0.5 * s) / a0, 0.0, -(0.5 * s) / a0, -2.0 * c / a0, (1.0 - alpha) / a0 };
}

DirectCoefficients highShelfDirectCoefficients (double s, double c, double Q, double db)
{
    // A is the square root of the linear shelf gain; for example, 12 dB gives A ≈ 1.995.
    const double A = std::pow (10.0, db / 40.0);
    const double beta = s * std::sqrt (A) / Q;
    const double a0 = (A + 1.0) - (A - 1.0) * c + beta;
    return { A * ((A + 1.0) + (A - 1.0) * c + beta) / a0, -2.0 * A * ((A - 1.0) + (A + 1.0) * c) / a0,
             A * ((A + 1.0) + (A - 1.0) * c - beta) / a0, 2.0 * ((A - 1.0) - (A + 1.0) * c) / a0,
             ((A + 1.0) - (A - 1.0) * c - beta) / a0 };
}

DirectCoefficients lowShelfDirectCoefficients (double s, double c, double Q, double db)
{
    const double A = std::pow (10.0, db / 40.0);
    const double beta = s * std::sqrt (A) / Q;
    const double a0 = (A + 1.0) + (A - 1.0) * c + beta;
    return { A * ((A + 1.0) - (A - 1.0) * c + beta) / a0, 2.0 * A * ((A - 1.0) - (A + 1.0) * c) / a0,
             A * ((A + 1.0) - (A - 1.0) * c - beta) / a0, -2.0 * ((A - 1.0) + (A + 1.0) * c) / a0,
             ((A + 1.0) + (A - 1.0) * c - beta) / a0 };
}

// The direct-form types: band-pass skirt, the high shelf, and the low shelf (both low-shelf types).
DirectCoefficients directCoefficients (int type, double fs, double f, double Q, double db)
{
    // The normalised angular frequency; for example, 1000 Hz at 48000 Hz gives w ≈ 0.1309.
    const double w = f * 6.283185307179586 / fs;
    const double s = std::sin (w), c = std::cos (w);

    switch (static_cast<FilterType> (type))
    {
        case FilterType::bandPassSkirt: return bandPassSkirtCoefficients (s, c, Q);
        case FilterType::highShelfDirect: return highShelfDirectCoefficients (s, c, Q, db);
        // The default case covers both lowShelf (7) and lowShelfDirect (12), which is why those
        // two types share one response.
        default: return lowShelfDirectCoefficients (s, c, Q, db);
    }
}

struct StateVariableCoefficients
{
    double g, k, a1, a2, a3, m0, m1, m2;
};

// The state-variable types: low-pass, high-pass and band-pass mixes of one section.
StateVariableCoefficients stateVariableCoefficients (int type, double fs, double f, double Q)
{
    StateVariableCoefficients v {};
    // Prewarped integrator gain.
    v.g = std::tan (f * 3.1415927410125732 / fs); // single-precision pi widened: kept for bit-exactness
    // Damping is the inverse of Q, so a larger Q gives a narrower resonance.
    v.k = 1.0 / Q;
    v.a1 = 1.0 / (1.0 + v.g * (v.g + v.k));
    v.a2 = v.g * v.a1;
    v.a3 = v.g * v.a2;
    switch (static_cast<FilterType> (type))
    {
        case FilterType::svfLowPass:
            v.m0 = 0.0;
            v.m1 = 0.0;
            v.m2 = 1.0;
            break;
        case FilterType::svfHighPass:
            v.m0 = 1.0;
            // The high-pass output is x - k·bp - lp.
            v.m1 = -v.k;
            v.m2 = -1.0;
            break;
        default:
            // The default mix outputs band-pass only, which covers svfBandPass (11).
            v.m0 = 0.0;
            v.m1 = 1.0;
            v.m2 = 0.0;
            break;
    }
    return v;
}

} // namespace

//==============================================================================
Filter::Filter() : Filter (FilterType::lowPass, 20000.0f, 0.7f, 0.0f)
{
}

Filter::Filter (FilterType newType, float newFrequency, float newQ, float newGainDb)
    : Filter (newType, newFrequency, newQ, newGainDb, true)
{
}

Filter::Filter (FilterType newType, float newFrequency, float newQ, float newGainDb, bool isActive)
    : active (isActive),
      frequency (newFrequency),
      q (newQ),
      type ((int) newType),
      form (formOf ((int) newType)),
      gainDb (newGainDb)
{
    // Preparing at 44100 Hz here gives the section coefficients before the owner's prepare.
    prepare (44100.0f);
}

// Numbers outside 0..13 fall to the JUCE form, for which updateCoefficients computes nothing, so
// processSample keeps running whatever jc already holds.
Filter::Form Filter::formOf (int t) noexcept
{
    switch (t)
    {
        case 2:
        case 7:
        case 12:
        case 13: return directForm;
        case 9:
        case 10:
        case 11: return stateVariableForm;
        default: return juceForm;
    }
}

void Filter::prepare (float rate)
{
    // Pending settings are applied first so that the recompute below uses them at the new rate.
    deliverSettings();
    sampleRate = rate;
    recompute();
    gainRamp.reset (gainRampLength);
}

void Filter::deliverPending()
{
    // Each pending slot is passed to applySlot with its posted value.
    mailbox.deliver ([this] (int slot, float value) { applySlot (slot, value); });
}

void Filter::setParameter (int index, float value)
{
    // Indices 0..3 keep their own slots. Any other index shares slotOtherIndex, whose delivery
    // ignores the value and only recomputes; for example, setParameter (7, x) just refreshes the
    // coefficients.
    mailbox.post (index >= 0 && index <= 3 ? index : (int) slotOtherIndex, value);
}

void Filter::setParameter (const juce::String& name, float value)
{
    // Unknown names go to slotOtherName, which stores nothing but still triggers a recompute and a
    // ramp reset in applySlot.
    if (name == "gain")
        mailbox.post (slotNameGain, value);
    else if (name == "frequency")
        mailbox.post (slotNameFrequency, value);
    else if (name == "q")
        mailbox.post (slotNameQ, value);
    else if (name == "type")
        mailbox.post (slotNameType, value);
    else
        mailbox.post (slotOtherName, value);
}

void Filter::applySetting (Setting setting, float value)
{
    switch (setting)
    {
        case Setting::frequency: frequency = value; break;
        case Setting::q: q = value; break;
        case Setting::type: setType (truncToInt (value)); break;
        case Setting::gain:
            gainDb = value;
            gainRamp.setTarget (value);
            // With smoothing on, no recompute happens here; processSample recomputes from each
            // ramp value while the ramp is moving.
            if (smoothGain)
                return;
            break;
        default: break;
    }
    recompute();
}

void Filter::applySlot (int slot, float value)
{
    switch (slot)
    {
        case slotFrequency:
        case slotQ:
        case slotType:
        // Index slots return straight away, without the gain-ramp reset that the named slots below
        // get.
        case slotGain: applySetting (static_cast<Setting> (slot), value); return;
        case slotOtherIndex: recompute(); return;
        case slotNameGain:
            if (smoothGain)
            {
                gainDb = value;
                gainRamp.setTarget (value);
                return;
            }
            // Without smoothing this path recomputes inside applySetting and then again below.
            applySetting (Setting::gain, value);
            break;
        case slotNameFrequency: frequency = value; break;
        case slotNameQ: q = value; break;
        case slotNameType: setType (truncToInt (value)); break;
        default: break;
    }
    recompute();
    gainRamp.reset (gainRampLength);
}

void Filter::updateCoefficients (int newType, float newFrequency, float rate, float newQ, float newGainDb)
{
    const double fs = usableRate ((double) rate);
    const double f = boundedFrequency ((double) newFrequency, fs);
    const double Q = boundedQ ((double) newQ);
    const double db = boundedGainDb ((double) newGainDb);

    double n[5];
    // If any JUCE coefficient is not finite, the update is dropped and the previous coefficients
    // and state stay in use.
    if (juceCoefficients (newType, fs, f, Q, db, n))
    {
        for (double v : n)
            if (! std::isfinite (v))
                return;
        std::copy (std::begin (n), std::end (n), std::begin (jc));
        // The state is cleared only on the first switch from the initial order 1 (a pass-through
        // with jc = 1, 0, ...). Later updates keep js running.
        if (jOrder != 2)
        {
            jOrder = 2;
            js[0] = js[1] = 0.0;
        }
    }
    else if (formOf (newType) == directForm)
    {
        // Direct-form coefficients are stored without a finiteness check, and the x/y history is
        // kept.
        const auto d = directCoefficients (newType, fs, f, Q, db);
        b0 = d.b0;
        b1 = d.b1;
        b2 = d.b2;
        da1 = d.a1;
        da2 = d.a2;
    }
    else if (formOf (newType) == stateVariableForm)
    {
        const auto v = stateVariableCoefficients (newType, fs, f, Q);
        g = v.g;
        k = v.k;
        sa1 = v.a1;
        sa2 = v.a2;
        sa3 = v.a3;
        m0 = v.m0;
        m1 = v.m1;
        m2 = v.m2;
    }
    // Types above 13 (and below 0) compute nothing.
}

void Filter::reset()
{
    js[0] = js[1] = 0.0;
}

//==============================================================================
void OnePoleCoefficients::setup (float rate, float newCutoff) noexcept
{
    // A rate that is NaN, zero, negative or at least 1e7 falls back to 44100 Hz; a NaN or negative
    // cutoff becomes 0.
    if (! (rate > 0.0f && rate < 1.0e7f))
        rate = 44100.0f;
    if (! (newCutoff > 0.0f))
        newCutoff = 0.0f;

    cutoff = std::min (newCutoff, 20000.0f);
    w = cutoff * 6.2831854820251465f;
    // For example, at 44100 Hz and 81 Hz: w = 508.94, c = 1/(132300 + 508.94) ≈ 7.53e-6, b ≈
    // 0.99234 and a ≈ 0.003832, which are the record's default values. A 0 Hz cutoff gives a = 0
    // and b = 1.
    c = 1.0f / (3.0f * rate + w);
    b = (3.0f * rate - w) * c;
    a = c * w;
    sampleRate = rate;
}

void OnePoleCoefficients::reset() noexcept
{
    // Because the coefficients are zeroed too, processLowPass returns 0 until setup runs again.
    w = c = b = a = 0.0f;
    output = state = spare = 0.0f;
    sampleRate = 44100.0f;
}

//==============================================================================
void DCBlocker::prepare (float rate)
{
    // Every prepare clears the history, which is why setTime also resets the state.
    x1 = y1 = 0.0;
    const double fs = usableRate ((double) rate);
    // At 44100 Hz with the default time of 3: t = 44.1 · 3 · 4.535147 ≈ 600, so R = 599/600 ≈
    // 0.99833.
    double t = (fs / 1000.0) * (time * 4.535147190093994); // digit-for-digit constant: kept for bit-exactness
    if (! (t >= 1.0))
        t = 1.0; // a time factor that gives no usable pole: plain differencing
    // A clamped t of 1 gives R = 0, so the output is just x - x1.
    R = (t - 1.0) / t;
    sampleRate = fs;
}

} // namespace KorvaneDSP
} // namespace ModellingDSP
