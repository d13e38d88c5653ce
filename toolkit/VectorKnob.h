#pragma once
#include "toolkit/Knob.h"

namespace KorvaneGUI::Widgets
{
// A knob drawn with paths: a split track with three marker dots, a value arc, a body and a
// pointer dot; brighter while the mouse is over it. Everything but drawing is the Knob's.
class VectorKnob : public Knob
{
public:
    VectorKnob();

    // 0: the value arc runs from the minimum to the value; 1: from the centre; 2: to the maximum.
    int arcMode = 0;
    bool hovered = false;

    // Value angle in degrees (0 at the top, clockwise) for a proportion of the travel.
    static float valueAngle (double proportion);
    // The value arc's start and end angle in degrees; empty when no arc is drawn.
    static juce::Range<float> valueArc (int arcMode, double proportion);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

protected:
    // The colours of a drawing: track, marker dots and body in base (the body at bodyAlpha),
    // the value arc and the pointer dot.
    struct Palette
    {
        juce::Colour base, valueArc;
        float bodyAlpha;
        juce::Colour pointer;
    };
    void paintWith (juce::Graphics& g, const Palette& palette);
};

// A horizontal slider drawn with paths: a track, a bar growing from the centre towards the
// thumb, and a round thumb; brighter while the mouse is over it.
class VectorSlider : public Knob
{
public:
    VectorSlider();

    bool hovered = false;

    // Thumb centre x for a proportion of the travel in a slider of the width.
    static float thumbX (int width, float proportion);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
};
} // namespace KorvaneGUI::Widgets
