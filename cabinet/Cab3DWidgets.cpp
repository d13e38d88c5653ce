/*
 * Draws the cabinet box and the microphone list and keeps them in step with their parameters. The
 * microphone's place lives in two 0..1 parameters: their attachments set posX and posY and call
 * place, while a drag clamps the hot point to the part of the area the speaker count allows and
 * writes back only the axes that moved. The box waits for the model's refresh flag to swap the
 * spinner for the speaker marks and microphone, and it copies the model's picture only when the
 * change flag is set. The list mirrors the "mic" and angle parameters and copies the chosen item's
 * picture onto the box's microphone.
 */
#include "cabinet/Cab3DWidgets.h"
#include "cabinet/CabFiles.h"
#include "base/DataFolders.h"
#include "toolkit/EmbeddedResources.h"
#include "toolkit/FileChoosers.h"

namespace Cab3DView
{
juce::Image embeddedImage (const juce::String& fileName)
{
    // An absent or empty resource gives a null image, so callers check isValid before drawing.
    const auto [data, size] = EmbeddedResources::findByFilename (fileName);
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageCache::getFromMemory (data, size);
}

const juce::StringArray& micNames()
{
    // Built once on first use from the model's name table; its index order is the order of the
    // "mic" values.
    static const juce::StringArray names (Cab3DDSP::micModels, Cab3DDSP::micCount);
    return names;
}

juce::Rectangle<float> reachableArea (juce::Rectangle<float> area, int speakers)
{
    // Example: a 200 x 100 area keeps its top-left 100 x 50 with one speaker, its left 100 x 100
    // with three and its top 200 x 50 with two; any other count keeps it whole.
    if (speakers == 1 || speakers == 3)
        area.setWidth (area.getWidth() / 2.0f);
    if (speakers == 1 || speakers == 2)
        area.setHeight (area.getHeight() / 2.0f);
    return area;
}

juce::Result writeResponseWav (const juce::File& target, const juce::AudioBuffer<float>& response, double rate)
{
    return CabFiles::writeResponseWav (target, response, rate);
}

juce::File convertedIRFolder()
{
    const juce::File folder (getUserDataFolder() + "Converted IRs");
    folder.createDirectory();
    return folder;
}
} // namespace Cab3DView

//==============================================================================
Cab3DSpeaker::Cab3DSpeaker() : image (Cab3DView::embeddedImage ("Speaker.png"))
{
    // The marks take no mouse events, which go on to the components beneath them.
    setInterceptsMouseClicks (false, false);
}

void Cab3DSpeaker::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;
    g.setOpacity (0.16f);
    g.drawImage (image, getLocalBounds().toFloat(),
                 juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

//==============================================================================
Cab3DMic::Cab3DMic (Cab3DDSP::Cab3DProcessing& m)
    : model (m),
      image (Cab3DView::embeddedImage ("Dynamic57VStraight.png"))
{
    // A starting size; the width also sets the hot point's offset, 63 / 4 = 15 across and 63 / 8 =
    // 7 down.
    setBounds (30, 30, 63, 63);
}

void Cab3DMic::setParameters (juce::RangedAudioParameter& x, juce::RangedAudioParameter& y)
{
    // Each callback stores its 0..1 value and moves the microphone; sendInitialUpdate then applies
    // both current values at once.
    xAttachment = std::make_unique<juce::ParameterAttachment> (x,
                                                               [this] (float v)
                                                               {
                                                                   posX = v;
                                                                   place();
                                                               });
    yAttachment = std::make_unique<juce::ParameterAttachment> (y,
                                                               [this] (float v)
                                                               {
                                                                   posY = v;
                                                                   place();
                                                               });
    xAttachment->sendInitialUpdate();
    yAttachment->sendInitialUpdate();
}

void Cab3DMic::setArea (juce::Rectangle<int> area)
{
    areaX = (float) area.getX();
    areaY = (float) area.getY();
    areaWidth = (float) area.getWidth();
    areaHeight = (float) area.getHeight();
    place();
}

juce::Point<int> Cab3DMic::hotPointAt (juce::Point<int> topLeft) const
{
    return topLeft + juce::Point<int> (getWidth() / 4, getWidth() / 8);
}

juce::Point<int> Cab3DMic::getHotPoint() const
{
    return hotPointAt (getPosition());
}

void Cab3DMic::place()
{
    // Inverse of the drag mapping: the hot point lands at the area's origin plus value times size.
    // Area (8, 8, 200, 100) with 0.25 and 0.5 puts the hot point at (58, 58) and the top-left at
    // (43, 51).
    setTopLeftPosition ((int) (posX * areaWidth + areaX - (float) (getWidth() / 4)),
                        (int) (posY * areaHeight + areaY - (float) (getWidth() / 8)));
}

void Cab3DMic::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
        return;
    }
    dragger.startDraggingComponent (this, e);
}

void Cab3DMic::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    // Kept so an axis whose step leaves the reachable area can fall back to its old coordinate.
    const auto old = getPosition();
    dragger.dragComponent (this, e, nullptr);

    // A step that would leave the reachable area keeps the old coordinate on that axis.
    const auto allowed = Cab3DView::reachableArea ({ areaX, areaY, areaWidth, areaHeight }, model.getSpeakerCount());
    auto topLeft = getPosition();
    const auto hot = hotPointAt (topLeft).toFloat();
    if (hot.x < allowed.getX() || hot.x > allowed.getRight())
        topLeft.x = old.x;
    if (hot.y < allowed.getY() || hot.y > allowed.getBottom())
        topLeft.y = old.y;

    // A place that was already outside (the area or the speakers changed) is brought inside.
    auto h = hotPointAt (topLeft).toFloat();
    // jmax keeps each upper bound at or above its lower bound, as jlimit requires.
    h = { juce::jlimit (allowed.getX(), juce::jmax (allowed.getX(), allowed.getRight()), h.x),
          juce::jlimit (allowed.getY(), juce::jmax (allowed.getY(), allowed.getBottom()), h.y) };
    topLeft = h.toInt() - juce::Point<int> (getWidth() / 4, getWidth() / 8);
    setTopLeftPosition (topLeft);

    // Without both attachments, or with a zero-size area that would divide by zero, the microphone
    // moves but no value is written.
    if (xAttachment == nullptr || yAttachment == nullptr || areaWidth <= 0.0f || areaHeight <= 0.0f)
        return;
    // Only an axis that moved changes its value: one that kept its place keeps its exact value.
    const auto final = hotPointAt (topLeft).toFloat();
    // Example: area x 8 and width 200 with the hot point at 108 writes 0.5; values are clamped to
    // 0..1.
    if (topLeft.x != old.x)
        xAttachment->setValueAsCompleteGesture (juce::jlimit (0.0f, 1.0f, (final.x - areaX) / areaWidth));
    if (topLeft.y != old.y)
        yAttachment->setValueAsCompleteGesture (juce::jlimit (0.0f, 1.0f, (final.y - areaY) / areaHeight));
    place(); // onto the exact place of the stored values
}

void Cab3DMic::mouseDoubleClick (const juce::MouseEvent&)
{
    if (xAttachment == nullptr || yAttachment == nullptr)
        return;
    // Both values go back to 0.25, the place posX and posY start from.
    xAttachment->setValueAsCompleteGesture (0.25f);
    yAttachment->setValueAsCompleteGesture (0.25f);
}

void Cab3DMic::paint (juce::Graphics& g)
{
    // Kept in proportion from the top-left, where the capsule and so the hot point are.
    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat(),
                     juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop);
}

juce::Result Cab3DMic::saveResponseTo (const juce::File& target) const
{
    double rate = 0.0;
    // rate is an out value that the convolver fills alongside the response.
    const auto response = model.convolver.getStoredResponse (rate);
    return Cab3DView::writeResponseWav (target, response, rate);
}

juce::PopupMenu Cab3DMic::createMenu()
{
    juce::PopupMenu menu;
    // The menu runs asynchronously, so its callback checks through a SafePointer that the
    // microphone still exists.
    juce::Component::SafePointer<Cab3DMic> self (this);
    menu.addItem (saveItemText,
                  [self]
                  {
                      if (self != nullptr)
                          self->chooseFileAndSave();
                  });
    return menu;
}

void Cab3DMic::chooseFileAndSave()
{
    // The dialog opens in the converted-IR folder with a .wav extension; its save step hands back
    // saveResponseTo's Result.
    openSaveDialog ({ "Convert 3D Cab To IR",
                      Cab3DView::convertedIRFolder().getFullPathName(),
                      ".wav",
                      "IR",
                      this,
                      [this] (const juce::File& file) { return saveResponseTo (file); },
                      {} });
}

//==============================================================================
Cab3DBox::Cab3DBox (Cab3DDSP::Cab3DProcessing& m) : mic (m), model (m)
{
    // The spinner shows until refresh; the speaker marks and the microphone start hidden.
    addAndMakeVisible (spinner);
    spinner.setPercentageDisplay (false);
    for (int i = 0; i < 4; ++i)
        addChildComponent (speakers.add (new Cab3DSpeaker()));
    addChildComponent (mic);
    // Registers this box so that handleWake calls refresh; the destructor detaches it.
    KorvaneBase::MessageWaker::attach (*this);
    // A model that loaded before this view existed shows at once.
    refresh();
}

Cab3DBox::~Cab3DBox()
{
    KorvaneBase::MessageWaker::detach (*this);
}

void Cab3DBox::refresh()
{
    // exchange reads and clears the model's flag in one step, so each announcement is taken over
    // once.
    if (! model.viewRefresh.exchange (false))
        return;
    for (auto* s : speakers)
        s->setVisible (true);
    mic.setVisible (true);
    spinner.setVisible (false);
    pictureShown = true;
    speakerCount = model.getSpeakerCount();
    // Runs after every mark is made visible, so resized can hide the marks that the new speaker
    // count leaves out.
    resized();
    repaint();
}

void Cab3DBox::paint (juce::Graphics& g)
{
    if (! pictureShown)
        return;
    // The picture is copied only when the model announces a new one; otherwise the cached copy is
    // drawn.
    if (model.pictureChanged.exchange (false))
        picture = model.getPicture();
    if (picture.isValid())
        g.drawImage (picture, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void Cab3DBox::resized()
{
    const int w = getWidth(), h = getHeight();
    spinner.setBounds (w / 2 - w / 8, h / 2 - w / 8, w / 4, w / 4);

    // Offset and size of the speaker grid, in proportion to the box: w = 254 and h = 278 give l =
    // 22, t = 42, E = 209 and G = 198.
    const float d = 0.08745247f * (float) w, e = 0.82509506f * (float) w;
    const float f = 0.15351258f * (float) h, gh = 0.7137901f * (float) h;
    const int E = juce::jmax (0, (int) e), G = juce::jmax (0, (int) gh);
    int l = (int) d, t = (int) f;
    // Fewer speakers move the grid's corner: three shift it right by E / 4, two shift it down by G
    // / 2, one does both; one speaker with the numbers above gives l = 74 and t = 141.
    if (speakerCount == 3)
        l += E / 4;
    else if (speakerCount == 2)
        t += G / 2;
    else if (speakerCount == 1)
        l += E / 4, t += G / 2;

    // The mic area is the grid inset 8 px on each side; with four speakers and the numbers above
    // it is (30, 50, 193, 182).
    micArea = { l + 8, t + 8, E > 16 ? E - 16 : 0, G > 16 ? G - 16 : 0 };
    mic.setArea (micArea);

    // Marks are squares 8 px smaller than a cell's height, two by two: cw = 96 and ch = 91 give s
    // = 83 and x0 = 37.
    const int cw = (E - 16) / 2, ch = (G - 16) / 2;
    const int s = ch < 9 ? 0 : ch - 8;
    const int x0 = cw < 9 ? l + 8 + 4 - s / 2 : l + 8 + cw / 2 - s / 2;
    for (int i = 0; i < speakers.size(); ++i)
    {
        // Mark i is shown while i is below the count, except mark 1 with three speakers, which
        // leaves marks 0 and 2.
        const bool shown = speakerCount > i && ! (i == 1 && speakerCount == 3);
        auto* speaker = speakers[i];
        speaker->setBounds (x0 + (i % 2) * cw, t + 12 + (i / 2) * ch, s, s);
        // Shown marks appear only once the spinner is hidden, so none show while a cabinet loads.
        if (! shown)
            speaker->setVisible (false);
        else if (! spinner.isVisible())
            speaker->setVisible (true);
    }
}

//==============================================================================
MicSelectorItem::MicSelectorItem (const juce::String& name, const juce::String& baseName,
                                  std::function<void (const juce::String&)> callback)
    : onClick (std::move (callback)),
      imageBaseName (baseName),
      selected (name == "Dynamic 57V"),
      displayName (name)
{
    // The item named "Dynamic 57V" starts selected until select runs; angled starts false, so the
    // straight picture loads.
    reloadImage();
}

void MicSelectorItem::reloadImage()
{
    // The base name is the display name without spaces, so "Dynamic 57V" loads
    // "Dynamic57VStraight.png" or "Dynamic57VAngled.png".
    image = Cab3DView::embeddedImage (imageBaseName + (angled ? "Angled.png" : "Straight.png"));
}

void MicSelectorItem::mouseDown (const juce::MouseEvent&)
{
    // Reports the name rather than an index; chooseByName maps it back to the item's position.
    if (onClick)
        onClick (displayName);
}

void MicSelectorItem::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int bw = juce::jmax (w - 8, 0), bh = juce::jmax (h - 8, 0);
    const int iw = juce::jmax (bw - 20, 0), ih = juce::jmax (bh - 20, 0);
    const int left = 4;

    // Angled pictures are drawn unshifted except for the side-addressed microphones.
    static const juce::StringArray sideAddressed { "Condenser U47F", "Dynamic 906", "Condenser 87", "Condenser 414",
                                                   "Ribbon 121" };
    // Example: iw = 60 shifts the picture right by 15 px unless the rule above leaves it
    // unshifted.
    const int shift = angled && ! sideAddressed.contains (displayName) ? 0 : (int) (0.25f * (float) iw);

    if (image.isValid())
        g.drawImage (image, juce::Rectangle<float> ((float) (left + 10 + shift), 8.0f, (float) iw, (float) ih),
                     juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop);

    const juce::Rectangle<float> box ((float) left, 0.0f, (float) bw, (float) bh);
    g.setColour (juce::Colours::white.withAlpha (selected ? 0.16f : 0.1f));
    g.fillRoundedRectangle (box, 4.0f);
    if (selected)
    {
        g.setColour (juce::Colours::white.withAlpha (0.15f));
        g.drawRoundedRectangle (box, 4.0f, 2.0f);
    }
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.setFont (12.0f);
    // The name fills the frame's bottom 22 px on one line without shrinking.
    g.drawFittedText (displayName, left, bh - 22, bw, 22, juce::Justification::centred, 1, 1.0f);
}

//==============================================================================
MicSelector::MicSelector (Cab3DMic& m) : mic (m)
{
    // One item per name in micNames order, so an item's index equals its "mic" value.
    for (const auto& name : Cab3DView::micNames())
        list.addAndMakeVisible (items.add (new MicSelectorItem (name, name.removeCharacters (" "),
                                                                [this] (const juce::String& n) { chooseByName (n); })));
    viewport.setViewedComponent (&list, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
}

void MicSelector::setParameter (juce::RangedAudioParameter& micParameter)
{
    // The value is truncated to an item index; the initial update selects the current microphone
    // at once.
    micAttachment = std::make_unique<juce::ParameterAttachment> (micParameter, [this] (float v) { select ((int) v); });
    micAttachment->sendInitialUpdate();
}

void MicSelector::setParameter45 (juce::RangedAudioParameter& angleParameter)
{
    angleAttachment =
        std::make_unique<juce::ParameterAttachment> (angleParameter, [this] (float v) { setAngled (v != 0.0f); });
    angleAttachment->sendInitialUpdate();
}

void MicSelector::select (int index)
{
    selectedIndex = index;
    for (int i = 0; i < items.size(); ++i)
    {
        items[i]->selected = i == index;
        // Pictures are reloaded here as well, since setAngled changes them through this method.
        items[i]->reloadImage();
        items[i]->repaint();
    }
    // OwnedArray gives null for an index out of range; then the index is still stored but the
    // microphone's picture stays as it was.
    if (auto* item = items[index])
    {
        mic.image = item->image;
        mic.repaint();
        // The chosen microphone scrolls into view.
        const int top = viewport.getViewPositionY(), height = viewport.getViewHeight();
        // Scrolls only when the item is partly out of view, aligning its top or its bottom with
        // the view.
        if (item->getY() < top)
            viewport.setViewPosition (0, item->getY());
        else if (item->getBottom() > top + height)
            viewport.setViewPosition (0, item->getBottom() - height);
    }
}

void MicSelector::setAngled (bool angledNow)
{
    angled = angledNow;
    for (auto* item : items)
        item->angled = angledNow;
    // Reselecting reloads every item's picture and copies the new one onto the cabinet box's
    // microphone.
    select (selectedIndex);
}

void MicSelector::chooseByName (const juce::String& name)
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->displayName == name && micAttachment != nullptr)
        {
            micAttachment->setValueAsCompleteGesture ((float) i);
            return;
        }
}

void MicSelector::step (int direction)
{
    const int count = items.size();
    if (count == 0)
        return;
    // Adding count before the second % keeps the result non-negative: index 0 with a negative
    // direction gives count - 1; a zero direction counts as +1.
    const int next = ((selectedIndex + (direction < 0 ? -1 : 1)) % count + count) % count;
    chooseByName (items[next]->displayName);
}

void MicSelector::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.fillRoundedRectangle (4.0f, 0.0f, (float) getWidth() - 8.0f, (float) getHeight(), 4.0f);
}

void MicSelector::resized()
{
    viewport.setBounds (getLocalBounds().reduced (4));
    // Items are squares 90% of the viewport's width, stacked with no gap: a 94 px wide viewport
    // gives 84 px items, and the list grows to hold them all.
    const int side = juce::jmax (0, (int) ((float) viewport.getWidth() * 0.9f));
    for (int i = 0; i < items.size(); ++i)
        items[i]->setBounds (0, i * side, side, side);
    list.setSize (getWidth(), items.size() * side);
}
