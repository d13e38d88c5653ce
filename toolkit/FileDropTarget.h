#pragma once
// A panel that takes dropped files. While files are dragged over it, dragOver is set and the
// panel repainted, so that its paintOverChildren can show the drop veil.
#include <juce_gui_basics/juce_gui_basics.h>

class FileDropTarget : public juce::FileDragAndDropTarget
{
public:
    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override { setDragOver (true); }
    void fileDragExit (const juce::StringArray&) override { setDragOver (false); }

    bool dragOver = false;

protected:
    // For filesDropped: the drag is over.
    void endDrag() { setDragOver (false); }

    // A dark rounded veil one pixel inside the area, with the text centred on one line.
    static void paintDropVeil (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
    {
        const auto r = area.reduced (1);
        g.setColour (juce::Colours::black.withAlpha (0.75f));
        g.fillRoundedRectangle (r.toFloat(), 4.0f);
        g.setColour (juce::Colours::white);
        g.setFont (22.0f);
        g.drawFittedText (text, r, juce::Justification::centred, 1, 1.0f);
    }

private:
    void setDragOver (bool over)
    {
        dragOver = over;
        if (auto* panel = dynamic_cast<juce::Component*> (this))
            panel->repaint();
    }
};
