/*
 * Shows the shared tempo as editable label text; each edit is parsed, limited, stored in the
 * atomic and written back to the label. When show is false, nothing is added or set up.
 */
#include "toolkit/TempoControl.h"

TempoControl::TempoControl (std::atomic<int>& t, bool show) : tempo (t)
{
    if (! show)
        return;
    addAndMakeVisible (backgroundButton);
    tempoLabel.setText (juce::String (tempo.load()) + " BPM", juce::dontSendNotification);
    addAndMakeVisible (tempoLabel);
    tempoLabel.setEditable (true, false, false);
    tempoLabel.setJustificationType (juce::Justification::centred);
    tempoLabel.onTextChange = [this] { updateTempo(); };
}

void TempoControl::resized()
{
    tempoLabel.setBounds (4, 4, juce::jmax (getWidth() - 8, 0), juce::jmax (getHeight() - 8, 0));
    backgroundButton.setBounds (0, 0, getWidth(), getHeight());
}

int TempoControl::tempoFromText (const juce::String& text)
{
    // Text with no leading number gives 0, so "abc" becomes 30, "450" becomes 300 and "120 BPM"
    // becomes 120.
    const int n = juce::jmin (text.getIntValue(), 300);
    return n <= 30 ? 30 : n;
}

void TempoControl::updateTempo()
{
    const int value = tempoFromText (tempoLabel.getText());
    tempo.store (value);
    // Set without notification so this does not trigger onTextChange again, and an entry of "500"
    // then reads "300 BPM".
    tempoLabel.setText (juce::String (value) + " BPM", juce::dontSendNotification);
}
