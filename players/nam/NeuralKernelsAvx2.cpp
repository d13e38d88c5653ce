// Built with -mavx2 (players/CMakeLists.txt); called only where the processor has AVX2.
#define RIG_NEURAL_KERNEL_BODY
#include "players/nam/NeuralKernels.h"

namespace NeuralEngine
{
void accumulateProductAvx2 (float* Y, int ldy, const float* W, int rows, int depth, const float* X, int ldx,
                            int n) noexcept
{
    accumulateTiled<Vec8, 4, 8> (Y, ldy, W, rows, depth, X, ldx, n);
}
} // namespace NeuralEngine
