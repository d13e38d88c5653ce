#pragma once
// The cab loader view's cabinet box with its speaker marks and draggable microphone, and the
// microphone selector. Message thread only; the model is read through its atomics and its
// locked getters.
#include "cabinet/Cab3D.h"
#include "base/MessageWaker.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace Cab3DView
{
// The embedded picture of that file name; null when there is none.
juce::Image embeddedImage (const juce::String& fileName);

// The microphone list of the selector, in the order of the "mic" values.
const juce::StringArray& micNames();

// The part of the microphone area (x, y, width, height) that the microphone may reach with
// this many speakers: the top-left quarter for one, the top half for two, the left half for
// three, all of it otherwise.
juce::Rectangle<float> reachableArea (juce::Rectangle<float> area, int speakers);

// CabFiles::writeResponseWav.
juce::Result writeResponseWav (const juce::File& target, const juce::AudioBuffer<float>& response, double rate);

// The folder of exported responses, created when missing: "Converted IRs/" in the user folder.
juce::File convertedIRFolder();
} // namespace Cab3DView

class Cab3DSpeaker : public juce::Component
{
public:
    Cab3DSpeaker();
    void paint (juce::Graphics& g) override;

    juce::Image image;
};

class Cab3DMic : public juce::Component
{
public:
    explicit Cab3DMic (Cab3DDSP::Cab3DProcessing& model);

    // Binds the place to the "x" and "y" parameters; both send their value at once.
    void setParameters (juce::RangedAudioParameter& x, juce::RangedAudioParameter& y);
    // The area the 0..1 place spans, in the parent's coordinates; moves the microphone.
    void setArea (juce::Rectangle<int> area);
    // The point that stands for the place, in the parent's coordinates.
    juce::Point<int> getHotPoint() const;

    // Writes the model's current response to the file; false when nothing was written.
    juce::Result saveResponseTo (const juce::File& target) const;
    // The right-button menu: its one item saves the response.
    juce::PopupMenu createMenu();
    // The save dialog in the converted-IR folder (toolkit/FileChoosers.h), then the response saved
    // to the file chosen.
    void chooseFileAndSave();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    static constexpr const char* saveItemText = "Save Current Cab/Mic position as IR ...";

    float posX = 0.25f, posY = 0.25f;
    float areaX = 0.0f, areaY = 0.0f, areaWidth = 0.0f, areaHeight = 0.0f;
    std::unique_ptr<juce::ParameterAttachment> xAttachment, yAttachment;
    Cab3DDSP::Cab3DProcessing& model;
    juce::Image image;
    juce::ComponentDragger dragger;

private:
    void place();
    juce::Point<int> hotPointAt (juce::Point<int> topLeft) const;

    JUCE_DECLARE_NON_COPYABLE (Cab3DMic)
};

// Shows the model once it has loaded: woken when the loader says the view needs a refresh.
class Cab3DBox : public juce::Component, private KorvaneBase::MessageWaker::Client
{
public:
    explicit Cab3DBox (Cab3DDSP::Cab3DProcessing& model);
    ~Cab3DBox() override;

    // The timer's step: takes over a newly applied cabinet when the model announces one.
    void refresh();
    void paint (juce::Graphics& g) override;
    void resized() override;

    double progress = 2.0; // outside 0..1: the spinner turns without end
    juce::ProgressBar spinner { progress };
    juce::Image picture;
    bool pictureShown = true;
    juce::OwnedArray<Cab3DSpeaker> speakers;
    Cab3DMic mic;
    int speakerCount = 4;
    juce::Rectangle<int> micArea;
    Cab3DDSP::Cab3DProcessing& model;

private:
    void handleWake() override { refresh(); }
    JUCE_DECLARE_NON_COPYABLE (Cab3DBox)
};

class MicSelectorItem : public juce::Component
{
public:
    MicSelectorItem (const juce::String& name, const juce::String& baseName,
                     std::function<void (const juce::String&)> callback);

    // Loads the straight or angled picture for the current angle.
    void reloadImage();
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    bool angled = false;
    std::function<void (const juce::String&)> onClick;
    juce::String imageBaseName;
    bool selected = false;
    juce::Image image;
    juce::String displayName;
};

class MicSelector : public juce::Component
{
public:
    explicit MicSelector (Cab3DMic& mic);

    void setParameter (juce::RangedAudioParameter& micParameter);
    void setParameter45 (juce::RangedAudioParameter& angleParameter);

    void select (int index);
    void setAngled (bool angledNow);
    // Sets "mic" to the first item of that name (through the attachment).
    void chooseByName (const juce::String& name);
    // +1: the next microphone, -1: the previous one, wrapping around at either end.
    void step (int direction);

    void paint (juce::Graphics& g) override;
    void resized() override;

    Cab3DMic& mic;
    bool angled = false;
    int selectedIndex = 1;
    juce::Component list;
    juce::Viewport viewport;
    juce::OwnedArray<MicSelectorItem> items;
    std::unique_ptr<juce::ParameterAttachment> micAttachment, angleAttachment;

private:
    JUCE_DECLARE_NON_COPYABLE (MicSelector)
};
