#pragma once
#include <cmath>

// Per-sample level follower: peak or RMS, attack, hold and release, output within 0..1.
struct EnvelopeFollower
{
    bool linearRelease = false;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float envelope = 0.0f;
    float attackMs = 0.0f;
    float holdMs = 0.0f;
    float releaseMs = 0.0f;
    float sampleRate = 44100.0f;
    float timeFactor = -2.0f;
    int holdSamples = 0;
    int holdCounter = 0;
    int mode = 0; // 0, 1: peak; 2: RMS
    float rmsState = 0.0f;
    float rmsCoeff = 0.0f;
    float rmsSampleRate = 44100.0f;

    float coefficient (float ms) const
    {
        if (ms == 0.0f)
            return 0.0f;
        return std::exp (timeFactor / (ms * sampleRate * 0.001f));
    }

    void recomputeCoefficients()
    {
        attackCoeff = coefficient (attackMs);
        releaseCoeff = coefficient (releaseMs);
        holdSamples = (int) ((double) holdMs * 0.001 * (double) sampleRate);
    }

    // The 100 Hz one-pole of the RMS mean square.
    void recomputeRmsCoefficient() { rmsCoeff = 1.0f - std::exp (-628.3185f / rmsSampleRate); }

    void reset()
    {
        envelope = 0.0f;
        rmsState = 0.0f;
        holdCounter = 0;
    }

    float process (float x)
    {
        float level;
        if (mode == 0 || mode == 1)
            level = std::abs (x);
        else if (mode == 2)
        {
            rmsState += (x * x - rmsState) * rmsCoeff;
            if (! std::isfinite (rmsState))
                rmsState = 0.0f; // a NaN or infinity that came in is forgotten
            level = std::sqrt (std::fmax (rmsState, 0.0f));
        }
        else
            level = x;

        float e;
        if (level > envelope)
        {
            holdCounter = holdSamples;
            e = level + (envelope - level) * attackCoeff;
        }
        else if (holdCounter > 0)
        {
            --holdCounter;
            e = envelope;
        }
        else if (linearRelease)
            e = (float) ((double) envelope - std::abs (1.0 - (double) releaseCoeff));
        else
            e = level + (envelope - level) * releaseCoeff;

        if (! (e >= 0.0f))
            e = 0.0f;
        envelope = e > 1.0f ? 1.0f : e;
        return envelope;
    }

    // process() over a block of the mean of two channels (of l alone when r is null); returns
    // the last envelope (n > 0). Works on a copy, so the state stays in registers.
    float processMean (const float* l, const float* r, int n)
    {
        auto f = *this;
        if (r != nullptr)
            for (int i = 0; i < n; ++i)
                f.process ((l[i] + r[i]) * 0.5f);
        else
            for (int i = 0; i < n; ++i)
                f.process (l[i]);
        *this = f;
        return envelope;
    }
};
