// Neural model files: read, build (without the pre-warm, to keep runs short) and run a block.
// Any error must be a thrown exception; a model that builds gives finite output.
#include "players/nam/ModelFileLoader.h"
#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    try
    {
        const auto parsed = ModelFileLoader::readModelText (std::string (reinterpret_cast<const char*> (data), size));
        ModelFileLoader::BuildOptions options;
        options.maxChunk = 32;
        options.prewarm = false;
        auto model = ModelFileLoader::buildModel (parsed, options);
        float in[80], out[80];
        for (int i = 0; i < 80; ++i)
            in[i] = 0.5f * std::sin (0.05f * (float) i);
        model->process (in, out, 80);
        for (float y : out)
            if (! std::isfinite (y))
                __builtin_trap();
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
