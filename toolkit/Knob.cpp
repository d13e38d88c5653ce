/*
 * Implements the filmstrip knob and the three-position switch. Knob paints the frame chosen from
 * its value and, while hovered, shows the value bubble held by popupManager, which is refreshed on
 * drags and value changes. A right click opens a menu with automation, a reset and an editable
 * value label inside labelHolder. Switch3 reuses the knob's drawing from a three-cell strip and
 * replaces dragging with a click that steps its value.
 */
#include "toolkit/Knob.h"
#include "toolkit/Background.h"
#include "toolkit/Filmstrip.h"
#include "toolkit/Numbers.h"
#include "toolkit/RepaintLimiter.h"

namespace KorvaneGUI::Widgets
{
void LabelHolder::resized()
{
    if (auto* child = getChildComponent (0))
    {
        const int h = getHeight();
        // Example: the 60 x 25 holder used in the menu puts its label at x 12, 48 pixels wide.
        child->setBounds (h / 2, 0, juce::jmax (getWidth() - h / 2, 0), h);
    }
}

// Sixteen entries; getPopupText truncates the value to pick one and shows nothing outside 0..15.
const juce::StringArray Knob::divisionNames { " 1/1 ",  " 1/1 * ",  " 1/1 T ",  " 1/2 ", " 1/2 * ", " 1/2 T ",
                                              " 1/4 ",  " 1/4 * ",  " 1/4 T ",  " 1/8 ", " 1/8 * ", " 1/8 T ",
                                              " 1/16 ", " 1/16 * ", " 1/16 T ", " 1/32 " };

Knob::Knob()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setNumDecimalPlacesToDisplay (2);

    valueLabel.setEditable (true, false, false);
    labelHolder.addAndMakeVisible (valueLabel);
    // Text typed into the menu's label is parsed back into a value and set asynchronously.
    valueLabel.onTextChange = [this]
    { setValue (getValueFromText (valueLabel.getText()), juce::sendNotificationAsync); };
    // Under fast automation a knob is drawn at most 30 times a second, the last value always.
    RepaintLimiter::install (*this);
}

Knob::~Knob()
{
    // The attachment stops listening before the slider goes.
    attachment.reset();
}

juce::PopupMenu Knob::createKnobMenu()
{
    juce::PopupMenu menu;
    if (showAutomation)
        menu.addSubMenu ("Automation", createSlotList (*this), true);

    // A menu item can run after the knob is gone, and the safe pointer turns that case into a
    // no-op.
    juce::Component::SafePointer<Knob> alive (this);
    menu.addSeparator();
    menu.addItem ("Set To Default", true, false,
                  [alive]
                  {
                      if (alive != nullptr)
                          alive->setValue (alive->getDoubleClickReturnValue(), juce::sendNotificationAsync);
                  });
    menu.addSeparator();

    // The label is refreshed each time the menu is built, so it always starts at the current
    // value.
    valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
    // The holder is shown at 60 x 25, and clicking it does not trigger the menu, so the label can
    // be edited in place.
    menu.addCustomItem (1, labelHolder, 60, 25, false, nullptr, {});
    return menu;
}

void Knob::doAutomationMenu()
{
    showWidgetMenu (createKnobMenu(), *this);
}

int Knob::getFrameIndex()
{
    // Three-frame knobs take the frame straight from the truncated value. Other knobs map their
    // proportion; for example, 60 frames with the offset at 0.25 give 58 x 0.25 = 14.5, which
    // rounds to the even 14.
    if (frames == 3)
        return juce::jlimit (0, 2, Numbers::truncateToInt (getValue()));
    return Filmstrip::chooseFrame ((float) valueToProportionOfLength (getValue()), frames, wantsOffset);
}

juce::String Knob::getPopupText()
{
    if (tempo)
    {
        // Example: a value of 4.7 truncates to 4, which shows " 1/2 * ".
        const int index = Numbers::truncateToInt (getValue());
        return juce::isPositiveAndBelow (index, divisionNames.size()) ? divisionNames[index] : juce::String();
    }
    // The value with the bound parameter's unit, when it has one.
    auto text = getTextFromValue (getValue());
    if (parameterManager != nullptr && parameterId.isNotEmpty())
        if (auto* parameter = parameterManager->valueTreeState.getParameter (parameterId))
            if (const auto unit = parameter->getLabel(); unit.isNotEmpty())
                text << " " << unit;
    return text;
}

void Knob::updatePopup()
{
    auto* popup = popupManager.getComponent();
    if (popup == nullptr)
        return;

    popup->text = getPopupText();
    // The width follows the text at 14 points plus 30 pixels, and x is shifted so the bubble's
    // centre stays put.
    const int w = juce::Font (14.0f).getStringWidth (popup->text) + 30;
    const auto old = popup->getBounds();
    popup->setBounds (old.getX() + old.getWidth() / 2 - w / 2, old.getY(), w, old.getHeight());
    popup->repaint();
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    // The right button opens the menu and never reaches the slider, so no drag starts.
    if (isRightButtonPress (e))
    {
        doAutomationMenu();
        return;
    }
    juce::Slider::mouseDown (e);
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    juce::Slider::mouseDrag (e);
    updatePopup();
}

void Knob::mouseEnter (const juce::MouseEvent&)
{
    auto* popup = popupManager.getComponent();
    // No bubble is shown while automationSlot is non-zero or while there is no popup.
    if (automationSlot != 0 || popup == nullptr)
        return;

    juce::Point<int> origin;
    // The knob's bounds are offset by the enclosing Background's position, or by nothing when
    // there is none.
    if (auto* background = findParentComponentOfClass<Background>())
        origin = background->getPosition();

    const auto b = getBounds();
    // The bubble is 35% wider than the knob and centred under it; a 40-wide knob at x 100 gets a
    // 54-wide bubble starting at x 93.
    const int pw = (int) ((float) b.getWidth() * 1.35f);
    juce::Rectangle<int> area (origin.x + b.getX() + b.getWidth() / 2 - pw / 2, origin.y + b.getY() + b.getHeight(), pw,
                               35);
    // A gear panel's knob has its caption drawn under it: the bubble goes above the knob
    // while there is room.
    popup->pointsDown = captionBelow && origin.y + b.getY() >= 35;
    if (popup->pointsDown)
        area.setY (origin.y + b.getY() - 35);
    // A bubble that would pass the parent's bottom edge is pinned to the parent's last 35 pixels.
    if (auto* parent = popup->getParentComponent())
        if (parent->getHeight() < area.getBottom())
            area.setY (parent->getHeight() - 35);

    popup->setBounds (area);
    popup->setVisible (true);
    popup->toFront (false);
    // Marks this knob as the bubble's owner until mouseExit, which valueChanged relies on.
    showingPopup = true;
    updatePopup();
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    showingPopup = false;
    if (auto* popup = popupManager.getComponent())
        popup->setVisible (false);
}

void Knob::valueChanged()
{
    // Only the knob that showed the bubble refreshes it.
    if (automationSlot == 0 && showingPopup)
        if (auto* popup = popupManager.getComponent())
            if (popup->isVisible())
                updatePopup();
}

double Knob::proportionOfLengthToValue (double proportion)
{
    // Reverse mirrors both mappings, so proportion 0.2 is read as 0.8, and the two stay inverse to
    // each other.
    return juce::Slider::proportionOfLengthToValue (reverse ? 1.0 - proportion : proportion);
}

double Knob::valueToProportionOfLength (double value)
{
    const double p = juce::Slider::valueToProportionOfLength (value);
    return reverse ? 1.0 - p : p;
}

void Knob::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;
    const auto source = Filmstrip::frameSource (image.getWidth(), image.getHeight(), frames, fat, getFrameIndex());
    Filmstrip::drawFrame (g, image, source, getWidth(), getHeight());
}

Switch3::Switch3()
{
    setSliderStyle (juce::Slider::LinearVertical);
}

void Switch3::mouseDown (const juce::MouseEvent& e)
{
    // The left button does nothing on press; the step happens in mouseUp, so no slider drag
    // begins.
    if (isRightButtonPress (e))
        doAutomationMenu();
}

void Switch3::mouseUp (const juce::MouseEvent& e)
{
    if (isRightButtonPress (e))
        return;
    const double value = getValue();
    // Steps 0 to 1, 1 to 2 and 2 back to 0, sent asynchronously.
    setValue (value < 2.0 ? value + 1.0 : 0.0, juce::sendNotificationAsync);
}

void Switch3::paint (juce::Graphics& g)
{
    // The frame comes from the truncated value, clamped to one of the three stacked cells.
    const int index = juce::jlimit (0, 2, Numbers::truncateToInt (getValue()));
    Filmstrip::drawFrame (g, image, Filmstrip::stripSource (image.getWidth(), image.getHeight(), 3, index), getWidth(),
                          getHeight());
}
} // namespace KorvaneGUI::Widgets
