#pragma once
// The matrix kernel of the engine, compiled once per instruction set (NeuralKernels*.cpp).
// Y[:, t] += W * X[:, t]: rows are held in registers, a tile of samples shares each weight
// load, and every output is summed in the same order whatever the tile or block length.
#include <cstddef>

namespace NeuralEngine
{
void accumulateProductGeneric (float* Y, int ldy, const float* W, int rows, int depth, const float* X, int ldx,
                               int n) noexcept;
void accumulateProductAvx2 (float* Y, int ldy, const float* W, int rows, int depth, const float* X, int ldx,
                            int n) noexcept;

#ifdef RIG_NEURAL_KERNEL_BODY
namespace
{
typedef float Vec4 __attribute__ ((vector_size (16)));
typedef float Vec8 __attribute__ ((vector_size (32)));

template <typename V>
inline V loadVec (const float* p) noexcept
{
    V v;
    __builtin_memcpy (&v, p, sizeof (V));
    return v;
}

template <typename V>
inline void storeVec (float* p, V v) noexcept
{
    __builtin_memcpy (p, &v, sizeof (V));
}

// R rows as R / (lanes of V) vectors; Cols samples per pass over the weights.
template <typename V, int R, int Cols>
inline void accumulateFixed (float* Y, int ldy, const float* W, int ldw, int depth, const float* X, int ldx,
                             int n) noexcept
{
    constexpr int lanes = (int) (sizeof (V) / sizeof (float));
    constexpr int NV = R / lanes;
    static_assert (NV * lanes == R, "rows must fill whole vectors");
    int t = 0;
    for (; t + Cols <= n; t += Cols)
    {
        V acc[Cols][NV];
        for (int c = 0; c < Cols; ++c)
            for (int v = 0; v < NV; ++v)
                acc[c][v] = loadVec<V> (Y + (t + c) * ldy + v * lanes);
        for (int j = 0; j < depth; ++j)
        {
            V w[NV];
            for (int v = 0; v < NV; ++v)
                w[v] = loadVec<V> (W + (ptrdiff_t) j * ldw + v * lanes);
            for (int c = 0; c < Cols; ++c)
            {
                const V x = V {} + X[(ptrdiff_t) (t + c) * ldx + j];
                for (int v = 0; v < NV; ++v)
                    acc[c][v] += w[v] * x;
            }
        }
        for (int c = 0; c < Cols; ++c)
            for (int v = 0; v < NV; ++v)
                storeVec (Y + (t + c) * ldy + v * lanes, acc[c][v]);
    }
    for (; t < n; ++t)
    {
        V acc[NV];
        for (int v = 0; v < NV; ++v)
            acc[v] = loadVec<V> (Y + t * ldy + v * lanes);
        for (int j = 0; j < depth; ++j)
        {
            const V x = V {} + X[(ptrdiff_t) t * ldx + j];
            for (int v = 0; v < NV; ++v)
                acc[v] += loadVec<V> (W + (ptrdiff_t) j * ldw + v * lanes) * x;
        }
        for (int v = 0; v < NV; ++v)
            storeVec (Y + t * ldy + v * lanes, acc[v]);
    }
}

// One row at a time, in the same order.
inline void accumulateRow (float* Y, int ldy, const float* W, int ldw, int depth, const float* X, int ldx,
                           int n) noexcept
{
    for (int t = 0; t < n; ++t)
    {
        float acc = Y[t * ldy];
        const float* x = X + (ptrdiff_t) t * ldx;
        for (int j = 0; j < depth; ++j)
            acc += W[(ptrdiff_t) j * ldw] * x[j];
        Y[t * ldy] = acc;
    }
}

template <typename Wide, int Tile16, int Tile8>
inline void accumulateTiled (float* Y, int ldy, const float* W, int rows, int depth, const float* X, int ldx,
                             int n) noexcept
{
    int r = 0;
    for (; r + 16 <= rows; r += 16)
        accumulateFixed<Wide, 16, Tile16> (Y + r, ldy, W + r, rows, depth, X, ldx, n);
    for (; r + 8 <= rows; r += 8)
        accumulateFixed<Wide, 8, Tile8> (Y + r, ldy, W + r, rows, depth, X, ldx, n);
    for (; r + 4 <= rows; r += 4)
        accumulateFixed<Vec4, 4, 4> (Y + r, ldy, W + r, rows, depth, X, ldx, n);
    for (; r < rows; ++r)
        accumulateRow (Y + r, ldy, W + r, rows, depth, X, ldx, n);
}
} // namespace
#endif
} // namespace NeuralEngine
