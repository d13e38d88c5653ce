#pragma once
#include <juce_core/juce_core.h>
#include <functional>

// Folders and web addresses opened on the desktop, and programs started from the editor, without
// a child process left behind. Tests replace the opener, so that nothing is started.
namespace UiHooks
{
// Opens a folder in the desktop's file manager, or a web address in the browser, through
// xdg-open. False (nothing started) for a folder that does not exist.
using Opener = std::function<bool (const juce::String&)>;
bool openFolder (const juce::File& folder);
bool openAddress (const juce::String& address);
void setOpener (Opener opener);
// Starts a program (first word) with its arguments and returns at once, leaving no child
// process of ours behind; false when it could not be started.
bool startDetached (const juce::StringArray& command);

} // namespace UiHooks
