#include "editor/DeviceNotice.h"
#include "toolkit/NativeTheme.h"

namespace
{
struct Report
{
    AudioDeviceState state;
    std::function<void()> showSettings, useJack;
    juce::Array<DeviceNotice*> notices;
};

Report& report()
{
    static Report r;
    return r;
}

constexpr int buttonWidth = 150, buttonHeight = 26, margin = 10;
} // namespace

namespace AudioDeviceReport
{
void set (const AudioDeviceState& state)
{
    report().state = state;
    for (auto* notice : report().notices)
        notice->update();
}

AudioDeviceState get()
{
    return report().state;
}

void setActions (std::function<void()> showSettings, std::function<void()> useJack)
{
    report().showSettings = std::move (showSettings);
    report().useJack = std::move (useJack);
}
} // namespace AudioDeviceReport

DeviceNotice::DeviceNotice()
{
    report().notices.add (this);
    settingsButton.onClick = []
    {
        if (auto& action = report().showSettings)
            action();
    };
    jackButton.onClick = []
    {
        if (auto& action = report().useJack)
            action();
    };
    addAndMakeVisible (settingsButton);
    addChildComponent (jackButton);
    update();
}

DeviceNotice::~DeviceNotice()
{
    report().notices.removeFirstMatchingValue (this);
}

void DeviceNotice::update()
{
    const auto state = report().state;
    jackButton.setVisible (state.jackRunning);
    detail = state.jackRunning ? "Rigmora neither hears nor plays. A JACK server is running: play through it, "
                                 "or choose a device in the audio settings."
                               : "Rigmora neither hears nor plays. Choose a device in the audio settings.";
    setVisible (state.reported && ! state.deviceOpen);
    resized();
    repaint();
}

void DeviceNotice::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colour (0xf0282628));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (juce::Colour (NativeGUI::NativeTheme::accent));
    g.drawRoundedRectangle (r, 6.0f, 2.0f);

    auto text = getLocalBounds().reduced (margin).withTrimmedRight (buttonWidth + margin);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawText (title, text.removeFromTop (22), juce::Justification::centredLeft, true);
    g.setFont (juce::Font (14.0f));
    g.drawFittedText (detail, text, juce::Justification::topLeft, 3);
}

void DeviceNotice::resized()
{
    auto column = getLocalBounds().reduced (margin).removeFromRight (buttonWidth);
    settingsButton.setBounds (column.removeFromTop (buttonHeight));
    column.removeFromTop (6);
    jackButton.setBounds (column.removeFromTop (buttonHeight));
}
