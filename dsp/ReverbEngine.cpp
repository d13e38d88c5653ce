/*
 * Runs the plate reverb one sample at a time. Most settings are posted to a 16-slot mailbox and
 * applied by apply() at the start of process() or prepare(); tone, high-pass and low-pass go
 * straight to the output filters. Every delay length is a rate times a seconds factor, scaled by
 * the size setting for the tank and by the early scale for the early lines; update() re-derives
 * them all and empties the network. Size changes ramp per sample through resizeTank, which
 * re-derives tank lengths and restarts positions without clearing memory.
 */
#include "dsp/ReverbEngine.h"
#include "dsp/DspMath.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

namespace
{
// trunc(product) of single-precision factors multiplied in double precision.
int samplesOf (double product) noexcept
{
    // Zero, negative and NaN products all give 0; products at or over 96000 clamp to the store
    // size.
    if (! (product > 0.0))
        return 0;
    return product >= (double) ReverbEngine::lineCapacity ? ReverbEngine::lineCapacity : (int) product;
}

double f64 (float x) noexcept
{
    return (double) x;
}
} // namespace

//==============================================================================
void ReverbEngine::Line::setLength (double samples) noexcept
{
    length = samplesOf (samples);
    // A shorter length keeps the larger mark, since samples past the new length were written and a
    // later clear still has to zero them.
    dirtyLength = std::max ({ dirtyLength, length, 1 }); // a zero length still writes sample 0
}

void ReverbEngine::Line::setTaps (std::initializer_list<double> startPositions) noexcept
{
    numTaps = 0;
    // Tap starts are held inside the line; for a zero length every tap sits at 0.
    const int last = std::max (0, length - 1);
    for (double p : startPositions)
    {
        // Positions beyond the sixth are dropped.
        if (numTaps == (int) tapStart.size())
            break;
        tapStart[(size_t) numTaps++] = std::min (samplesOf (p), last);
    }
}

void ReverbEngine::Line::restart() noexcept
{
    write = 0;
    const int last = std::max (0, length - 1);
    // Starts are clamped again because a length may have shrunk after setTaps ran; taps and write
    // position then begin afresh.
    for (int i = 0; i < numTaps; ++i)
        taps[(size_t) i] = tapStart[(size_t) i] = std::min (tapStart[(size_t) i], last);
}

void ReverbEngine::Line::clear() noexcept
{
    std::fill (store.begin(), store.begin() + dirtyLength, 0.0f);
    // After zeroing, the mark drops back to the current length, at least 1.
    dirtyLength = std::max (length, 1);
}

//==============================================================================
void ReverbEngine::StateVariable::setCutoff (float hz) noexcept
{
    cutoff = hz;
    // Example: 18000 Hz at the 176400 Hz rate update() gives, 2 × sin(π × 18000 / 176400) = 2 ×
    // sin(0.3206) = 0.630.
    f = 2.0f * std::sin ((float) (3.141592654 * (double) hz / (double) rate));
}

float ReverbEngine::StateVariable::step (float x) noexcept
{
    constexpr float q = 2.0f;
    // Four passes with the input held, which is why update() gives these filters four times the
    // sample rate.
    for (int i = 0; i < 4; ++i)
    {
        low = (float) ((double) low + (double) (f * band) + 1.0e-25);
        high = x - low - q * band;
        band = f * high + band;
    }
    // The notch output is stored but only the low-pass output is returned.
    notch = high + low;
    return low;
}

//==============================================================================
ReverbEngine::ReverbEngine()
{
    refreshFilterCutoffs();
    // Cutoffs come first so update() finds them when it re-derives each filter at the default
    // 44100 Hz.
    update();
}

void ReverbEngine::prepare (double rate)
{
    // Settings are delivered before the new rate is taken; any length derived during delivery at
    // the old rate is overwritten by update() below.
    deliverSettings();
    sampleRate = (float) usableRate (rate);
    sizeRampLength = LinearRamp::lengthFor (sampleRate, 0.2f);
    // A ramp in progress jumps to its target.
    sizeCurrent = sizeTarget;
    sizeRemaining = 0;
    // The tank follows the size value, whatever order the settings came in.
    if (sizeSet)
        tankScale = (float) (0.95 * f64 (sizeTarget) + 0.05);
    // Until a size arrives tankScale keeps its default 0.4; a size of 0.5 gives 0.95 × 0.5 + 0.05
    // = 0.525.
    update();
}

void ReverbEngine::setParameter (int index, float value) noexcept
{
    switch (static_cast<Setting> (index))
    {
        case Setting::tone:
            // These three bypass the mailbox and reach the output filters at once, on the calling
            // thread.
            for (auto& t : tones)
                t.setParameter (SimpleToneControl::Setting::tone, value);
            break;
        case Setting::highPass:
            for (auto& h : highPasses)
                h.setParameter (OnePoleHP::Setting::cutoff, value);
            break;
        case Setting::lowPass:
            for (auto& l : lowPasses)
                l.setParameter (OnePoleLP::Setting::cutoff, value);
            break;
        default:
            // Negative indexes and indexes of 16 or more are dropped; other indexes are posted
            // even without a case in apply().
            if (index >= 0 && index < 16)
                mailbox.post (index, value);
            break;
    }
}

void ReverbEngine::deliverSettings() noexcept
{
    mailbox.deliver ([this] (int i, float v) { apply (i, v); });
}

void ReverbEngine::apply (int index, float value) noexcept
{
    switch (static_cast<Setting> (index))
    {
        case Setting::dampingFrequency: dampingHz = value; break;
        case Setting::diffusion: diffusionValue = value; break;
        case Setting::bandwidthFrequency: bandwidthHz = value; break;
        case Setting::decay: decayValue = value; break;
        case Setting::preDelay:
            // 0..100 maps to 0..0.3 s: 50 gives 0.15 s, 6615 samples at 44100 Hz.
            preDelaySeconds = value / 100.0f * 0.3f;
            setPreDelayLength();
            break;
        case Setting::size:
            // A repeat of the current target is ignored, so posting the same size again never
            // restarts the ramp.
            if (LinearRamp::approximatelyEqual (value, sizeTarget))
                break;
            sizeSet = true;
            // Before prepare the ramp length is 0, so the tank is resized at once.
            if (sizeRampLength <= 0)
            {
                sizeCurrent = sizeTarget = value;
                resizeTank (value);
            }
            else
            {
                sizeTarget = value;
                sizeRemaining = sizeRampLength;
                sizeStep = (value - sizeCurrent) / (float) sizeRampLength;
            }
            break;
        case Setting::outputLevel: outputLevelValue = value; break;
        case Setting::blend: blendValue = value; break;
        case Setting::width: widthValue = value / 100.0f; break;
        case Setting::earlyLevel: earlyLevelValue = value; break;
        case Setting::earlyScale:
            earlyScaleValue = value;
            // A change here empties the whole network, tail included.
            update();
            break;
        case Setting::nonlinearity: nonlinearityValue = value; break;
        default: break;
    }
    // Runs after every setting, so a new damping or bandwidth frequency reaches the filters.
    refreshFilterCutoffs();
}

void ReverbEngine::refreshFilterCutoffs() noexcept
{
    for (auto& b : bandwidthFilters)
        b.setCutoff (bandwidthHz);
    for (auto& d : dampingFilters)
        d.setCutoff (dampingHz);
}

void ReverbEngine::setPreDelayLength() noexcept
{
    preDelayLine.setLength (f64 (preDelaySeconds) * f64 (sampleRate));
}

void ReverbEngine::setTankLengths() noexcept
{
    // At 44100 Hz and the default scale 0.4, s is 17640, so left[1] is 0.15 × 17640 = 2646
    // samples.
    const double s = f64 (sampleRate) * f64 (tankScale);
    auto& left = tank[0];
    auto& right = tank[1];

    left[0].setLength (f64 (0.02f) * f64 (0.3f) * s);
    left[1].setLength (f64 (0.15f) * s);
    left[1].setTaps ({ f64 (0.067f) * s, f64 (0.011f) * s, f64 (0.121f) * s });
    left[2].setLength (f64 (0.06f) * s);
    left[2].setTaps ({ f64 (0.006f) * s, f64 (0.041f) * s });
    left[3].setLength (f64 (0.12f) * s);
    left[3].setTaps ({ f64 (0.036f) * s, f64 (0.089f) * s });

    right[0].setLength (f64 (0.03f) * s);
    right[1].setLength (f64 (0.14f) * s);
    right[1].setTaps ({ f64 (0.0089f) * s, f64 (0.099f) * s, 0.0 });
    right[2].setLength (f64 (0.089f) * s);
    right[2].setTaps ({ f64 (0.031f) * s, f64 (0.011f) * s });
    right[3].setLength (f64 (0.11f) * s);
    right[3].setTaps ({ f64 (0.067f) * s, f64 (0.0041f) * s });
}

void ReverbEngine::setEarlyLengths() noexcept
{
    // Early lines follow earlyScaleValue, not size.
    const double s = f64 (sampleRate) * f64 (earlyScaleValue);
    early[0].setLength (f64 (0.089f) * s);
    early[0].setTaps (
        { f64 (0.0219f) * s, f64 (0.0354f) * s, f64 (0.0389f) * s, f64 (0.0414f) * s, f64 (0.0692f) * s, 0.0 });
    early[1].setLength (f64 (0.069f) * s);
    early[1].setTaps (
        { f64 (0.0033f) * s, f64 (0.0182f) * s, f64 (0.0189f) * s, f64 (0.0213f) * s, f64 (0.0431f) * s, 0.0 });
}

void ReverbEngine::update() noexcept
{
    for (int i = 0; i < 2; ++i)
    {
        tones[(size_t) i].prepare (sampleRate);
        highPasses[(size_t) i].prepare (sampleRate);
        lowPasses[(size_t) i].prepare (sampleRate);
        tones[(size_t) i].clearState();
        for (auto* record : { &highPasses[(size_t) i].record, &lowPasses[(size_t) i].record })
            record->output = record->state = 0.0f;
    }

    for (auto* filters : { &bandwidthFilters, &dampingFilters })
        for (auto& filter : *filters)
        {
            // Four times the rate because step() makes four passes per sample.
            filter.setRate (4.0f * sampleRate);
            // The stored cutoff is re-derived so f matches the new rate.
            filter.setCutoff (filter.cutoff);
            filter.reset();
        }

    // Cleared before the new length is set so the clear covers the old high-water mark; restarted
    // after so taps fit the new length.
    preDelayLine.clear();
    setPreDelayLength();
    preDelayLine.restart();

    // Fixed lengths in seconds: 0.0048 × 44100 = 211.68, so 211 samples.
    const float diffuserCoefficients[] = { 0.0048f, 0.0036f, 0.0127f, 0.0093f };
    for (size_t i = 0; i < diffusers.size(); ++i)
    {
        diffusers[i].clear();
        diffusers[i].setLength (f64 (diffuserCoefficients[i]) * f64 (sampleRate));
        diffusers[i].restart();
    }

    setTankLengths();
    for (auto& half : tank)
        for (auto& line : half)
        {
            line.clear();
            line.restart();
        }

    setEarlyLengths();
    for (auto& line : early)
    {
        line.clear();
        line.restart();
    }

    // The cross-feed values are zeroed too, so nothing from the old state re-enters the tank.
    leftToRight = rightToLeft = 0.0f;
}

void ReverbEngine::resizeTank (float sizeValue) noexcept
{
    // A size of 0 gives 0.05 and 1 gives 1.0.
    tankScale = (float) (0.95 * f64 (sizeValue) + 0.05);
    setTankLengths();
    // Element 0 of each half is left running, and no line memory is cleared, so the tail survives
    // a size ramp.
    for (auto& half : tank)
        for (size_t element = 1; element < half.size(); ++element)
            half[element].restart();
}

float ReverbEngine::getWetGain() const noexcept
{
    // Equal-power pair: a blend of 0.5 gives 0.7071 each; 1 gives wet 1 and dry 0.
    return std::sin (blendValue * 1.5707964f);
}

float ReverbEngine::getDryGain() const noexcept
{
    return std::sin ((1.0f - blendValue) * 1.5707964f);
}

float ReverbEngine::getAllPass2Coefficient() const noexcept
{
    // Decay 0.25 gives 0.4; the result is clamped to 0.25..0.5.
    return juce::jlimit (0.25f, 0.5f, (float) (f64 (decayValue) + 0.15));
}

void ReverbEngine::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    deliverSettings();
    juce::ScopedNoDenormals noDenormals;

    auto& block = context.getOutputBlock();
    const int numSamples = (int) block.getNumSamples();
    const bool stereo = block.getNumChannels() >= 2;
    if (block.getNumChannels() == 0)
        return;
    float* left = block.getChannelPointer (0);
    float* right = stereo ? block.getChannelPointer (1) : nullptr;

    const float wetGain = getWetGain(), dryGain = getDryGain();
    // Width 1 gives no cross-feed; width 0 adds all of each side to the other.
    const float crossFeed = 1.0f - widthValue;
    const float g2 = getAllPass2Coefficient();
    // Weights for the six early taps; the last two are 0.2.
    const double early0[] = { 1.2, 0.8, 0.6, 0.6, 0.2, 0.2 };

    auto& leftTank = tank[0];
    auto& rightTank = tank[1];

    for (int i = 0; i < numSamples; ++i)
    {
        if (sizeRemaining > 0)
        {
            --sizeRemaining;
            // The final ramp step lands exactly on the target instead of accumulating sizeStep
            // error.
            sizeCurrent = sizeRemaining == 0 ? sizeTarget : sizeCurrent + sizeStep;
            resizeTank (sizeCurrent);
        }

        const float xL = left[i];
        // A mono block uses its one channel as both inputs.
        const float xR = stereo ? right[i] : xL;
        // Non-finite input never enters the network, where it would circulate.
        const float inL = std::isfinite (xL) ? xL : 0.0f;
        const float inR = std::isfinite (xR) ? xR : 0.0f;

        const float Lf = bandwidthFilters[0].step (inL);
        const float Rf = bandwidthFilters[1].step (inR);

        auto earlySum = [&early0] (Line& line, float input)
        {
            double sum = line.delayStep (input);
            for (int t = 0; t < 6; ++t)
                sum += early0[t] * (double) line.tap (t);
            return (float) sum;
        };
        const float eL = earlySum (early[0], 0.5f * Lf + 0.3f * Rf);
        const float eR = earlySum (early[1], 0.3f * Lf + 0.5f * Rf);

        const float p = preDelayLine.delayStep (0.5f * (Lf + Rf));

        const float d1 = diffusers[0].allPassStep (p, 0.75f);
        float d2 = diffusers[1].allPassStep (d1, 0.75f);
        // Nonlinearity adds a d1 × d2 term; at 0 the diffuser chain stays linear.
        d2 = d2 + nonlinearityValue * d1 * d2;
        const float d3 = diffusers[2].allPassStep (d2, 0.625f);
        const float d = diffusers[3].allPassStep (d3, 0.625f);

        // Each half takes the other half's last output, scaled by decay, from the previous sample.
        float m = leftTank[0].allPassStep (d + rightToLeft, diffusionValue);
        m = leftTank[1].delayStep (m);
        m = dampingFilters[0].step (m);
        m = leftTank[2].allPassStep (m, g2);
        m = leftTank[3].delayStep (m);

        float n = rightTank[0].allPassStep (d + leftToRight, diffusionValue);
        n = rightTank[1].delayStep (n);
        n = dampingFilters[1].step (n);
        n = rightTank[2].allPassStep (n, g2);
        n = rightTank[3].delayStep (n);

        leftToRight = decayValue * m;
        rightToLeft = decayValue * n;

        // The left output reads four taps from the right tank and three from the left.
        const float yL =
            (float) (0.6
                     * ((double) rightTank[1].tap (0) + (double) rightTank[1].tap (1) - (double) rightTank[2].tap (0)
                        + (double) rightTank[3].tap (0) - (double) leftTank[1].tap (0) - (double) leftTank[2].tap (0)
                        - (double) leftTank[3].tap (0)));

        float wetL = yL + earlyLevelValue * (eL + 0.2f * Lf + 0.1f * Rf);
        // Output filtering order is low-pass, then high-pass, then tone.
        wetL = tones[0].processSample (highPasses[0].processSample (lowPasses[0].processSample (wetL)));
        const float oL = (wetL * wetGain + xL * dryGain) * outputLevelValue;

        if (stereo)
        {
            const float yR =
                (float) (0.6
                         * ((double) leftTank[1].tap (1) + (double) leftTank[1].tap (2) - (double) leftTank[2].tap (1)
                            + (double) leftTank[3].tap (1) - (double) rightTank[1].tap (2)
                            - (double) rightTank[2].tap (1) - (double) rightTank[3].tap (1)));
            float wetR = yR + earlyLevelValue * (eR + 0.1f * Lf + 0.2f * Rf);
            wetR = tones[1].processSample (highPasses[1].processSample (lowPasses[1].processSample (wetR)));
            const float oR = (wetR * wetGain + xR * dryGain) * outputLevelValue;
            // Both outputs are computed before either is written, so each side cross-feeds the
            // other's unmixed output.
            left[i] = oL + crossFeed * oR;
            right[i] = oR + crossFeed * oL;
        }
        else
        {
            // Mono adds its own dry input scaled by the cross-feed.
            left[i] = oL + crossFeed * xL;
        }
    }
}

} // namespace KorvaneDSP
} // namespace ModellingDSP
