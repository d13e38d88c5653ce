/*
 * Implements the three bindable widgets. Button paints a rounded wash, a face image and a caption
 * through WidgetFace. Toggle shows frame 0 or 1 of a strip. HotSpot maps a click inside one of its
 * rectangles to an index. Each attachToParameter records the binding first, replaces any earlier
 * attachment, then pushes the parameter's current value so the widget shows it at once. A right
 * click opens the automation slot menu, which a Button offers only while a manager is bound.
 */
#include "toolkit/Buttons.h"
#include "toolkit/Filmstrip.h"
#include "toolkit/GraphicsStore.h"
#include "toolkit/Numbers.h"

namespace KorvaneGUI::Widgets
{
//==============================================================================
Button::Button() = default;

// Image-only button: the image offsets are zero, and margin, alpha and mode go straight to the
// shared face setup.
Button::Button (const juce::String& imageName, int margin, float alpha, bool background, const juce::String& basePath,
                int mode)
{
    drawBackground = background;
    setImage (imageName, basePath, margin, 0, 0, alpha, mode);
}

Button::Button (const juce::String& text, const juce::String& imageName, int margin, float alpha, int mode,
                const juce::String& basePath, int justification)
{
    setText (text, justification);
    setImage (imageName, basePath, margin, 0, 0, alpha, mode);
}

// Caption-only button: the alpha is still stored because getImageOpacity returns it for an unbound
// button.
Button::Button (const juce::String& text, float alpha)
{
    imageAlpha = alpha;
    setText (text, juce::Justification::centred);
}

Button::~Button()
{
    // Drops the parameter attachment in the body, before the ToggleButton base it drives is torn
    // down.
    attachment.reset();
}

// Each call also resets colour to opaque white and font to 14, so any caption style set earlier is
// lost.
void Button::setText (const juce::String& text, int justificationFlags)
{
    caption = text;
    captionColour = juce::Colour (0xffffffff);
    captionFont = juce::Font (14.0f);
    captionJustification = justificationFlags;
}

void Button::setImage (const juce::String& imageName, const juce::String& basePath, int margin, int offsetX,
                       int offsetY, float alpha, int mode)
{
    setFaceImage (imageName, basePath, margin, offsetX, offsetY, alpha, mode);
}

// Once this is set, paintButton draws this image instead of the face image while the toggle state
// is on.
void Button::setOnImage (const juce::String& imageName, const juce::String& basePath)
{
    onImage = resolveWidgetImage (imageName, basePath);
    hasOnImage = true;
}

void Button::attachToParameter (juce::RangedAudioParameter& parameter, const juce::String& id,
                                KorvaneBase::ParameterManager* manager)
{
    // The binding is set before the attachment exists, so the automation slot is taken from the
    // manager first.
    setBinding (manager, id);
    // The old attachment goes before the new one is made, so two attachments never drive the
    // button together.
    attachment.reset();
    attachment = std::make_unique<juce::ButtonParameterAttachment> (parameter, *this, nullptr);
    attachment->sendInitialUpdate();
}

void Button::mouseDown (const juce::MouseEvent& e)
{
    // Right-click order: the automation menu when bound to a manager, else onRightClick; with
    // neither, the press falls through as a normal click.
    if (isRightButtonPress (e))
    {
        if (parameterManager != nullptr)
        {
            showWidgetMenu (createShortMenu (*this), *this);
            return;
        }
        if (onRightClick)
        {
            onRightClick();
            return;
        }
    }
    juce::ToggleButton::mouseDown (e);
}

void Button::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

float Button::getImageOpacity() const
{
    // A bound or dimWhenOff button shows its state by opacity, 1 when on and 0.35 when off;
    // otherwise the fixed imageAlpha is used, so 0.6 stays 0.6 in both states.
    if (attachment != nullptr || dimWhenOff)
        return getToggleState() ? 1.0f : 0.35f;
    return imageAlpha;
}

void Button::paintBackgroundLayer (juce::Graphics& g, juce::Rectangle<float> r)
{
    // A bound button that is off gets about half the wash (0.085 instead of 0.16), so off
    // parameters read dimmer.
    const float alpha = (attachment != nullptr && ! getToggleState()) ? 0.085f : 0.16f;
    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.fillRoundedRectangle (r, 4.0f);
}

void Button::paintButton (juce::Graphics& g, bool, bool)
{
    const auto r = backgroundArea (getWidth(), getHeight());
    if (drawBackground)
        paintBackgroundLayer (g, r);
    // Hover paints the same wash a second time on top; two layers of 0.16 composite to about 0.29.
    if (getState() == juce::Button::buttonOver)
        paintBackgroundLayer (g, r);

    const auto inner = innerArea (r);
    if (hasImage)
    {
        if (tinted)
            g.setColour (tintColour);
        g.setOpacity (getImageOpacity());
        // The on image replaces the face image only when one was given and the toggle is on.
        drawFaceImage (g, (hasOnImage && getToggleState()) ? onImage : image, imageArea (inner), tinted);
        g.setOpacity (1.0f);
    }
    drawCaption (g, inner, isEnabled());
}

//==============================================================================
Toggle::Toggle() = default;

Toggle::~Toggle()
{
    attachment.reset();
}

bool Toggle::hitTest (int x, int y)
{
    // Points outside hitArea are not claimed by the toggle, so those clicks reach the component
    // behind it.
    return hitArea.contains (x, y);
}

void Toggle::mouseDown (const juce::MouseEvent& e)
{
    if (isRightButtonPress (e))
    {
        // Unlike Button, the menu opens even without a manager; choosing a slot then only stores
        // it on the widget.
        showWidgetMenu (createShortMenu (*this), *this);
        return;
    }
    juce::ToggleButton::mouseDown (e);
}

void Toggle::paintButton (juce::Graphics& g, bool, bool)
{
    // Off selects frame 0 and on selects frame 1 of the strip of frames rows.
    const auto source = Filmstrip::stripSource (image.getWidth(), image.getHeight(), frames, getToggleState() ? 1 : 0);
    Filmstrip::drawFrame (g, image, source, getWidth(), getHeight());
}

//==============================================================================
HotSpot::HotSpot() = default;

HotSpot::~HotSpot()
{
    attachment.reset();
}

void HotSpot::setHotspots (const juce::String& text)
{
    hotspotsText = text;
    // The group count becomes the strip's frame count. An empty text gives no groups and zero
    // frames, which is why the layout skips empty attributes.
    const auto groups = juce::StringArray::fromTokens (text, ";", "");
    frames = groups.size();
    for (const auto& group : groups)
    {
        const auto parts = juce::StringArray::fromTokens (group, ",", "");
        int v[4] = {};
        for (int i = 0; i < 4 && i < parts.size(); ++i)
            v[i] = Numbers::readWholeNumber (parts[i]) / 2;
        // layoutHotspots is appended to, not cleared here.
        layoutHotspots.add ({ v[0], v[1], v[2], v[3] });
    }
    hotspots = layoutHotspots;
}

void HotSpot::attachToParameter (juce::RangedAudioParameter& parameter, const juce::String& id,
                                 KorvaneBase::ParameterManager* manager)
{
    setBinding (manager, id);
    attachment.reset();
    // The attachment callback checks that the widget still exists before writing to it.
    juce::Component::SafePointer<HotSpot> alive (this);
    attachment = std::make_unique<juce::ParameterAttachment> (
        parameter,
        [alive] (float value)
        {
            if (alive != nullptr)
            {
                // The callback gets the parameter's real value; truncation turns 2.0 into index 2.
                alive->selectedIndex = Numbers::truncateToInt (value);
                alive->repaint();
            }
        },
        nullptr);
    attachment->sendInitialUpdate();
}

bool HotSpot::hitTest (int x, int y)
{
    // With no rectangles, the widget never takes a click.
    for (const auto& r : hotspots)
        if (r.contains (x, y))
            return true;
    return false;
}

void HotSpot::mouseDown (const juce::MouseEvent& e)
{
    if (isRightButtonPress (e))
    {
        showWidgetMenu (createShortMenu (*this), *this);
        return;
    }

    const auto position = e.getPosition();
    // The loop does not stop at the first match. With overlapping rectangles, each containing one
    // is applied in order and the highest index ends up selected.
    for (int i = 0; i < hotspots.size(); ++i)
    {
        if (! hotspots.getReference (i).contains (position))
            continue;
        if (attachment != nullptr)
        {
            // When bound, the value goes through the parameter, and selectedIndex changes only
            // when the attachment callback runs.
            attachment->setValueAsCompleteGesture ((float) i);
        }
        else
        {
            selectedIndex = i;
            repaint();
        }
    }
}

void HotSpot::paint (juce::Graphics& g)
{
    // The selected index picks the strip frame.
    Filmstrip::drawFrame (g, image, Filmstrip::stripSource (image.getWidth(), image.getHeight(), frames, selectedIndex),
                          getWidth(), getHeight());
}
} // namespace KorvaneGUI::Widgets
