#pragma once
#include "tools/gfxgen/ImageCatalog.h"
#include <map>

namespace gfxgen
{
// Draws one image of the archive with JUCE's software renderer. Menu icons show a miniature of
// a background that was rendered before them (looked up by name in rendered).
juce::Image renderImage (const ImageSpec& spec, const std::map<juce::String, juce::Image>& rendered);

// Where a background draws the label of one of its controls (absolute layout units).
struct PlacedLabel
{
    juce::String widgetId;
    juce::StringArray lines;     // the label's words, on one or two lines
    juce::Rectangle<float> area; // empty when no place was found
    float fontHeight = 0.0f;
    float horizontalScale = 1.0f; // below 1 where a label had to be condensed to fit
};

// Labels must be readable where the editor shows the panel at its design size: capital
// letters at least this many pixels high.
constexpr float minimumCapHeight = 8.0f;

// The ink height of a capital letter of the labels' font of the given height.
float capHeightOf (float fontHeight);

// How large the editor shows a panel of the kind at its design size (panel pixels per layout
// unit): amps fill the canvas, pedals and rack effects a 348-pixel-high slot.
float slotScaleOf (PanelKind kind);

// The editor's header and footer where they lie over an amp panel (layout units).
std::vector<juce::Rectangle<float>> editorBarsOverAmps();

// The part of a panel that its slot shows (layout units): pedals are cut at both sides.
juce::Rectangle<float> visiblePart (const ImageSpec& s);

// The labels of a background's controls (every widget that isLabelled and lies on the panel),
// each next to its control's picture, clear of every picture, of the other labels and of the
// captions.
std::vector<PlacedLabel> placeLabels (const ImageSpec& background);

// The name of a group of controls (a channel), printed once above the group on panels that
// group their controls: the group's word is left out of its controls' labels.
struct PlacedCaption
{
    juce::String text;
    juce::Rectangle<float> area; // of the text (absolute layout units)
    juce::Range<float> span;     // the group's width: a rule runs from each end to the text
    float fontHeight = 0.0f;
};

std::vector<PlacedCaption> placeCaptions (const ImageSpec& background);

// A two-way switch whose ends pick one of two groups of its panel (channels): drawn as a rocker
// whose pressed half is lit (the top half for on), with the word of the group that each end picks
// printed beside that end.
struct PositionWords
{
    const char* image; // record name of the switch's picture
    const char* on;    // the word of the top end (parameter value 1)
    const char* off;   // the word of the bottom end (parameter value 0)
};

// The position words of a switch picture, or null.
const PositionWords* positionWordsFor (const juce::String& imageName);

// Where a background prints the position words of its switches (absolute layout units): one
// label per word, left of the switch where both words lie clear of every picture and caption
// (the switch's own label keeps the side that the panel's other labels take), else right.
std::vector<PlacedLabel> placePositionWords (const ImageSpec& background);
} // namespace gfxgen
