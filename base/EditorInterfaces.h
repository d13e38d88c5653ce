#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// A GUI part tied to one slot (the slot tile): its slot index and the shown gear name.
class VessimoCommunicator
{
public:
    virtual ~VessimoCommunicator() = default;
    virtual int getIndex() = 0;
    virtual void setName (const juce::String& name) = 0;
};

namespace KorvaneGUI::Widgets
{
// Implemented by the top-level editor; children find it by walking up their parent chain.
class MainEditor
{
public:
    virtual ~MainEditor() = default;
    // Installs a dropped or chosen file (a cabinet pack) into the user's data.
    virtual void installFile (const juce::String& fullPath) = 0;
    // Handles a command posted by a child (90210: a slot changed its gear).
    virtual void handleCommand (int command) = 0;

    // Deletes the editor's retired components (posted by every gear change).
    static constexpr int deleteRetiredComponents = 90210;
};
} // namespace KorvaneGUI::Widgets
