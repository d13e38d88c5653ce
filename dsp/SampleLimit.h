#pragma once

namespace ModellingDSP::KorvaneDSP
{
// The largest sample gear takes in (+24 dB over full scale, as the rig's input and the amps'
// own clamp): far beyond any playing level, small enough that no recursive state overflows.
inline constexpr float sampleLimit = 16.0f;
} // namespace ModellingDSP::KorvaneDSP
