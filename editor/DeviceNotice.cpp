/*
 * Keeps one shared audio-device report and every live DeviceNotice in step with it. Notices enter
 * the list in their constructor and leave it in their destructor, and AudioDeviceReport::set
 * stores a new state, then calls update on each. Button clicks read the stored action at click
 * time, so actions set after a notice exists still apply and an unset one does nothing.
 */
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
    // A function-local static, built on first use by any caller.
    static Report r;
    return r;
}

constexpr int margin = 5, titleHeight = 18, lineHeight = 14, buttonHeight = 22, buttonGap = 6;
constexpr int settingsWidth = 124, jackWidth = 90;
// The layout needs 230 by 64 pixels, which the fixed 256 by 66 size covers.
static_assert (DeviceNotice::width >= 2 * margin + settingsWidth + buttonGap + jackWidth);
static_assert (DeviceNotice::height >= 2 * margin + titleHeight + lineHeight + buttonHeight);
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
    // The JACK button starts hidden; update shows it only while state.jackRunning.
    addChildComponent (jackButton);
    update();
}

DeviceNotice::~DeviceNotice()
{
    report().notices.removeFirstMatchingValue (this);
}

void DeviceNotice::update()
{
    // The application looks every few seconds while no device is open: only a change repaints
    // (a component shown or hidden repaints itself), so that an idle editor stays idle.
    const auto state = report().state;
    jackButton.setVisible (state.jackRunning);
    // A default state has reported false, so the notice stays hidden until an application reports.
    setVisible (state.reported && ! state.deviceOpen);
}

void DeviceNotice::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colour (0xf0282628));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (juce::Colour (NativeGUI::NativeTheme::accent));
    g.drawRoundedRectangle (r, 6.0f, 2.0f);

    // Text takes the top rows inside a slightly wider side margin; resized puts the buttons in the
    // bottom row.
    auto text = getLocalBounds().reduced (margin + 2, margin);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawText (title, text.removeFromTop (titleHeight), juce::Justification::centredLeft, true);
    g.setFont (juce::Font (13.0f));
    g.drawText (detail, text.removeFromTop (lineHeight), juce::Justification::centredLeft, true);
}

void DeviceNotice::resized()
{
    auto row = getLocalBounds().reduced (margin).removeFromBottom (buttonHeight);
    settingsButton.setBounds (row.removeFromLeft (settingsWidth));
    row.removeFromLeft (buttonGap);
    jackButton.setBounds (row.removeFromLeft (jackWidth));
}
