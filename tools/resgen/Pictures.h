#pragma once
#include <juce_graphics/juce_graphics.h>

// Stand-in pictures of the embedded resources: user-interface icons, microphone pictures, the
// speaker, the default cabinet and the capture pictures. Deterministic.
namespace resgen
{
// The icon named by its file stem ("CogIcon", "PowerIconOrange", ...): a light glyph on a
// transparent square of the given size. Unknown names give a lettered tile.
juce::Image drawIcon (const juce::String& stem, int size);

// A microphone of the model named by the stem ("Condenser87", "Ribbon121", ...), upright or
// turned by 45 degrees.
juce::Image drawMicrophone (const juce::String& model, bool angled);

juce::Image drawSpeaker (int size);
// A cabinet front with its speakers and the label on the grille.
juce::Image drawCabinet (int size, int speakers, const juce::String& label = "MERROW");
juce::Image drawCapturePicture (const juce::String& name, int size);
} // namespace resgen
