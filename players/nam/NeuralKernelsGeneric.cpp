/*
 * The portable kernel: four-lane vectors, two-sample tiles for 16-row blocks and four-sample tiles
 * for 8-row blocks.
 */
#define RIG_NEURAL_KERNEL_BODY
#include "players/nam/NeuralKernels.h"

namespace NeuralEngine
{
void accumulateProductGeneric (float* Y, int ldy, const float* W, int rows, int depth, const float* X, int ldx,
                               int n) noexcept
{
    accumulateTiled<Vec4, 2, 4> (Y, ldy, W, rows, depth, X, ldx, n);
}
} // namespace NeuralEngine
