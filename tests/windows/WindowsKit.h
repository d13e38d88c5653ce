#pragma once
#include "tests/testkit/StandaloneRig.h"
#include <gtest/gtest.h>
#include "cabinet/Cab3DComponent.h"
#include "tests/cabloader/CabLoaderTestKit.h"
#include "editor/FileDialogs.h"
#include "editor/PluginEditor.h"
#include "base/DataFolders.h"
#include "tests/gallery/GalleryKit.h"
#include "tests/testkit/TestKit.h"

namespace windows
{
// Answers menus and file dialogs in place of the user: the last menu shown is kept with its
// callback; a dialog is kept as "title|folder|patterns|save" (with "|file" when it starts on a
// file) and answered with the next queued path (or cancelled when none is queued); a
// message box is kept as "title|text" and answered with the next queued button text (or its last
// button, the one Escape presses, when none is queued). With onScreen, dialogs and message boxes
// are shown as the system shows them and answered through their own name field and buttons; the
// screen bounds of each are kept.
struct FakeUser
{
    FakeUser()
    {
        UiHooks::setMenuShower (
            [this] (const juce::PopupMenu& menu, juce::PopupMenu::Options options, std::function<void (int)> f)
            {
                lastMenu = menu;
                lastTarget = options.getTargetComponent();
                onResult = std::move (f);
                ++menusShown;
            });
        UiHooks::setChooser (
            [this] (UiHooks::ChooserRequest request)
            {
                requests.add (request.title + "|" + request.initialFolder + "|" + request.patterns
                              + (request.save ? "|save" : "|open")
                              + (request.initialFile.isNotEmpty() ? "|" + request.initialFile : juce::String()));
                if (onScreen)
                {
                    answerOnScreen (std::move (request));
                    return;
                }
                if (answers.isEmpty())
                    return;
                const auto path = answers[0];
                answers.remove (0);
                request.onChosen (path);
            });
        UiHooks::setOpener (
            [this] (const juce::String& target)
            {
                opened.add (target);
                return true;
            });
        UiHooks::setMessageBoxShower (
            [this] (UiHooks::MessageBoxRequest request)
            {
                messages.add (request.title + "|" + request.text);
                const auto button =
                    buttonAnswers.isEmpty() ? request.buttons[request.buttons.size() - 1] : buttonAnswers[0];
                buttonAnswers.remove (0);
                if (onScreen)
                {
                    UiHooks::showSystemMessageBox (std::move (request));
                    if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
                    {
                        messageBounds.add (box->getScreenBounds());
                        pressButton (*box, button);
                    }
                    return;
                }
                if (request.onResult)
                    request.onResult (juce::jmax (0, request.buttons.indexOf (button)));
            });
    }

    ~FakeUser()
    {
        UiHooks::setMenuShower (nullptr);
        UiHooks::setChooser (nullptr);
        UiHooks::setOpener (nullptr);
        UiHooks::setMessageBoxShower (nullptr);
    }

    // Chooses the item of the last menu with this text; false when there is none.
    bool choose (const juce::String& text)
    {
        const int id = UiHooks::findMenuItem (lastMenu, text);
        if (id == 0 || ! onResult)
            return false;
        auto f = onResult;
        f (id);
        return true;
    }

    juce::StringArray items() const { return UiHooks::describeMenu (lastMenu); }

    // Shows the system's dialog, types the next queued path into its name field and presses its
    // Save or Open button (Cancel when none is queued).
    void answerOnScreen (UiHooks::ChooserRequest request)
    {
        const auto okText = request.save ? "Save" : "Open";
        UiHooks::showSystemChooser (std::move (request));
        auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
        if (box == nullptr)
            return;
        dialogBounds.add (box->getScreenBounds());
        if (answers.isEmpty())
        {
            pressButton (*box, "Cancel");
            return;
        }
        if (auto* browser = findBelow<juce::FileBrowserComponent> (*box))
            browser->setFileName (answers[0]);
        answers.remove (0);
        pressButton (*box, okText);
    }

    // The first component below `c`, depth first, that is a Kind and passes the test.
    template <typename Kind>
    static Kind* findBelow (
        juce::Component& c, const std::function<bool (Kind&)>& test = [] (Kind&) { return true; })
    {
        for (auto* child : c.getChildren())
        {
            if (auto* found = dynamic_cast<Kind*> (child); found != nullptr && test (*found))
                return found;
            if (auto* found = findBelow<Kind> (*child, test))
                return found;
        }
        return nullptr;
    }

    // Clicks the window's button with this text (the action comes as a message, as from a click).
    static void pressButton (juce::Component& window, const juce::String& text)
    {
        if (auto* button =
                findBelow<juce::Button> (window, [&text] (juce::Button& b) { return b.getButtonText() == text; }))
            button->triggerClick();
        else
            ADD_FAILURE() << "no button \"" << text << "\" in " << window.getName();
    }

    juce::PopupMenu lastMenu;
    juce::Component* lastTarget = nullptr;
    std::function<void (int)> onResult;
    int menusShown = 0;
    juce::StringArray answers, requests, opened, messages, buttonAnswers;
    bool onScreen = false;
    juce::Array<juce::Rectangle<int>> dialogBounds, messageBounds;
};

// A prepared processor with the stand-in artwork and its editor shown on the screen.
struct Rig
{
    std::unique_ptr<Vessimov2AudioProcessor> processor;
    std::unique_ptr<Vessimov2AudioProcessorEditor> editor;
    juce::AudioBuffer<float> buffer { 2, 256 };
    juce::MidiBuffer midi;

    Rig()
    {
        processor = testkit::makeStandaloneProcessor();
        runBlocks();
    }

    ~Rig()
    {
        close();
        processor.reset();
    }

    Vessimov2AudioProcessorEditor& open (bool onDesktop = false)
    {
        editor.reset (dynamic_cast<Vessimov2AudioProcessorEditor*> (processor->createEditor()));
        if (onDesktop)
        {
            gallery::installQuietXErrorHandler();
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0);
            editor->setVisible (true);
            testkit::pumpUntil ([this] { return editor->isShowing(); });
            testkit::drainMessages();
        }
        return *editor;
    }

    void close()
    {
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();
        editor.reset();
    }

    MainMenu& menu() { return *editor->mainMenu; }

    void runBlocks (int n = 2)
    {
        for (int i = 0; i < n; ++i)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
        }
        midi.clear();
    }

    void settle()
    {
        runBlocks();
        testkit::drainMessages();
        runBlocks();
        testkit::drainMessages();
    }

    juce::RangedAudioParameter& parameter (const char* id)
    {
        return *processor->parameters.valueTreeState.getParameter (id);
    }
    void set (const char* id, float value)
    {
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value));
    }
    float get (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    // The mouse as the window system gives it: through the peer of the window under it (the
    // editor's, or a popup menu's), at a point of the editor's canvas.
    void mouse (juce::Component& target, juce::Point<int> at, juce::ModifierKeys mods)
    {
        auto* peer = target.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto screen = target.localPointToGlobal (at);
        juce::Desktop::setMousePosition (screen);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (screen.toFloat()),
                                mods, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    // Moves onto the component's centre, presses and releases the left button.
    void click (juce::Component& c)
    {
        const auto at = c.getLocalBounds().getCentre();
        mouse (c, at, {});
        mouse (c, at, juce::ModifierKeys::leftButtonModifier);
        mouse (c, at, {});
        testkit::drainMessages();
    }

    // Keys as the window system gives them: to the editor's peer, which hands them to the
    // component with the keyboard focus.
    void press (const juce::KeyPress& key)
    {
        ASSERT_NE (editor->getPeer(), nullptr);
        editor->getPeer()->handleKeyPress (key);
        testkit::drainMessages();
    }
    void type (const juce::String& text)
    {
        for (auto ch : text)
            press (juce::KeyPress ((int) ch, {}, ch));
    }

    juce::Image screenshot (const juce::String& name)
    {
        testkit::drainMessages();
        auto image = gallery::snapshot (*editor);
        gallery::savePicture (image, name);
        return image;
    }
};
// The places the gear preset and IR save dialogs open from: a rig with gear in its amp slot and,
// in its editor as its slot holds it, the cab view of a cab loader whose response is ready.
struct SavingRig
{
    Rig rig;
    CabLoaderProcessor cab;
    std::unique_ptr<Cab3DComponent> cabView;
    juce::File moduleFolder; // where "Save <gear> Preset ..." saves

    // False (with the test's failure) when the gear or the view is not there.
    bool open()
    {
        rig.open();
        auto& slot = rig.processor->presetManager.ampSlot;
        slot.setGear ("_Torbek", nullptr, false);
        EXPECT_NE (slot.getNewestGear(), nullptr);
        if (slot.getNewestGear() == nullptr)
            return false;
        moduleFolder = PresetManager::getModulePresetFolder (*slot.getNewestGear());
        cab.prepare ({ 48000.0, 256, 2 });
        cabView.reset (dynamic_cast<Cab3DComponent*> (cab.getCustomEditor()));
        EXPECT_NE (cabView, nullptr);
        if (cabView == nullptr)
            return false;
        EXPECT_TRUE (cabloadertest::settle (cab));
        rig.editor->addAndMakeVisible (*cabView);
        return true;
    }

    ~SavingRig()
    {
        cabView.reset();
        cab.customEditorDeleted();
    }

    void openGearSave() { rig.processor->presetManager.doAction (&rig.processor->presetManager.ampSlot, 0); }

    // The cab view's "Save Current Cab/Mic position as IR ...".
    void openIRSave()
    {
        const auto micMenu = cabView->cabBox.mic.createMenu();
        juce::PopupMenu::MenuItemIterator items (micMenu);
        ASSERT_TRUE (items.next());
        EXPECT_EQ (items.getItem().text, "Save Current Cab/Mic position as IR ...");
        items.getItem().action();
    }
};
} // namespace windows
