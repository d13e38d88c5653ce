// JUCE's dsp module, compiled here in place of its own unit so that juce::dsp::FFT gets one
// more engine: FFTW's single-precision transforms, ranked above JUCE's fallback radix FFT.
//
// JUCE's own FFTW engine plans with FFTW_UNALIGNED and lets FFTW choose buffered solvers,
// which allocate inside the transform. Here every plan is made once, off the audio thread,
// on our own aligned buffers with FFTW_NO_BUFFERING: a transform then allocates nothing.
// The transforms run out of place, through the instance's own aligned buffers where the
// caller's are not aligned as planned: one thread at a time per instance, as with every
// user of one FFT object here.
//
// RIG_JUCE_DSP_UNIT names the module's unit in a copy patched by juce/juce_dsp-idle-loader.patch
// (the convolution loader sleeps until it has work) and juce/juce_dsp-partition-multiply.patch
// (the convolution's partition multiply-add in one pass).
#include RIG_JUCE_DSP_UNIT

#include <fftw3.h>
#include <mutex>

namespace juce
{
namespace dsp
{

struct RigFFTW final : public FFT::Instance
{
    static constexpr int priority = 20;
    static constexpr int maxOrder = 24;

    static RigFFTW* create (int order)
    {
        if (order < 1 || order > maxOrder)
            return nullptr; // JUCE's fallback handles the trivial and the oversized sizes
        std::unique_ptr<RigFFTW> instance (new RigFFTW (order));
        return instance->planned() ? instance.release() : nullptr;
    }

    ~RigFFTW() override
    {
        const std::lock_guard<std::mutex> lock (plannerLock());
        for (auto* plan : { c2cForward, c2cInverse, r2c, c2r })
            if (plan != nullptr)
                fftwf_destroy_plan (plan);
        fftwf_free (in);
        fftwf_free (out);
    }

    void perform (const Complex<float>* input, Complex<float>* output, bool inverse) const noexcept override
    {
        auto* src = reinterpret_cast<fftwf_complex*> (const_cast<Complex<float>*> (input));
        auto* dst = reinterpret_cast<fftwf_complex*> (output);
        auto plan = inverse ? c2cInverse : c2cForward;

        // FFTW keeps the input of an out-of-place complex plan unless told otherwise.
        if (src != dst && aligned (src) && aligned (dst))
        {
            fftwf_execute_dft (plan, src, dst);
        }
        else
        {
            std::memcpy (in, src, sizeof (fftwf_complex) * (size_t) size);
            fftwf_execute_dft (plan, in, out);
            std::memcpy (dst, out, sizeof (fftwf_complex) * (size_t) size);
        }

        if (inverse)
            FloatVectorOperations::multiply (reinterpret_cast<float*> (output), 1.0f / (float) size, size * 2);
    }

    void performRealOnlyForwardTransform (float* data, bool ignoreNegativeFreqs) const noexcept override
    {
        // Out of place into our buffer: FFTW's in-place real transforms copy through a
        // strided loop of their own, which costs more than the transform at these sizes.
        if (aligned (data))
        {
            fftwf_execute_dft_r2c (r2c, data, out);
        }
        else
        {
            std::memcpy (in, data, sizeof (float) * (size_t) size);
            fftwf_execute_dft_r2c (r2c, reinterpret_cast<float*> (in), out);
        }
        std::memcpy (data, out, sizeof (float) * (size_t) (size + 2));

        if (! ignoreNegativeFreqs)
        {
            auto* bins = reinterpret_cast<Complex<float>*> (data);
            for (int i = size / 2 + 1; i < size; ++i)
                bins[i] = std::conj (bins[size - i]);
        }
    }

    void performRealOnlyInverseTransform (float* data) const noexcept override
    {
        // Only bins 0..size/2 are read: the upper half is taken as their mirror image. The
        // plan may overwrite its input, so the bins go to our buffer first.
        std::memcpy (in, data, sizeof (float) * (size_t) (size + 2));
        if (aligned (data))
        {
            fftwf_execute_dft_c2r (c2r, in, data);
        }
        else
        {
            fftwf_execute_dft_c2r (c2r, in, reinterpret_cast<float*> (out));
            std::memcpy (data, out, sizeof (float) * (size_t) size);
        }

        FloatVectorOperations::multiply (data, 1.0f / (float) size, size);
        // The second half holds the imaginary parts of the result, which are zero.
        FloatVectorOperations::clear (data + size, size);
    }

private:
    explicit RigFFTW (int order) : size (1 << order)
    {
        const std::lock_guard<std::mutex> lock (plannerLock());
        in = fftwf_alloc_complex ((size_t) size);
        out = fftwf_alloc_complex ((size_t) size);
        if (in == nullptr || out == nullptr)
            return;
        // Written here: the first transform (on the audio thread) takes no page faults.
        std::memset (in, 0, sizeof (fftwf_complex) * (size_t) size);
        std::memset (out, 0, sizeof (fftwf_complex) * (size_t) size);

        const unsigned flags = FFTW_ESTIMATE | FFTW_NO_BUFFERING;
        c2cForward = fftwf_plan_dft_1d (size, in, out, FFTW_FORWARD, flags);
        c2cInverse = fftwf_plan_dft_1d (size, in, out, FFTW_BACKWARD, flags);
        r2c = fftwf_plan_dft_r2c_1d (size, reinterpret_cast<float*> (in), out, flags);
        c2r = fftwf_plan_dft_c2r_1d (size, in, reinterpret_cast<float*> (out), flags);
        alignment = fftwf_alignment_of (reinterpret_cast<float*> (in));
    }

    bool planned() const noexcept
    {
        return c2cForward != nullptr && c2cInverse != nullptr && r2c != nullptr && c2r != nullptr;
    }

    bool aligned (const void* p) const noexcept
    {
        return fftwf_alignment_of (static_cast<float*> (const_cast<void*> (p))) == alignment;
    }

    // FFTW's planner is not thread safe; execution is.
    static std::mutex& plannerLock()
    {
        static std::mutex lock;
        return lock;
    }

    const int size;
    fftwf_complex* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan c2cForward = nullptr, c2cInverse = nullptr, r2c = nullptr, c2r = nullptr;
    int alignment = 0;
};

FFT::EngineImpl<RigFFTW> rigFFTWEngine;

} // namespace dsp
} // namespace juce
