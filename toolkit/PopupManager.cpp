/*
 * Draws the value bubble and hides it when focus moves to another window. Becoming visible
 * subscribes the component to the desktop's focus changes, and hiding or destroying it
 * unsubscribes. Each focus change walks up from the newly focused component and hides the bubble
 * on reaching a desktop or top-level window that does not contain it.
 */
#include "toolkit/PopupManager.h"

namespace KorvaneGUI::Widgets
{
PopupManager::PopupManager()
{
    // Clicks pass through the bubble to whatever lies under it.
    setInterceptsMouseClicks (false, false);
}

PopupManager::~PopupManager()
{
    // Unsubscribing here stops the desktop from calling back into a destroyed listener.
    listenToFocus (false);
}

void PopupManager::visibilityChanged()
{
    listenToFocus (isVisible());
}

void PopupManager::listenToFocus (bool listen)
{
    // The flag keeps repeated show or hide calls from adding or removing the listener twice.
    if (listen == listening)
        return;
    listening = listen;
    if (listen)
        juce::Desktop::getInstance().addFocusChangeListener (this);
    else
        juce::Desktop::getInstance().removeFocusChangeListener (this);
}

bool PopupManager::isTakenOverBy (const juce::Component* focused) const
{
    // A null focused component fails the loop at once, so focus leaving every component keeps the
    // bubble shown.
    for (auto* c = focused; c != nullptr; c = c->getParentComponent())
        if ((c->isOnDesktop() || dynamic_cast<const juce::TopLevelWindow*> (c) != nullptr) && ! c->isParentOf (this))
            return true;
    return false;
}

void PopupManager::globalFocusChanged (juce::Component* focused)
{
    if (isVisible() && isTakenOverBy (focused))
        setVisible (false);
}

juce::Point<float> PopupManager::getArrowTip() const
{
    // Integer halving: a width of 41 puts the tip at x 20.
    return { (float) (getWidth() / 2), pointsDown ? (float) getHeight() : 0.0f };
}

juce::Rectangle<float> PopupManager::getBody() const
{
    // The 8 pixels left out of the body hold the arrow; heights under 8 give an empty body.
    return { 0.0f, pointsDown ? 0.0f : 8.0f, (float) getWidth(), (float) juce::jmax (getHeight() - 8, 0) };
}

float PopupManager::arrowBaseWidthFor (juce::Rectangle<float> body)
{
    // Limited to 15 pixels and to a fifth of the body's smaller side: a 50 x 20 body gives min(15,
    // 10, 4) = 4.
    return juce::jmin (15.0f, 0.2f * body.getWidth(), 0.2f * body.getHeight());
}

void PopupManager::drawBubble (juce::Graphics& g, juce::Point<float> tip, juce::Rectangle<float> body, int alphaOffset)
{
    // Inset by half a pixel so the 0.5-pixel stroke stays inside the body.
    const juce::Rectangle<float> area (body.getX() + 0.5f, body.getY() + 0.5f,
                                       juce::jmax (body.getWidth() - 1.0f, 0.0f),
                                       juce::jmax (body.getHeight() - 1.0f, 0.0f));
    // The bounds passed to addBubble include the tip, which lies outside the body.
    const auto maximum = body.getUnion (juce::Rectangle<float> (tip.x, tip.y, 1.0f, 1.0f));

    juce::Path bubble;
    bubble.addBubble (area, maximum, tip, 5.0f, arrowBaseWidthFor (body));

    // With an offset of 0 the fill alpha is 190/255, about 0.75; larger offsets make it more
    // opaque.
    g.setColour (fillColour.withAlpha ((float) (alphaOffset + 190) / 255.0f));
    g.fillPath (bubble);
    g.setColour (juce::Colours::white.withAlpha (0.4f));
    g.strokePath (bubble, juce::PathStrokeType (0.5f));
}

void PopupManager::paint (juce::Graphics& g)
{
    const auto body = getBody();
    drawBubble (g, getArrowTip(), body, 0);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (14.0f));
    g.drawText (text, body.toNearestInt(), juce::Justification::centred, true);
}
} // namespace KorvaneGUI::Widgets
