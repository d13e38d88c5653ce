#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// What the standalone application knows of its audio device, for the editor to show. A plug-in
// host reports nothing, so the notice never shows there. Message thread only.
struct AudioDeviceState
{
    bool reported = false;    // an application has told its state
    bool deviceOpen = true;   // an audio device is open and playing
    bool jackRunning = false; // a JACK server answers: the application can switch to it
};

namespace AudioDeviceReport
{
// Stores the state and brings every notice up to date at once.
void set (const AudioDeviceState& state);
AudioDeviceState get();
// What the notice's buttons do: open the audio settings, play through JACK.
void setActions (std::function<void()> showSettings, std::function<void()> useJack);
} // namespace AudioDeviceReport

// The editor's notice that no audio device is open: the rig neither hears nor plays. It offers the
// audio settings and, while a JACK server runs, JACK. A small panel (title, one line, a row of
// buttons) for a free corner of the editor: it must hide no control.
class DeviceNotice : public juce::Component
{
public:
    DeviceNotice();
    ~DeviceNotice() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    // Shown while an application reports no open device; the JACK button while a server runs. A
    // report of what it already shows repaints nothing.
    void update();

    static constexpr const char* title = "No audio device is open";
    static constexpr const char* detail = "Rigmora neither hears nor plays.";
    // The size the editor gives it.
    static constexpr int width = 256, height = 66;

    juce::TextButton settingsButton { "Audio Settings ..." }, jackButton { "Use JACK" };
};
