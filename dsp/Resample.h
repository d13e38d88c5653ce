#pragma once
// Offline resampling of impulse responses.
#include <juce_audio_basics/juce_audio_basics.h>

// Channel 0 of the source resampled in one pass from sourceRate to targetRate (linear
// phase, highest quality), length n x target / source truncated, every sample scaled by
// sqrt(source / target). Unusable rates or an empty source give an empty one-channel buffer.
juce::AudioBuffer<float> resampleAudioBuffer (juce::AudioBuffer<float> source, float sourceRate, float targetRate);
