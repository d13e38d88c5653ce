/*
 * A dark LookAndFeel_V4 theme: the constructor overrides a table of colour ids, and the methods
 * redraw buttons, tick boxes, text editors, menus, combo boxes, labels, level meters, alert boxes,
 * window title bars and buttons, property panels and progress bars. Raised faces and tick boxes
 * share two three-colour palettes, a normal one and an accent one, which are painted as stacked
 * layers. The ring and striped progress bars read the millisecond counter at paint time, so they
 * only animate as often as they are repainted. getSharedTheme hands out one SharedTheme for as
 * long as any caller holds it. Its destructor clears the default look and feel only if that
 * default is still its own theme.
 */
#include "toolkit/NativeTheme.h"

namespace NativeGUI
{
NativeTheme::NativeTheme() : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getDarkColourScheme())
{
    // Each pair maps a JUCE colour id to an ARGB value, which the loop below applies. Ids not
    // listed keep the dark scheme's colours.
    const std::pair<int, juce::uint32> colours[] = {
        { juce::ScrollBar::thumbColourId, 0xff707070 },
        { juce::ScrollBar::trackColourId, 0xff505050 },
        { juce::TextEditor::highlightedTextColourId, 0xffffffff },
        { juce::TextEditor::textColourId, 0xffffffff },
        { juce::CaretComponent::caretColourId, 0x80ffffff },
        { juce::ToggleButton::tickColourId, 0xfff0f8ff },
        { juce::Label::textColourId, 0xffffffff },
        { juce::AlertWindow::textColourId, 0xffffffff },
        { juce::PopupMenu::highlightedBackgroundColourId, accent },
        { juce::PopupMenu::textColourId, 0xccffffff },
        { juce::PopupMenu::highlightedTextColourId, 0xccffffff },
        { juce::ListBox::backgroundColourId, 0xff393939 },
        { juce::ListBox::outlineColourId, 0xff474747 },
        { juce::ListBox::textColourId, 0xffe6e6e6 },
        { juce::Slider::backgroundColourId, 0x1a000000 },
        { juce::Slider::trackColourId, 0xff5b5b5b },
        { juce::Slider::thumbColourId, 0xffa4a4a4 },
        { juce::ResizableWindow::backgroundColourId, 0xff29292b },
    };
    for (const auto& [id, argb] : colours)
        setColour (id, juce::Colour (argb));
}

NativeTheme::Palette NativeTheme::normalPalette()
{
    return { juce::Colour (0xff585858), juce::Colour (0xff494949), juce::Colour (0xff7d7d7d) };
}

NativeTheme::Palette NativeTheme::accentPalette()
{
    return { juce::Colour (accent), juce::Colour (0xff1b528d), juce::Colour (0xff5ba1ed) };
}

void NativeTheme::drawRaisedFace (juce::Graphics& g, juce::Rectangle<float> r, bool accentFace)
{
    const auto palette = accentFace ? accentPalette() : normalPalette();
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    juce::Path shadowShape;
    // The shadow outline is inset by 1 px on every side. jmax keeps its size non-negative for
    // rectangles narrower than 2 px.
    shadowShape.addRoundedRectangle (x + 1.0f, y + 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f),
                                     4.0f);
    juce::DropShadow (juce::Colour (0x40000000), 1, {}).drawForPath (g, shadowShape);

    // All three layers have the same size and differ only in vertical offset. With h=20 the face
    // is 18 tall: upperEdge covers 0–18, lowerEdge covers 1–19, and the face covers 0.5–18.5. That
    // leaves half-pixel edge strips showing at the top and bottom.
    const float fw = juce::jmax (w, 0.0f), fh = juce::jmax (h - 2.0f, 0.0f);
    g.setColour (palette.upperEdge);
    g.fillRoundedRectangle (x, y, fw, fh, 4.0f);
    g.setColour (palette.lowerEdge);
    g.fillRoundedRectangle (x, y + 1.0f, fw, fh, 4.0f);
    g.setColour (palette.face);
    g.fillRoundedRectangle (x, y + 0.5f, fw, fh, 4.0f);
}

void NativeTheme::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    // The colour and the hover and pressed flags are ignored, so every button gets the same normal
    // raised face.
    drawRaisedFace (g, button.getLocalBounds().toFloat(), false);
}

void NativeTheme::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (juce::Colour (0xccffffff));

    // The vertical indent is 30% of the height, capped at 4 px. A 10 px button gets 3 px.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    // Each side indent is half the corner size plus 2, or a quarter when that side joins a
    // neighbouring button, and never more than 60% of the font height.
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = button.getWidth() - leftIndent - rightIndent;

    // Buttons too narrow to leave any text width skip their text.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, (int) ((float) yIndent * 0.83f), textWidth,
                          button.getHeight() - yIndent * 2, juce::Justification::centred, 2);
}

void NativeTheme::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // The font is 75% of the button height, capped at 15. The tick is 10% wider than the font. A
    // 16 px button gets a 12 px font and a 13.2 px tick, which is centred at y 1.4.
    const float fontSize = juce::jmin (15.0f, (float) button.getHeight() * 0.75f);
    const float tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), highlighted, down);

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (fontSize);
    // The text starts 10 px right of the tick, keeps 2 px clear at the right, and may wrap to up
    // to 10 lines.
    g.drawFittedText (button.getButtonText(),
                      button.getLocalBounds().withTrimmedLeft (juce::roundToInt (tickWidth) + 10).withTrimmedRight (2),
                      juce::Justification::centredLeft, 10);
}

void NativeTheme::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float, bool ticked, bool,
                               bool, bool)
{
    const auto palette = ticked ? accentPalette() : normalPalette();
    // The circle is inset 2 px from the given box, and its diameter comes only from the width. The
    // height, enabled, hover and pressed arguments are unused.
    const float x1 = x + 2.0f, y1 = y + 2.0f, d = juce::jmax (w - 4.0f, 0.0f);

    juce::Path circle;
    circle.addEllipse (x1, y1, d, d);
    juce::DropShadow (juce::Colour (0x0d000000), 2, {}).drawForPath (g, circle);

    // The gradient runs from upperEdge at the top to lowerEdge at mid-height, and the lower half
    // stays lowerEdge.
    g.setGradientFill (juce::ColourGradient (palette.upperEdge, x1, y1, palette.lowerEdge, x1, y1 + d / 2.0f, false));
    g.fillEllipse (x1, y1, d, d);

    const float d1 = juce::jmax (d - 1.0f, 0.0f);
    g.setColour (palette.face);
    // The face is 1 px smaller and offset by 0.5 px, leaving a thin gradient rim around it.
    g.fillEllipse (x1 + 0.5f, y1 + 0.5f, d1, d1);

    if (ticked)
    {
        // The tick dot keeps a 3 px margin inside the face on each side: it starts at +3.5 versus
        // the face's +0.5 and is 6 px smaller.
        const float inner = juce::jmax (d1 - 6.0f, 0.0f);
        g.setColour (juce::Colour (0xe6ffffff));
        g.fillEllipse (x1 + 3.5f, y1 + 3.5f, inner, inner);
    }
}

void NativeTheme::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Editors inside an alert window get a flat fill and a bottom rule in the editor's own
    // colours. All other editors get a rounded box.
    if (dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) != nullptr)
    {
        g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
        g.fillRect (0, 0, width, height);
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
        g.drawHorizontalLine (height - 1, 0.0f, (float) width);
        return;
    }
    // This check comes after the alert branch, so only non-alert editors with zero area are
    // skipped.
    if (width * height == 0)
        return;
    g.setColour (juce::Colour (0xff343434));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 2.0f);
    g.setColour (juce::Colour (0xff272727));
    g.drawRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 2.0f, 1.0f);
}

void NativeTheme::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // drawAlertBox reuses this background for the whole alert.
    g.fillAll (juce::Colour (0xff393939));
    g.setColour (juce::Colour (0xff474747));
    g.drawRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 4.0f, 2.0f);
}

void NativeTheme::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        // A separator is two 1 px lines, dark then light, just above the vertical middle and inset
        // 5 px on each side.
        auto r = area.reduced (5, 0);
        r.removeFromTop (area.getHeight() / 2 - 1);
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    // A text colour passed in by the menu replaces the theme's popup text colour.
    const auto textColour = textColourToUse != nullptr ? *textColourToUse : findColour (juce::PopupMenu::textColourId);
    const auto highlightedText = findColour (juce::PopupMenu::highlightedTextColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
    }
    // Inactive items draw their icon and arrow at opacity 0.3, until the text sets its colour.
    auto current = isHighlighted ? highlightedText : textColour;
    if (! isActive)
        current = current.withMultipliedAlpha (0.3f);
    g.setColour (current);

    auto font = getPopupMenuFont();
    // The font is shrunk so that its height times 1.3 fits the row. A 26 px row allows at most 20.
    const float maxFontHeight = (float) area.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // The icon column is 5/4 of the inner row height but no wider than the row. A 24 px inner row
    // gives 30 px.
    const int iconWidth = juce::jmin (r.getWidth(), r.getHeight() * 5 / 4);
    if (icon != nullptr)
    {
        // The icon box is measured from the unreduced area and inset by 4 px. The icon is centred
        // and only ever scaled down.
        const juce::Rectangle<float> iconArea ((float) area.getX() + 4.0f, (float) area.getY() + 4.0f,
                                               (float) juce::jmax (iconWidth - 6, 0),
                                               (float) juce::jmax (area.getHeight() - 8, 0));
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
    }
    else if (isTicked)
    {
        // A tick is drawn only when there is no icon. It uses its own fixed colour, and current is
        // restored afterwards for the submenu arrow.
        const auto tick = getTickShape (0.75f);
        const juce::Rectangle<float> tickArea ((float) area.getX() + 8.0f, (float) area.getY() + 6.0f,
                                               (float) juce::jmax (iconWidth - 14, 0),
                                               (float) juce::jmax (area.getHeight() - 12, 0));
        g.setColour (juce::Colour (0xb2ffffff));
        g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, false));
        g.setColour (current);
    }

    // The text column always starts after the icon column, even when the item has neither icon nor
    // tick.
    juce::Rectangle<int> column (r.getX() + iconWidth, r.getY(), r.getWidth() - iconWidth, r.getHeight());

    if (hasSubMenu)
    {
        // The arrow size comes from the uncapped menu font's ascent. The text column is narrowed
        // by that size, and the arrow sits just past the column's new right edge, pointing right
        // and 0.6 of its height wide.
        const float a = 0.6f * getPopupMenuFont().getAscent();
        column.setWidth (juce::jmax (column.getWidth() - (int) a, 0));
        const float X = (float) column.getRight();
        const float cy = (float) (r.getY() + r.getHeight() / 2);
        juce::Path arrow;
        arrow.addTriangle (X, cy - a / 2.0f, X, cy + a / 2.0f, X + 0.6f * a, cy);
        g.fillPath (arrow);
    }

    g.setColour (isHighlighted ? findColour (juce::PopupMenu::highlightedTextColourId) : textColour);
    // The text keeps a 3 px right margin and stays on a single line.
    const juce::Rectangle<int> textArea (column.getX(), r.getY(), juce::jmax (column.getWidth() - 3, 0), r.getHeight());
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut shares the text area, right-aligned, at 75% of the height and 95% of the
        // width scale.
        auto small = font;
        small.setHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

void NativeTheme::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                              const juce::String& name)
{
    g.setFont (getPopupMenuFont().boldened());
    g.setColour (juce::Colour (0xffffffff));
    // The header is indented 12 px on the left and 4 px on the right. It sits bottom-left within
    // the top 80% of the row.
    g.drawFittedText (name, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}

void NativeTheme::drawMenuBarBackground (juce::Graphics& g, int, int height, bool, juce::MenuBarComponent&)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff313132), 0.0f, 0.0f, juce::Colour (0xff282828), 0.0f,
                                             (float) height, false));
    g.fillAll();
}

void NativeTheme::drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex,
                                   const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen, bool,
                                   juce::MenuBarComponent& menuBar)
{
    // A disabled bar shows no hover fill. An enabled item fills its cell while hovered or while
    // its menu is open.
    if (! menuBar.isEnabled())
    {
        g.setColour (juce::Colour (0x80ffffff));
    }
    else if (isMouseOverItem || isMenuOpen)
    {
        g.fillAll (juce::Colour (0xff373737));
        g.setColour (juce::Colour (0xffb6b6b6));
    }
    else
    {
        g.setColour (juce::Colour (0xffffffff));
    }
    g.setFont (getMenuBarFont (menuBar, itemIndex, itemText));
    g.drawFittedText (itemText, 0, 0, width, height, juce::Justification::centred, 1);
}

void NativeTheme::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    // The geometry arguments passed in are ignored, and everything is laid out from the box's own
    // size.
    const float W = (float) box.getWidth(), H = (float) box.getHeight();
    drawRaisedFace (g, box.getLocalBounds().toFloat(), false);

    // The arrow button sits at the right edge. With W=100 and H=24 it spans x 80–98 and y 2–22,
    // ending 2 px short of the right edge.
    const juce::Rectangle<float> square (W - H + 4.0f, 2.0f, juce::jmax (H - 6.0f, 0.0f), juce::jmax (H - 4.0f, 0.0f));
    drawRaisedFace (g, square, true);

    const float x = square.getX(), y = square.getY(), w = square.getWidth(), h = square.getHeight();
    juce::Path arrows;
    // An up triangle sits in the band from about 25% to 45% of the square's height, and a down
    // triangle in the band from 55% to 75%. Both span 30% to 70% of its width.
    arrows.addTriangle (x + 0.5f * w, y + 0.2499999851f * h, x + 0.7f * w, y + 0.45f * h, x + 0.3f * w, y + 0.45f * h);
    arrows.addTriangle (x + 0.5f * w, y + 0.75f * h, x + 0.7f * w, y + 0.55f * h, x + 0.3f * w, y + 0.55f * h);
    g.setColour (juce::Colour (0xffe6e6e6));
    g.fillPath (arrows);
}

void NativeTheme::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // These colours are written onto the label on every paint, even while it is being edited.
    label.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffffffff));
    label.setColour (juce::TextEditor::textColourId, juce::Colour (0xffffffff));

    // While editing, the label draws nothing and leaves its editor to show the text.
    if (label.isBeingEdited())
        return;

    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (juce::Font (14.0f));
    const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    // The line count is the text height divided by 14, at least 1, so a 30 px area allows 2 lines.
    g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) textArea.getHeight() / 14.0f)), label.getMinimumHorizontalScale());
}

int NativeTheme::litMeterBlocks (float level)
{
    // Maps a level to between 0 and 7 lit blocks. Level 0.4 gives round(2.8) = 3. Levels above 1
    // light all seven.
    return juce::roundToInt (7.0f * level);
}

void NativeTheme::drawLevelMeter (juce::Graphics& g, int width, int height, float level)
{
    g.setColour (juce::Colour (0xff474747));
    g.drawRoundedRectangle (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 3.0f, 1.0f);

    // Seven equal slots fit inside a 3 px margin, and each block fills the middle 80% of its slot.
    // A width of 76 gives 10 px slots with 8 px blocks.
    const float bw = (float) (width - 6) / 7.0f;
    const int lit = litMeterBlocks (level);
    for (int i = 0; i < 7; ++i)
    {
        // Unlit blocks share one colour. Lit blocks 0–5 share another. Block 6 takes a third
        // colour and lights only when the level rounds to 7, at about 0.93 or above.
        g.setColour (i >= lit ? juce::Colour (0x99808080)
                              : (i < 6 ? juce::Colour (0x80add8e6) : juce::Colour (0xffff0000)));
        g.fillRoundedRectangle (3.0f + (float) i * bw + 0.1f * bw, 3.0f, 0.8f * bw, (float) height - 6.0f, 0.4f * bw);
    }
}
} // namespace NativeGUI

namespace NativeGUI
{
namespace
{
// The alert's message: JUCE keeps it private but publishes "title. message" as the description.
juce::String alertMessage (const juce::AlertWindow& alert)
{
    const auto description = alert.getDescription();
    const auto prefix = alert.getName() + ". ";
    // With title "Save" and description "Save. Quit?", this returns "Quit?". A description without
    // the prefix is returned whole.
    return description.startsWith (prefix) ? description.substring (prefix.length()) : description;
}

// A shape with a glyph cut out of it (even-odd fill).
void fillIconWithGlyph (juce::Graphics& g, juce::Path shape, const juce::String& glyph,
                        juce::Rectangle<float> glyphArea, juce::Colour colour)
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (juce::Font (22.5f, juce::Font::bold), glyph, glyphArea.getX(), glyphArea.getY(),
                          glyphArea.getWidth(), glyphArea.getHeight(), juce::Justification::centred, 1);
    juce::Path glyphPath;
    glyphs.createPath (glyphPath);
    shape.addPath (glyphPath);
    // Even-odd filling turns the glyph into a hole where it overlaps the shape. The shape is taken
    // by value, so the caller's path is left untouched.
    shape.setUsingNonZeroWinding (false);
    g.setColour (colour);
    g.fillPath (shape);
}
} // namespace

juce::AlertWindow* NativeTheme::createAlertWindow (const juce::String& title, const juce::String& message,
                                                   const juce::String& button1, const juce::String& button2,
                                                   const juce::String& button3, juce::MessageBoxIconType iconType,
                                                   int numButtons, juce::Component* associatedComponent)
{
    auto* alert = LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType, numButtons,
                                                     associatedComponent);
    // Over the same window as JUCE centres it (the active one when none is given), kept inside
    // the screen.
    alert->centreAroundComponent (associatedComponent, alert->getWidth(), alert->getHeight());
    return alert;
}

void NativeTheme::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                juce::TextLayout&)
{
    drawPopupMenuBackground (g, alert.getWidth(), alert.getHeight());

    const auto bounds = alert.getLocalBounds();
    const float x = (float) bounds.getX(), y = (float) bounds.getY(), w = (float) bounds.getWidth();
    g.setColour (juce::Colour (0x80000000));
    // The title strip is 18 px tall and inset 2 px, with the title centred in it.
    g.fillRoundedRectangle (x + 2.0f, y + 2.0f, juce::jmax (w - 4.0f, 0.0f), 18.0f, 1.0f);

    // JUCE names an alert window after its title; an accessibility title, when set, wins.
    const auto title = alert.getTitle().isNotEmpty() ? alert.getTitle() : alert.getName();
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (juce::Font (14.0f));
    g.drawText (title, juce::Rectangle<float> (x + 2.0f, y + 2.0f, w - 4.0f, 18.0f), juce::Justification::centred,
                true);

    const auto type = alert.getAlertType();
    const bool hasIcon = type != juce::MessageBoxIconType::NoIcon;
    if (hasIcon)
    {
        // The icon is a 25 px square, 10 px in from the right edge and 32 px down.
        const juce::Rectangle<float> iconArea (w - 35.0f, 32.0f, 25.0f, 25.0f);
        juce::Path shape;
        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            juce::Path triangle;
            // The triangle's apex is at the top centre of the icon square. Its corners are rounded
            // with radius 5 before the "!" is cut out.
            triangle.addTriangle (w - 35.0f + 12.5f, 32.0f, w - 10.0f, 57.0f, w - 35.0f, 57.0f);
            shape = triangle.createPathWithRoundedCorners (5.0f);
            fillIconWithGlyph (g, shape, "!", iconArea, juce::Colour (0x66ff2a00));
        }
        else
        {
            shape.addEllipse (iconArea);
            // After NoIcon and warnings are excluded, info gets "i" and any other type gets "?".
            fillIconWithGlyph (g, shape, type == juce::MessageBoxIconType::InfoIcon ? "i" : "?", iconArea,
                               juce::Colour (0x6600b0b9));
        }
    }

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (getAlertWindowMessageFont());
    // The message starts at y 30, leaves the button height plus 20 px free at the bottom, shifts 1
    // px right when there is an icon, and may wrap to 12 lines.
    g.drawFittedText (alertMessage (alert), bounds.getX() + (hasIcon ? 1 : 0), 30, bounds.getWidth(),
                      bounds.getHeight() - getAlertWindowButtonHeight() - 20, juce::Justification::centred, 12);
}

void NativeTheme::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                              int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                              bool drawTitleTextOnLeft)
{
    // A zero-area title bar draws nothing.
    if (w * h == 0)
        return;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff454547), 0.0f, 0.0f, juce::Colour (0xff393939), 0.0f,
                                             (float) h, false));
    g.fillAll();

    const juce::Font font ((float) h * 0.65f, juce::Font::bold);
    g.setFont (font);
    const auto name = window.getName();
    const bool active = window.isActiveWindow();

    int textW = font.getStringWidth (name);
    int iconW = 0, iconH = 0;
    // The icon is scaled to the font height keeping its aspect ratio, plus a 4 px gap. A 32×16
    // icon at font height 13 becomes 26+4 = 30 px wide.
    if (icon != nullptr && icon->getHeight() > 0)
    {
        iconH = (int) font.getHeight();
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }
    // The icon and text together are capped to the title space. They are centred unless drawn on
    // the left, then pulled back if they overrun the space's right edge. With w=400, a space at x
    // 50 and 200 wide, and 150 px of content, the centred x of 125 is pulled back to 100.
    textW = juce::jmin (titleSpaceW, textW + iconW);
    int textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax (titleSpaceX, (w - textW) / 2);
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    if (icon != nullptr && iconW > 0)
    {
        // An inactive window dims its icon to 60%. The text width then drops by the icon width.
        g.setOpacity (active ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
        textX += iconW;
        textW -= iconW;
    }

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, name, (float) textX, 0.0f, (float) textW, (float) h, juce::Justification::centred, 2);
    juce::Path textPath;
    glyphs.createPath (textPath);
    // The glyph outline is used only to cast a shadow 4 px below the text. The text itself is
    // drawn by drawText below.
    juce::DropShadow (juce::Colour (0x24000000), 2, { 0, 4 }).drawForPath (g, textPath);

    g.setColour (juce::Colours::white.withAlpha (active ? 0.7f : 0.5f));
    g.drawText (name, textX, 0, textW, h, juce::Justification::centred, true);

    // Two 2 px rules span the window width, one at the top edge and one at the bar's bottom.
    g.setColour (juce::Colour (0xff5c5c5c));
    g.drawLine (0.0f, 0.0f, (float) window.getWidth(), 0.0f, 2.0f);
    g.setColour (juce::Colour (0xff1d1d1d));
    g.drawLine (0.0f, (float) h, (float) window.getWidth(), (float) h, 2.0f);
}

juce::Button* NativeTheme::createDocumentWindowButton (int buttonType)
{
    // Shapes are drawn in a unit square. Only their proportions matter, since paintButton scales
    // them to fit.
    constexpr float thickness = 0.15f;
    juce::Path shape;
    const juce::Colour colour (0x99ffffff);

    if (buttonType == juce::DocumentWindow::closeButton)
    {
        shape.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, thickness);
        shape.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, thickness);
        // Close and minimise use the same shape whether toggled or not.
        return new LookAndFeel_V4_DocumentWindowButton ("close", colour, shape, shape);
    }
    if (buttonType == juce::DocumentWindow::minimiseButton)
    {
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);
        return new LookAndFeel_V4_DocumentWindowButton ("minimise", colour, shape, shape);
    }
    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        shape.addLineSegment ({ 0.5f, 0.0f, 0.5f, 1.0f }, thickness);
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);
        // The toggled shape for maximise is two overlapping squares stroked with width 30 on a
        // 100-unit grid. It replaces the plus whenever the button's toggle state is on.
        juce::Path restore;
        restore.startNewSubPath (45.0f, 100.0f);
        restore.lineTo (0.0f, 100.0f);
        restore.lineTo (0.0f, 0.0f);
        restore.lineTo (100.0f, 0.0f);
        restore.lineTo (100.0f, 45.0f);
        restore.addRectangle (45.0f, 45.0f, 100.0f, 100.0f);
        juce::PathStrokeType (30.0f).createStrokedPath (restore, restore);
        return new LookAndFeel_V4_DocumentWindowButton ("maximise", colour, shape, restore);
    }
    // Any other button type gets no button.
    return nullptr;
}

NativeTheme::LookAndFeel_V4_DocumentWindowButton::LookAndFeel_V4_DocumentWindowButton (const juce::String& name,
                                                                                       juce::Colour c,
                                                                                       const juce::Path& normal,
                                                                                       const juce::Path& toggled)
    : juce::Button (name),
      colour (c),
      normalShape (normal),
      toggledShape (toggled)
{
}

void NativeTheme::LookAndFeel_V4_DocumentWindowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The colour member is overwritten on every paint, nearly opaque when hovered and 60%
    // otherwise. Disabled or pressed buttons always use 60%.
    colour = juce::Colours::white.withAlpha (highlighted ? 0.999f : 0.6f);
    g.setColour (isEnabled() && ! down ? colour : colour.withAlpha (0.6f));

    const auto& shape = getToggleState() ? toggledShape : normalShape;
    const float side = (float) getHeight();
    // The shape is fitted into a square of the button's height, centred and reduced by 30% per
    // side. A 20 px button draws it in an 8 px square.
    const auto square = getLocalBounds().toFloat().withSizeKeepingCentre (side, side).reduced (0.3f * side);
    g.fillPath (shape, shape.getTransformToScaleToFit (square, true));
}

void NativeTheme::drawPropertyPanelSectionHeader (juce::Graphics& g, const juce::String& name, bool isOpen, int width,
                                                  int height)
{
    g.setColour (juce::Colour (0xff555555));
    g.fillRoundedRectangle (0.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 1.0f);

    const float size = 0.75f * (float) height;
    // The plus/minus box is 75% of the header height, with equal margins above, below and to its
    // left. The name starts 2 px past it.
    const float indent = ((float) height - size) / 2.0f;
    drawTreeviewPlusMinusBox (g, { indent, indent, size, size }, findColour (juce::ResizableWindow::backgroundColourId),
                              isOpen, false);

    const int textX = (int) (2.0f * indent + size + 2.0f);
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (juce::Font ((float) height * 0.7f));
    g.drawText (name, textX, 0, width - textX - 4, height, juce::Justification::centredLeft, true);
}

void NativeTheme::drawPropertyComponentLabel (juce::Graphics& g, int, int, juce::PropertyComponent& component)
{
    g.setColour (juce::Colour (0xffffffff).withMultipliedAlpha (component.isEnabled() ? 1.0f : 0.6f));
    const auto r = getPropertyComponentContentPosition (component);
    // The name starts at a tenth of the component width, capped at 10 px. It ends 5 px before the
    // content area and may wrap to 2 lines.
    g.drawFittedText (component.getName() + ":", juce::jmin (component.getWidth() / 10, 10), r.getY(), r.getX() - 5,
                      r.getHeight(), juce::Justification::centredLeft, 2);
}

juce::Range<float> NativeTheme::ringArc (float r)
{
    // r is in degrees from 0 to 359. For the first quarter the arc is a fixed 22.5°. In the second
    // quarter its end stretches by up to 315°. In the second half its start catches up. At r=135
    // the arc ends at 315. At r=270 it runs from 427.5 to 607.5. Near 360 it shrinks back to
    // 22.5°, matching r=0.
    const float n = r / 360.0f;
    float start = r, end = r + 22.5f;
    if (n >= 0.25f && n < 0.5f)
        end = r + 22.5f + 315.0f * (4.0f * n - 1.0f);
    else if (n >= 0.5f)
    {
        end = r + 22.5f + 315.0f;
        start = end - 22.5f - 315.0f * (1.0f - (2.0f * n - 1.0f));
    }
    return { start, end };
}

void NativeTheme::drawRingProgress (juce::Graphics& g, juce::ProgressBar& bar, const juce::String&)
{
    const auto b = bar.getLocalBounds().reduced (2).toFloat();
    // The phase advances one degree every 10 ms, so a full cycle takes 3.6 s.
    const float r = (float) ((juce::Time::getMillisecondCounter() / 10) % 360);
    const float n = r / 360.0f;
    const auto arc = ringArc (r);
    const auto centre = b.getCentre();
    const float rx = b.getWidth() / 2.0f, ry = b.getHeight() / 2.0f;

    juce::Path circle;
    circle.addCentredArc (centre.x, centre.y, rx, ry, 0.0f, 0.0f, juce::MathConstants<float>::twoPi, true);
    g.setColour (juce::Colour (0x0fffffff));
    g.strokePath (circle, juce::PathStrokeType (4.0f));

    juce::Path arcPath;
    // The ring is rotated by a further n·2.25π radians on top of the arc's start and end angles,
    // which adds to the apparent spin.
    arcPath.addCentredArc (centre.x, centre.y, rx, ry, n * 2.25f * juce::MathConstants<float>::pi,
                           juce::degreesToRadians (arc.getStart()), juce::degreesToRadians (arc.getEnd()), true);
    g.setColour (juce::Colour (0xb2ffffff));
    g.strokePath (arcPath, juce::PathStrokeType (4.0f));
}

void NativeTheme::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                                   const juce::String& text)
{
    // A square bar is drawn as a spinning ring, ignoring both progress and text.
    if (width == height)
    {
        drawRingProgress (g, bar, {});
        return;
    }

    const auto bounds = bar.getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff474747));
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (juce::Colour (0xff393939));
    g.fillRoundedRectangle (bounds.reduced (1.0f), 6.0f);

    // Progress is clamped to 0–0.999, so negative or indeterminate values draw no fill.
    const float p = (float) juce::jlimit (0.0, 0.999, progress);
    const juce::Rectangle<float> inner (bounds.getX() + 2.0f, bounds.getY() + 2.0f,
                                        juce::jmax (bounds.getWidth() - 4.0f, 0.0f),
                                        juce::jmax (bounds.getHeight() - 4.0f, 0.0f));
    const auto fill = inner.withWidth (p * inner.getWidth());
    g.setColour (juce::Colour (0xff0f529b));
    g.fillRoundedRectangle (fill, 4.0f);

    if (width > 0 && height > 0)
    {
        // An image the size of the bar holds only the filled part in the accent colour. Used as
        // the fill for the stripes, it limits them to the filled length.
        juce::Image picture (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics pg (picture);
            pg.setColour (juce::Colour (accent));
            pg.fillRoundedRectangle (fill, 4.0f);
        }
        // Stripes repeat every 2·height pixels and scroll 1 px every 15 ms. A 10 px bar repeats
        // every 20 px and loops every 300 ms.
        const int S = 2 * height;
        const int phase = (int) (juce::Time::getMillisecondCounter() / 15) % S;
        juce::Path stripes;
        // Starting at -phase and running past width + 2·height makes the slanted stripes cover
        // both ends of the bar.
        for (int x = -phase; x < width + 2 * height; x += S)
        {
            juce::Path quad;
            quad.startNewSubPath ((float) x, 0.0f);
            quad.lineTo ((float) x + (float) S / 2.0f, 0.0f);
            quad.lineTo ((float) x, (float) height);
            quad.lineTo ((float) x - (float) S / 2.0f, (float) height);
            quad.closeSubPath();
            stripes.addPath (quad);
        }
        juce::Path clip;
        clip.addRoundedRectangle (inner, 4.0f);
        // The saved state restores the clip region, fill and opacity at the end of this block,
        // before the text is drawn.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (clip);
        g.setFillType (juce::FillType (picture, {}));
        g.setOpacity (0.85f);
        g.fillPath (stripes);
    }

    if (text.isNotEmpty())
    {
        g.setColour (juce::Colour (0xb2ffffff));
        // The text is 60% of the bar height and is clipped rather than shortened with an ellipsis.
        g.setFont (juce::Font ((float) height * 0.6f));
        g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
    }
}

SharedTheme::~SharedTheme()
{
    // The default is reset only if it still points at this theme, so a default replaced elsewhere
    // is left alone.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &theme)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

std::shared_ptr<SharedTheme> getSharedTheme()
{
    static juce::SpinLock lock;
    // Only a weak reference is kept, so the theme is destroyed when the last holder releases it,
    // and the next call builds a fresh one. The spin lock stops concurrent callers from each
    // creating a theme.
    static std::weak_ptr<SharedTheme> current;
    const juce::SpinLock::ScopedLockType guard (lock);
    if (auto live = current.lock())
        return live;
    auto fresh = std::make_shared<SharedTheme>();
    current = fresh;
    return fresh;
}
} // namespace NativeGUI
