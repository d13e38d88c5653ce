#pragma once
// The panels of the sixty-one collection models, one row each in list order, and the layout
// documents generated from them. The layout files under resources/layouts/collection are
// written from this table by tools/panelgen.
#include <juce_core/juce_core.h>

namespace Collection
{
struct PanelRow
{
    const char* displayName;
    bool pedal;                // pedal panel (291 x 475) or amp panel (922 x 518)
    const char* background;    // image path below the panel kind's image folder
    bool backgroundAttribute;  // the background element carries background="AmpPanel" too
    bool fat;                  // knobs read as a ten-column grid of frames
    const char* toggle;        // power toggle "x y w h image"
    int togglePosition;        // knobs written before the toggle
    const char* knobs;         // "id x y w h image; ..." in document order
};

extern const PanelRow panels[];
extern const int panelCount;

// The layout document of a panel row.
juce::String makePanelLayout (const PanelRow& row);

// The document of a display name (exact, case-sensitive), built once; empty for other names.
juce::String panelLayoutFor (const juce::String& displayName);
} // namespace Collection
