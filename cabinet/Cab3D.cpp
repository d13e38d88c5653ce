/*
 * Builds the 3-D cabinet's playable impulse response on a background thread. applyCab stores a
 * cabinet's response, rate, picture and speaker count under cabLock and recomputes the
 * microphone-to-speaker distances. postRebuild wakes RebuildThread, which calls regenCab when
 * pending is set. regenCab snapshots the cabinet, convolves it with the embedded microphone
 * response (and the 45-degree one when asked), shapes one copy per speaker by its distance, mixes
 * in a noise-based room response and hands the sum to convolver. running, read through check(),
 * lets the destructor cut a rebuild short between stages.
 */
#include "cabinet/Cab3D.h"
#include "cabinet/AudioDecode.h"
#include "dsp/Resample.h"
#include "toolkit/EmbeddedResources.h"
#include <cerrno>
#include <cmath>
#include <semaphore.h>

namespace Cab3DDSP
{
// Indexed by micIndex, which regenCab clamps to 0..micCount-1; loadMicResponse looks up each name
// plus ".wav" among the embedded resources.
const char* const micModels[micCount] = { "Dynamic 57V",   "Dynamic 57M", "Condenser U47F", "Ribbon 160",
                                          "Dynamic 906",   "Dynamic 545", "Dynamic 421M",   "Condenser 87",
                                          "Condenser 414", "Dynamic 7B",  "Ribbon 121" };

// A function-local static, so the table is built once on first call, its initialisation is
// thread-safe and the same reference is returned each time. Field order follows RoomPreset: two
// delays in ms, two gains, attack, decay, sustain, release, name.
const std::array<RoomPreset, roomCount>& buildRoomPresetTable()
{
    // Shared by every preset; being negative, it makes applyRoomEnvelope's attackRate -1, so no
    // preset has an attack stage.
    constexpr float attack = -0.0000370387f;
    static const std::array<RoomPreset, roomCount> table { {
        { 60.0f, 28.2f, 0.18f, 0.13f, attack, 0.16f, 0.09f, 0.19f, "Empty Garage" },
        { 22.8f, 71.2f, 0.1f, 0.22f, attack, 0.08f, 0.2f, 0.09f, "Untreated Room" },
        { 66.8f, 0.0f, 0.29f, 0.14f, attack, 0.08f, 0.46f, 0.72f, "Cave" },
        { 13.0f, 57.8f, 0.36f, 0.15f, attack, 0.54f, 0.0f, 0.06f, "Drum Room" },
        { 0.0f, 65.8f, 0.36f, 0.11f, attack, 0.54f, 0.15f, 0.06f, "Bath" },
        { 80.2f, 25.4f, 0.3f, 0.22f, attack, 0.76f, 0.15f, 0.37f, "Concert Hall" },
        { 80.2f, 25.4f, 0.3f, 0.22f, attack, 0.76f, 0.41f, 0.15f, "Subway" },
        { 36.2f, 0.0f, 0.3f, 0.37f, attack, 0.11f, 0.06f, 0.67f, "Old Factory" },
    } };
    return table;
}

juce::Rectangle<float> speakerRect (int k)
{
    // Two columns: k = 3 gives column 1, row 1, so x = 576.5 + 29.25 = 605.75 and y = 526 + 4 =
    // 530.
    return { (float) (k % 2) * spacingX + 29.25f, (float) (k / 2) * spacingY + 4.0f, speakerSide, speakerSide };
}

namespace
{
// One channel of exactly count samples (cut, or padded with silence).
void fitTo (juce::AudioBuffer<float>& b, int count)
{
    // A fresh cleared buffer, so samples past the source stay silent and channels beyond 0 are
    // dropped: 3 samples fitted to 5 give those 3 then two zeros, and a channel-less source gives
    // pure silence.
    juce::AudioBuffer<float> out (1, count);
    out.clear();
    if (b.getNumChannels() > 0)
        out.copyFrom (0, 0, b, 0, 0, juce::jmin (count, b.getNumSamples()));
    b = std::move (out);
}

double rms (const juce::AudioBuffer<float>& b)
{
    // Reads channel 0 only; 0 for an empty buffer, which regenCab uses to give a silent room part
    // no gain.
    if (b.getNumChannels() == 0 || b.getNumSamples() == 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < b.getNumSamples(); ++i)
        sum += (double) b.getSample (0, i) * b.getSample (0, i);
    return std::sqrt (sum / b.getNumSamples());
}

juce::AudioBuffer<float> decodeEmbedded (const juce::String& fileName, int& rate)
{
    const auto [data, size] = EmbeddedResources::findByFilename (fileName);
    // A missing resource gives the same empty one-channel shape as a failed decode, so callers
    // test only getNumSamples() == 0; rate is left as passed.
    if (data == nullptr)
        return juce::AudioBuffer<float> (1, 0);
    return decodeAudioFromMemory (data, (size_t) size, rate);
}
} // namespace

void shapeSpeakerImpulse (SpeakerShaper& shaper, juce::AudioBuffer<float>& response, float amount, float depth,
                          int rate, bool legacy)
{
    // Only channel 0 is shaped, though the legacy normalisation gains every channel. amount maps
    // to a in 0..1 (-50 gives 0, 50 gives 1). At or below 0.5 the residue of a slew-limited
    // follower is blended in; above, the follower itself plus a sine feedback term. shaper's
    // follower and feedback persist between calls, so speakers within one rebuild shape in
    // sequence.
    if (response.getNumChannels() == 0 || rate <= 0)
        return;
    const int n = response.getNumSamples();
    if (legacy)
    {
        float peak = 0.0f;
        for (int c = 0; c < response.getNumChannels(); ++c)
            peak = juce::jmax (peak, response.getMagnitude (c, 0, juce::jmin (512, n)));
        // A silent first 512 samples are left unscaled rather than divided by zero.
        if (peak != 0.0f)
            response.applyGain (1.0f / peak);
    }

    // Example: amount 0 gives a = 0.5 and o = 0, so y stays x apart from the cosine modulation;
    // amount 50 gives a = 1, o = 1 and w = 1.
    const float a = (amount + 50.0f) / 100.0f;
    float o, riseExp, fallExp;
    if (a <= 0.5f)
    {
        o = 1.0f - 2.0f * a;
        riseExp = 0.07f * o;
        fallExp = 0.05f * o;
    }
    else
    {
        o = 2.0f * (a - 0.5f);
        riseExp = 0.17f * o;
        fallExp = 0.2f * o;
    }
    shaper.rate = (float) rate;
    shaper.invRate = 1.0f / (float) rate;
    // pow(0.00001, exp) shrinks the per-sample step as exp grows; at exp 0 the limit is 10000 /
    // rate, about 0.208 at 48 kHz.
    shaper.riseLimit = 10000.0f * shaper.invRate * std::pow (0.00001f, riseExp);
    shaper.fallLimit = 10000.0f * shaper.invRate * std::pow (0.00001f, fallExp);

    // w saturates at 1 once o reaches 0.5, that is from a = 0.75 up.
    const float w = juce::jmin (1.0f, 2.0f * o);
    float m = depth / 50.0f;
    // Positive depths are doubled (50 gives m = 2), negative ones stay linear.
    if (m > 0.0f)
        m *= 2.0f;
    // Per-sample phase step of a 1417 Hz cosine at this rate.
    const double step = 2.0 * juce::MathConstants<double>::pi * (double) (1417.0f / (float) rate);
    float phase = 0.0f;

    auto* s = response.getWritePointer (0);
    for (int i = 0; i < n; ++i)
    {
        const float x = s[i];
        if (x > shaper.slewState)
            shaper.slewState = juce::jmin (shaper.slewState + shaper.riseLimit, x);
        else
            shaper.slewState = juce::jmax (shaper.slewState - shaper.fallLimit, x);

        float y;
        if (a <= 0.5f)
        {
            y = (1.0f - o) * x + o * (x - shaper.slewState);
        }
        else
        {
            y = (1.0f - w) * x + w * shaper.slewState;
            y = y + std::sin (shaper.feedback * w);
            shaper.feedback = 0.6f * y;
        }
        y = y + std::cos (phase) * y * m;
        phase = (float) (phase + step);
        // Non-finite samples become zero, and a non-finite follower or feedback is reset below, so
        // one runaway value cannot reach later speakers or the convolution.
        s[i] = std::isfinite (y) ? y : 0.0f;
    }
    if (! std::isfinite (shaper.slewState) || ! std::isfinite (shaper.feedback))
        shaper.slewState = shaper.feedback = 0.0f;
}

void applyRoomEnvelope (float* h, int count, const RoomPreset& room, double fs)
{
    enum class Stage { idle, attack, decay, sustain, release };
    const double attackSeconds = room.attack / 10.0;
    // Per-sample increments: attack climbs 0 to 1 in attackSeconds * fs samples, decay falls 1 to
    // sustain over decay seconds. A non-positive time gives -1, which marks that stage as skipped.
    const float attackRate = attackSeconds > 0.0 ? (float) (1.0 / (attackSeconds * fs)) : -1.0f;
    const float decayRate = room.decay > 0.0f ? (float) ((1.0 - room.sustain) / (room.decay * fs)) : -1.0f;
    float releaseRate = room.release > 0.0f ? (float) (room.sustain / (room.release * fs)) : -1.0f;
    // The note lasts the attack: seconds times the rate, converted once.
    const int noteEnd = (int) (attackSeconds * fs);

    Stage stage = Stage::idle;
    float level = 0.0f;
    auto step = [&]
    {
        switch (stage)
        {
            case Stage::idle: level = 0.0f; break;
            case Stage::attack:
                level += attackRate;
                if (level >= 1.0f)
                {
                    level = 1.0f;
                    stage = decayRate > 0.0f ? Stage::decay : Stage::sustain;
                }
                break;
            case Stage::decay:
                level -= decayRate;
                if (level <= room.sustain)
                {
                    level = room.sustain;
                    stage = Stage::sustain;
                }
                break;
            case Stage::sustain: level = room.sustain; break;
            case Stage::release:
                level -= releaseRate;
                if (level <= 0.0f)
                {
                    level = 0.0f;
                    stage = Stage::idle;
                }
                break;
        }
    };

    // Sample 0 first picks the start stage (attack from 0, else decay from 1, else sustain). At
    // noteEnd the release takes over with a rate recomputed from the level reached, so it reaches
    // 0 in release seconds. Trace, Empty Garage at 48 kHz: decay starts at 1, then release at once
    // with rate 1 / (0.19 * 48000), a straight fall to 0 over 0.19 s.
    for (int n = 0; n < count; ++n)
    {
        if (n == 0)
        {
            if (attackRate > 0.0f)
            {
                stage = Stage::attack;
                level = 0.0f;
            }
            else if (decayRate > 0.0f)
            {
                level = 1.0f;
                stage = Stage::decay;
            }
            else
            {
                level = room.sustain;
                stage = Stage::sustain;
            }
        }
        if (n == noteEnd)
        {
            if (stage == Stage::idle)
                level = 0.0f;
            else if (room.release > 0.0f)
            {
                releaseRate = level / (room.release * (float) fs);
                stage = Stage::release;
                step();
            }
            else
            {
                level = 0.0f;
                stage = Stage::idle;
            }
        }
        else
        {
            step();
        }
        h[n] *= level;
    }
}

juce::AudioBuffer<float> buildRoomResponse (const RoomPreset& room, int count, float rate)
{
    juce::AudioBuffer<float> h (1, juce::jmax (0, count));
    h.clear();
    if (count < 1)
        return h;
    // The noise file's own rate is ignored; it is cut or padded to count samples.
    int noiseRate = 0;
    auto noise = decodeEmbedded ("White.wav", noiseRate);
    fitTo (noise, count);

    const std::pair<float, float> taps[] = { { room.delay1Ms, room.gain1 }, { room.delay2Ms, room.gain2 } };
    for (const auto& [delayMs, gain] : taps)
    {
        // Example: 60 ms at 48 kHz gives d = 2880; taps landing outside 0..count-1 are skipped.
        const int d = (int) (delayMs * rate / 1000.0f);
        if (d >= 0 && d < count)
            h.addFrom (0, d, noise, 0, 0, count - d, gain);
    }
    applyRoomEnvelope (h.getWritePointer (0), count, room, rate);
    h.setSample (0, 0, 0.0001f);
    return h;
}

void convolveNormalised (juce::AudioBuffer<float>& target, const juce::AudioBuffer<float>& response)
{
    const int n = target.getNumSamples(), m = response.getNumSamples();
    if (n < 1 || m < 1 || target.getNumChannels() == 0 || response.getNumChannels() == 0)
        return;

    double energy = 0.0;
    for (int i = 0; i < m; ++i)
        energy += (double) response.getSample (0, i) * response.getSample (0, i);
    // Scales the result as if the response had energy 1/64; a near-silent response is applied
    // unscaled.
    const float scale = energy < 1e-8 ? 1.0f : (float) (0.125 / std::sqrt (energy));

    int order = 1;
    // Smallest power of two holding the full linear convolution, so the circular FFT does not wrap
    // the tail onto the start: n = m = 9600 needs 19199, giving order 15 and size 32768.
    while ((1 << order) < n + m - 1)
        ++order;
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    // Twice size floats because the real-only transform writes interleaved complex bins in place.
    std::vector<float> a ((size_t) size * 2, 0.0f), b ((size_t) size * 2, 0.0f);
    std::copy_n (target.getReadPointer (0), n, a.begin());
    std::copy_n (response.getReadPointer (0), m, b.begin());
    fft.performRealOnlyForwardTransform (a.data());
    fft.performRealOnlyForwardTransform (b.data());
    // Bins 0 to size/2 hold the whole spectrum of a real signal; each pair is multiplied as a
    // complex number.
    for (int k = 0; k <= size / 2; ++k)
    {
        const std::complex<float> x (a[(size_t) 2 * k], a[(size_t) 2 * k + 1]),
            y (b[(size_t) 2 * k], b[(size_t) 2 * k + 1]);
        const auto z = x * y;
        a[(size_t) 2 * k] = z.real();
        a[(size_t) 2 * k + 1] = z.imag();
    }
    fft.performRealOnlyInverseTransform (a.data());
    auto* out = target.getWritePointer (0);
    for (int i = 0; i < n; ++i)
        out[i] = a[(size_t) i] * scale;
}

juce::AudioBuffer<float> loadMicResponse (const juce::String& stem, float rate)
{
    int micRate = 0;
    auto r = decodeEmbedded (stem + ".wav", micRate);
    if (r.getNumSamples() == 0 || rate <= 0.0f)
        return juce::AudioBuffer<float> (1, 0);
    // Example: rate 48000 gives limit 9600. An empty result later makes convolveNormalised leave
    // its target unchanged.
    const int limit = (int) (200.0f * rate / 1000.0f);
    if (r.getNumSamples() > limit)
        fitTo (r, limit);
    if ((float) micRate != rate)
        r = resampleAudioBuffer (std::move (r), (float) micRate, rate);
    return r;
}

//==============================================================================
// Woken through a semaphore: sem_post neither locks nor allocates, so the audio thread may
// post (a juce::WaitableEvent would take its mutex there).
class Cab3DProcessing::RebuildThread final : public juce::Thread
{
public:
    explicit RebuildThread (Cab3DProcessing& m) : juce::Thread ("Cabinet rebuild"), model (m)
    {
        // Shared between threads of this process only; starting at 0, run blocks until the first
        // post.
        sem_init (&wake, 0, 0);
    }
    ~RebuildThread() override { sem_destroy (&wake); }

    // Any thread; posts at most once until the thread takes the wake-up.
    void post() noexcept
    {
        // Bursts of posts collapse into one wake-up; run clears posted after waking, so a post
        // during a rebuild queues another pass.
        if (! posted.exchange (true))
            sem_post (&wake);
    }

    // Message thread: ends the thread (a rebuild under way stops at its next check).
    void stop()
    {
        // Flag first, then a direct post that bypasses posted so the exit wake-up cannot be
        // swallowed; stopThread(-1) waits with no timeout.
        signalThreadShouldExit();
        sem_post (&wake);
        stopThread (-1);
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            // Retries when a signal interrupts the wait.
            while (sem_wait (&wake) != 0 && errno == EINTR)
                continue;
            posted = false;
            if (! threadShouldExit() && model.pending.load())
                model.regenCab();
        }
    }

private:
    Cab3DProcessing& model;
    sem_t wake;
    std::atomic<bool> posted { false };
};

Cab3DProcessing::Cab3DProcessing()
{
    convolver.doubleOutput = true;
    rebuildThread = std::make_unique<RebuildThread> (*this);
    // Started last, once convolver and every member are set, since run may call regenCab at once.
    rebuildThread->startThread();
}

Cab3DProcessing::~Cab3DProcessing()
{
    // Cleared first so a rebuild under way returns at its next check() before stop joins the
    // thread.
    running = false;
    rebuildThread->stop();
}

void Cab3DProcessing::applyCab (CabData cabinet)
{
    irAvailable = false;
    auto response = std::move (cabinet.impulseResponse);
    float rate = cabinet.irRate;
    // An out-of-range rate or a channel-less response becomes empty, which makes regenCab return
    // without loading. Longer or multichannel responses keep channel 0 and at most 0.2 * rate
    // samples: 1 s at 48 kHz keeps 9600.
    if (rate < (float) AudioDecode::minSampleRate || rate > (float) AudioDecode::maxSampleRate
        || response.getNumChannels() == 0)
        response = juce::AudioBuffer<float> (1, 0);
    else if ((float) response.getNumSamples() > 0.2f * rate || response.getNumChannels() > 1)
        fitTo (response, juce::jmin (response.getNumSamples(), (int) (0.2f * rate)));
    {
        const juce::ScopedLock scope (cabLock);
        cabPicture = cabinet.picture;
        cabResponse = std::move (response);
        cabRate = rate;
        // Speakers beyond the field's four lie outside the microphone's reach and the view.
        speakerCount = juce::jlimit (0, fieldSpeakers, cabinet.speakerCount);
    }
    pictureChanged = true;
    irAvailable = true;
    // Distances use the new speaker count before the change is flagged.
    updateDistances();
    changed = true;
}

void Cab3DProcessing::updateDistances() noexcept
{
    const float x = micX.load() * fieldWidth, y = micY.load() * fieldHeight;
    const int count = speakerCount.load();
    for (int i = 0; i < maxSpeakers; ++i)
    {
        const auto centre = speakerRect (i).getCentre();
        // Example: micX = micY = 0.25 puts the mic at (288.25, 263), the centre of speaker 0,
        // distance 0; speaker 1 is about 1.0 away. Speakers past the count read 0.
        distances[(size_t) i] = i < count ? std::hypot ((x - centre.x) / spacingX, (y - centre.y) / spacingY) : 0.0f;
    }
}

juce::Array<juce::Rectangle<float>> Cab3DProcessing::getSpeakerRects() const
{
    juce::Array<juce::Rectangle<float>> rects;
    for (int k = 0; k < speakerCount.load(); ++k)
        rects.add (speakerRect (k));
    return rects;
}

juce::Image Cab3DProcessing::getPicture() const
{
    const juce::ScopedLock scope (cabLock);
    return cabPicture;
}

void Cab3DProcessing::postRebuild() noexcept
{
    rebuildThread->post();
}

bool Cab3DProcessing::waitForRebuild (int timeoutMs) const
{
    // Polls every 2 ms against the wrapping millisecond counter.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (pending.load())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (2);
    }
    return true;
}

void Cab3DProcessing::regenCab()
{
    // Clears pending on every return path, including each early check() return, so waitForRebuild
    // does not wait on an abandoned rebuild.
    struct ClearPending
    {
        std::atomic<bool>& flag;
        ~ClearPending() { flag = false; }
    } clearPending { pending };

    // The cabinet as one consistent copy: a load may replace it meanwhile.
    juce::AudioBuffer<float> response;
    float rate;
    int speakers;
    {
        const juce::ScopedLock scope (cabLock);
        response.makeCopyOf (cabResponse);
        rate = cabRate;
        speakers = speakerCount.load();
    }
    const int count = response.getNumSamples();
    // An empty cabinet leaves convolver's previous response in place.
    if (count < 1 || ! check())
        return;

    std::array<float, maxSpeakers> d {};
    // Read once, so a microphone move mid-rebuild cannot mix two positions.
    for (int i = 0; i < maxSpeakers; ++i)
        d[(size_t) i] = distances[(size_t) i].load();
    const bool legacy = legacyMode.load();
    const float room = roomAmount.load(), distance = distanceAmount.load();

    // Every rebuild starts the shaping afresh, so equal settings always build equal responses.
    shaper = {};
    juce::AudioBuffer<float> sum (1, count);
    sum.clear();
    // Lowest index wins ties; 0 when there is at most one speaker.
    int nearest = 0;
    for (int i = 1; i < speakers; ++i)
        if (d[(size_t) i] < d[(size_t) nearest])
            nearest = i;

    juce::AudioBuffer<float> mic;
    mic.makeCopyOf (response);
    convolveNormalised (mic, loadMicResponse (micModels[juce::jlimit (0, micCount - 1, micIndex.load())], rate));
    if (! check())
        return;
    if (angled45.load())
        convolveNormalised (mic, loadMicResponse ("MIC45", rate));

    juce::AudioBuffer<float> roomPart;
    if (room > 0.0f)
    {
        if (! check())
            return;
        const int row = roomAlgorithm.load();
        const RoomPreset none {};
        // An out-of-range row uses an all-zero preset: both taps have gain 0, so only sample 0 of
        // the room response is non-zero.
        const auto& preset = row >= 0 && row < roomCount ? buildRoomPresetTable()[(size_t) row] : none;
        const auto h = buildRoomResponse (preset, count, rate);
        if (! check())
            return;
        roomPart.makeCopyOf (response);
        convolveNormalised (roomPart, h);
    }

    // Legacy mixes one copy at the nearest distance and breaks. Otherwise speaker i is resampled
    // from 44100 to 44100 + 1000 * i and refitted to the mic length, so every addFrom reads count
    // samples.
    for (int i = 0; i < speakers; ++i)
    {
        if (! check())
            return;
        const float di = legacy ? d[(size_t) nearest] : d[(size_t) i];
        juce::AudioBuffer<float> s;
        if (legacy)
            s.makeCopyOf (mic);
        else
            s = resampleAudioBuffer (juce::AudioBuffer<float> (mic), 44100.0f, 44100.0f + 1000.0f * (float) i);
        fitTo (s, mic.getNumSamples());
        // Farther speakers get more modulation depth: distance 1 adds 10.
        const float extra = (! legacy && i != nearest) ? 10.0f * d[(size_t) i] : 0.0f;
        shapeSpeakerImpulse (shaper, s, legacy ? di * 50.0f : di * 100.0f, distance * 50.0f + extra, (int) rate,
                             legacy);
        // Gain falls linearly with distance: 0.5 gives 0.325, and from about 0.74 on the speaker
        // is silent.
        s.applyGain (1.0f - juce::jlimit (0.0f, 1.0f, 1.35f * di));
        sum.addFrom (0, 0, s, 0, 0, count);
        if (legacy)
            break;
    }

    if (room > 0.0f)
    {
        const double rs = rms (sum), rr = rms (roomPart);
        if (! check())
            return;
        // A silent room part (a silent cabinet) adds nothing.
        roomPart.applyGain (rr > 0.0 ? (float) (rs / rr) * room * 0.25f : 0.0f);
        sum.applyGain (1.0f - room);
        sum.addFrom (0, 0, roomPart, 0, 0, juce::jmin (count, roomPart.getNumSamples()));
    }
    if (! check())
        return;
    // Reached only while running, so a model being destroyed never loads a partial mix.
    convolver.loadResponse (std::move (sum), rate);
}
} // namespace Cab3DDSP
