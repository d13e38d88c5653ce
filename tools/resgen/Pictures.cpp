/*
 * Paints the tool's resource pictures in software into JUCE images: interface icons, microphone
 * bodies, a speaker, cabinet fronts and capture pictures. drawIcon looks a painter up by stem in a
 * map built on first use, and falls back to the stem's first two characters as text. Every painter
 * scales its shapes from the bounds it is given, so one painter serves any icon size. The painters
 * share a few helpers and the light glyph colour; microphone, cabinet and capture pictures take
 * some of their colours from artkit hashes or colours of their name.
 */
#include "tools/resgen/Pictures.h"
#include "tools/artkit/ArtKit.h"
#include <functional>
#include <map>

namespace resgen
{
using namespace juce;

namespace
{
// The light colour most icon painters draw in and the default colour of letters; icon images start
// fully transparent, so this is what shows.
const Colour glyph (0xffe8e8e8);

// Bounds of the square around a circle, as addEllipse and fillEllipse take them: centre (50, 50)
// and radius 10 give { 40, 40, 20, 20 }.
Rectangle<float> circle (Point<float> c, float r)
{
    return { c.x - r, c.y - r, 2.0f * r, 2.0f * r };
}

// The head lands at `to`. It is 3.2 line widths wide and 2.6 long, so a width of 8 gives a head
// 25.6 wide and 20.8 long.
Path arrow (Point<float> from, Point<float> to, float width)
{
    Path p;
    p.addArrow ({ from, to }, width, width * 3.2f, width * 2.6f);
    return p;
}

// Curved joints and rounded caps soften the ends of open paths such as the eye, the tuner arc and
// the IR wave. The colour set here stays set for whatever the caller draws next.
void strokeGlyph (Graphics& g, const Path& p, float width)
{
    g.setColour (glyph);
    g.strokePath (p, PathStrokeType (width, PathStrokeType::curved, PathStrokeType::rounded));
}

// The arc runs from 35 to 325 degrees, measured clockwise from twelve o'clock, which leaves a
// 70-degree gap at the top. The stroke from 1.2 r to 0.2 r above the centre stands in that gap.
// The colour is a parameter, so the on, off and orange variants share one drawing.
void powerSymbol (Graphics& g, Rectangle<float> b, Colour colour)
{
    const auto c = b.getCentre();
    const float r = b.getWidth() * 0.32f;
    Path ring;
    ring.addCentredArc (c.x, c.y, r, r, 0.0f, degreesToRadians (35.0f), degreesToRadians (325.0f), true);
    g.setColour (colour);
    g.strokePath (ring, PathStrokeType (b.getWidth() * 0.09f, PathStrokeType::curved, PathStrokeType::rounded));
    g.drawLine (c.x, c.y - r * 1.2f, c.x, c.y - r * 0.2f, b.getWidth() * 0.09f);
}

// The body is inset 12% of the width at the sides and 22% of the height at top and bottom, then
// moved down 4%. Its outline starts with a tab over the first 36% of the width, slopes down to 14%
// of the body height by 44%, and then runs flat to the right edge.
void folder (Graphics& g, Rectangle<float> b)
{
    Path p;
    const auto body = b.reduced (b.getWidth() * 0.12f, b.getHeight() * 0.22f).translated (0.0f, b.getHeight() * 0.04f);
    p.startNewSubPath (body.getX(), body.getY());
    p.lineTo (body.getX() + body.getWidth() * 0.36f, body.getY());
    p.lineTo (body.getX() + body.getWidth() * 0.44f, body.getY() + body.getHeight() * 0.14f);
    p.lineTo (body.getRight(), body.getY() + body.getHeight() * 0.14f);
    p.lineTo (body.getRight(), body.getBottom());
    p.lineTo (body.getX(), body.getBottom());
    p.closeSubPath();
    g.setColour (glyph.withAlpha (0.9f));
    g.fillPath (p);
}

// Each tooth is a rectangle centred on the vertical axis, from 1.32 r to 0.82 r above the origin.
// It is turned by i times 45 degrees about the origin and then moved to the centre.
void gearWheel (Graphics& g, Rectangle<float> b)
{
    const auto c = b.getCentre();
    const float r = b.getWidth() * 0.3f;
    Path p;
    for (int i = 0; i < 8; ++i)
    {
        const float a = MathConstants<float>::twoPi * (float) i / 8.0f;
        Path tooth;
        tooth.addRectangle (-r * 0.22f, -r * 1.32f, r * 0.44f, r * 0.5f);
        p.addPath (tooth, AffineTransform::rotation (a).translated (c));
    }
    p.addEllipse (circle (c, r));
    p.addEllipse (circle (c, r * 0.42f));
    // Even-odd filling: any area covered by two of the shapes, such as the small circle inside the
    // disc, is left unfilled, and that is how the hub hole is made.
    p.setUsingNonZeroWinding (false);
    g.setColour (glyph);
    g.fillPath (p);
}

// Text fitted into the bounds less 10% of their width on every side. The font height is 46% of the
// full, unreduced height.
void letters (Graphics& g, Rectangle<float> b, const String& text, Colour colour = glyph)
{
    artkit::drawFittedText (g, text, b.reduced (b.getWidth() * 0.1f), b.getHeight() * 0.46f, true, colour);
}

using IconPainter = std::function<void (Graphics&, Rectangle<float>)>;

// A function-local static, so the map is built once, on the first call, and C++ initialises it
// only once even under concurrent calls. The keys are the stems drawIcon is asked for.
const std::map<String, IconPainter>& iconPainters()
{
    static const std::map<String, IconPainter> painters = {
        { "AmpIcon",
          [] (Graphics& g, Rectangle<float> b)
          {
              // The amp head is inset 10% of the width at the sides and 24% of the height at top
              // and bottom.
              const auto head = b.reduced (b.getWidth() * 0.1f, b.getHeight() * 0.24f);
              g.setColour (glyph);
              g.drawRoundedRectangle (head, 4.0f, b.getWidth() * 0.06f);
              const auto panel = head.reduced (head.getWidth() * 0.1f, head.getHeight() * 0.2f)
                                     .removeFromBottom (head.getHeight() * 0.25f);
              // Five knobs sit along the lowest quarter of the inner panel at 10%, 30%, 50%, 70%
              // and 90% of its width; for example, i = 4 gives 0.1 + 0.8 = 0.9.
              for (int i = 0; i < 5; ++i)
                  g.fillEllipse (
                      circle ({ panel.getX() + panel.getWidth() * (0.1f + 0.2f * (float) i), panel.getCentreY() },
                              b.getWidth() * 0.035f));
          } },
        { "MenuIcon",
          [] (Graphics& g, Rectangle<float> b)
          {
              g.setColour (glyph);
              // Three bars start at 28%, 48% and 68% of the height; each is 7% tall and 60% wide.
              for (int i = 0; i < 3; ++i)
                  g.fillRoundedRectangle (b.getX() + b.getWidth() * 0.2f,
                                          b.getY() + b.getHeight() * (0.28f + 0.2f * (float) i), b.getWidth() * 0.6f,
                                          b.getHeight() * 0.07f, 2.0f);
          } },
        { "ArrowB",
          [] (Graphics& g, Rectangle<float> b)
          {
              g.setColour (glyph);
              // The arrow runs from right to left, so its head points back; ArrowF below is the
              // same arrow reversed.
              g.fillPath (arrow ({ b.getRight() - b.getWidth() * 0.2f, b.getCentreY() },
                                 { b.getX() + b.getWidth() * 0.2f, b.getCentreY() }, b.getWidth() * 0.08f));
          } },
        { "ArrowF",
          [] (Graphics& g, Rectangle<float> b)
          {
              g.setColour (glyph);
              g.fillPath (arrow ({ b.getX() + b.getWidth() * 0.2f, b.getCentreY() },
                                 { b.getRight() - b.getWidth() * 0.2f, b.getCentreY() }, b.getWidth() * 0.08f));
          } },
        { "DownIcon",
          [] (Graphics& g, Rectangle<float> b)
          {
              g.setColour (glyph);
              g.fillPath (arrow ({ b.getCentreX(), b.getY() + b.getHeight() * 0.15f },
                                 { b.getCentreX(), b.getY() + b.getHeight() * 0.7f }, b.getWidth() * 0.08f));
              // The flat bar at 78% of the height sits under the arrow's tip at 70%, which gives a
              // download mark.
              g.fillRect (b.getX() + b.getWidth() * 0.2f, b.getY() + b.getHeight() * 0.78f, b.getWidth() * 0.6f,
                          b.getHeight() * 0.06f);
          } },
        { "LegacyIcon",
          [] (Graphics& g, Rectangle<float> b)
          {
              const auto c = b.getCentre();
              g.setColour (glyph);
              // A clock face: one hand points straight up, and the other points down and to the
              // right.
              g.drawEllipse (circle (c, b.getWidth() * 0.32f), b.getWidth() * 0.06f);
              g.drawLine (c.x, c.y, c.x, c.y - b.getHeight() * 0.2f, b.getWidth() * 0.06f);
              g.drawLine (c.x, c.y, c.x + b.getWidth() * 0.14f, c.y + b.getHeight() * 0.08f, b.getWidth() * 0.06f);
          } },
        { "ModelShareIcon",
          [] (Graphics& g, Rectangle<float> b)
          {
              Path cloud;
              cloud.addEllipse (b.getX() + b.getWidth() * 0.14f, b.getY() + b.getHeight() * 0.42f, b.getWidth() * 0.34f,
                                b.getHeight() * 0.3f);
              cloud.addEllipse (b.getX() + b.getWidth() * 0.32f, b.getY() + b.getHeight() * 0.26f, b.getWidth() * 0.38f,
                                b.getHeight() * 0.42f);
              cloud.addEllipse (b.getX() + b.getWidth() * 0.54f, b.getY() + b.getHeight() * 0.4f, b.getWidth() * 0.32f,
                                b.getHeight() * 0.32f);
              g.setColour (glyph);
              g.fillPath (cloud);
              // A dark upward arrow drawn over the filled cloud, from 66% up to 38% of the height,
              // so it reads as cut out of the cloud.
              g.setColour (Colour (0xff303030));
              g.fillPath (arrow ({ b.getCentreX(), b.getY() + b.getHeight() * 0.66f },
                                 { b.getCentreX(), b.getY() + b.getHeight() * 0.38f }, b.getWidth() * 0.05f));
          } },
        { "CabIcon",
          [] (Graphics& g, Rectangle<float> b)
          {
              const auto cab = b.reduced (b.getWidth() * 0.14f);
              g.setColour (glyph);
              g.drawRoundedRectangle (cab, 3.0f, b.getWidth() * 0.05f);
              // Four speakers in a 2 by 2 grid: i % 2 picks the column and i / 2 the row, each at
              // 28% or 72%. For example, i = 3 gives the centre (0.72, 0.72).
              for (int i = 0; i < 4; ++i)
                  g.drawEllipse (circle ({ cab.getX() + cab.getWidth() * (0.28f + 0.44f * (float) (i % 2)),
                                           cab.getY() + cab.getHeight() * (0.28f + 0.44f * (float) (i / 2)) },
                                         cab.getWidth() * 0.17f),
                                 b.getWidth() * 0.035f);
          } },
        { "CogIcon", gearWheel },
        { "FadersIcon",
          [] (Graphics& g, Rectangle<float> b)
          {
              g.setColour (glyph);
              // The fader caps' top edges, as fractions of the height, for the three tracks at
              // 28%, 50% and 72% of the width.
              const float stops[] = { 0.3f, 0.62f, 0.45f };
              for (int i = 0; i < 3; ++i)
              {
                  const float x = b.getX() + b.getWidth() * (0.28f + 0.22f * (float) i);
                  g.drawLine (x, b.getY() + b.getHeight() * 0.18f, x, b.getBottom() - b.getHeight() * 0.18f,
                              b.getWidth() * 0.035f);
                  g.fillRoundedRectangle (x - b.getWidth() * 0.07f, b.getY() + b.getHeight() * stops[i],
                                          b.getWidth() * 0.14f, b.getHeight() * 0.1f, 2.0f);
              }
          } },
        { "FolderIcon", folder },
        { "FolderBackIcon",
          [] (Graphics& g, Rectangle<float> b)
          {
              // A dark arrow pointing up, painted over the folder after the folder itself.
              folder (g, b);
              g.setColour (Colour (0xff303030));
              g.fillPath (arrow ({ b.getCentreX(), b.getY() + b.getHeight() * 0.7f },
                                 { b.getCentreX(), b.getY() + b.getHeight() * 0.42f }, b.getWidth() * 0.05f));
          } },
        { "FXIcon",
          [] (Graphics& g, Rectangle<float> b)
          {
              g.setColour (glyph);
              g.drawRoundedRectangle (b.reduced (b.getWidth() * 0.12f, b.getHeight() * 0.28f), 3.0f,
                                      b.getWidth() * 0.05f);
              // The letters are fitted into the area just inside the rounded frame.
              letters (g, b.reduced (b.getWidth() * 0.1f, b.getHeight() * 0.25f), "FX");
          } },
        { "HelpIcon",
          [] (Graphics& g, Rectangle<float> b)
          {
              g.setColour (glyph);
              g.drawEllipse (circle (b.getCentre(), b.getWidth() * 0.34f), b.getWidth() * 0.06f);
              letters (g, b, "?");
          } },
        { "HideIcon",
          [] (Graphics& g, Rectangle<float> b)
          {
              Path eye;
              eye.startNewSubPath (b.getX() + b.getWidth() * 0.12f, b.getCentreY());
              eye.quadraticTo (b.getCentreX(), b.getY() + b.getHeight() * 0.18f, b.getRight() - b.getWidth() * 0.12f,
                               b.getCentreY());
              eye.quadraticTo (b.getCentreX(), b.getBottom() - b.getHeight() * 0.18f, b.getX() + b.getWidth() * 0.12f,
                               b.getCentreY());
              // The pupil and the slash that follow reuse the colour strokeGlyph has just set. The
              // slash runs from the lower left to the upper right.
              strokeGlyph (g, eye, b.getWidth() * 0.05f);
              g.fillEllipse (circle (b.getCentre(), b.getWidth() * 0.1f));
              g.drawLine (b.getX() + b.getWidth() * 0.2f, b.getBottom() - b.getHeight() * 0.2f,
                          b.getRight() - b.getWidth() * 0.2f, b.getY() + b.getHeight() * 0.2f, b.getWidth() * 0.06f);
          } },
        { "HQIcon", [] (Graphics& g, Rectangle<float> b) { letters (g, b, "HQ"); } },
        { "Icon45",
          [] (Graphics& g, Rectangle<float> b) { letters (g, b, String (CharPointer_UTF8 ("45\xc2\xb0"))); } },
        { "IRLogo",
          [] (Graphics& g, Rectangle<float> b)
          {
              letters (g, b.withTrimmedBottom (b.getHeight() * 0.3f), "IR");
              Path wave;
              // Thirty-one points across 76% of the width trace a sine that dies away, scaled by e
              // to the power of -0.12 i. At i = 0 the sine is 0, so the wave starts on the 78%
              // baseline. The conditional starts the path at the first point and extends it at
              // every later one.
              for (int i = 0; i <= 30; ++i)
              {
                  const float x = b.getX() + b.getWidth() * (0.12f + 0.76f * (float) i / 30.0f);
                  const float y = b.getY() + b.getHeight() * 0.78f
                                  - b.getHeight() * 0.14f * std::sin ((float) i * 0.9f) * std::exp (-(float) i * 0.12f);
                  i == 0 ? wave.startNewSubPath (x, y) : wave.lineTo (x, y);
              }
              strokeGlyph (g, wave, b.getWidth() * 0.035f);
          } },
        { "JackIcon",
          [] (Graphics& g, Rectangle<float> b)
          {
              g.setColour (glyph);
              // The jack has a wide sleeve from 45% of the height, a thin tip from 14% and a ball
              // on top of the tip.
              g.fillRoundedRectangle (b.getX() + b.getWidth() * 0.42f, b.getY() + b.getHeight() * 0.45f,
                                      b.getWidth() * 0.16f, b.getHeight() * 0.42f, 3.0f);
              g.fillRect (b.getX() + b.getWidth() * 0.465f, b.getY() + b.getHeight() * 0.14f, b.getWidth() * 0.07f,
                          b.getHeight() * 0.32f);
              g.fillEllipse (circle ({ b.getCentreX(), b.getY() + b.getHeight() * 0.14f }, b.getWidth() * 0.05f));
          } },
        { "MidiIcon",
          [] (Graphics& g, Rectangle<float> b)
          {
              const auto c = b.getCentre();
              g.setColour (glyph);
              g.drawEllipse (circle (c, b.getWidth() * 0.34f), b.getWidth() * 0.06f);
              for (int i = 0; i < 5; ++i)
              {
                  // The angle is -180 + 45 i degrees. i = 0 points left, i = 2 points straight up
                  // and i = 4 points right, so the five pins arc over the top half at 0.2 of the
                  // width from the centre.
                  const float a = degreesToRadians (-90.0f + 45.0f * (float) i) - MathConstants<float>::halfPi;
                  g.fillEllipse (
                      circle ({ c.x + std::cos (a) * b.getWidth() * 0.2f, c.y + std::sin (a) * b.getWidth() * 0.2f },
                              b.getWidth() * 0.04f));
              }
          } },
        { "PedalIcon",
          [] (Graphics& g, Rectangle<float> b)
          {
              const auto box = b.reduced (b.getWidth() * 0.24f, b.getHeight() * 0.12f);
              g.setColour (glyph);
              g.drawRoundedRectangle (box, 4.0f, b.getWidth() * 0.05f);
              g.fillEllipse (
                  circle ({ box.getCentreX(), box.getBottom() - box.getHeight() * 0.25f }, box.getWidth() * 0.16f));
              g.fillEllipse (circle ({ box.getX() + box.getWidth() * 0.3f, box.getY() + box.getHeight() * 0.22f },
                                     box.getWidth() * 0.1f));
              g.fillEllipse (circle ({ box.getRight() - box.getWidth() * 0.3f, box.getY() + box.getHeight() * 0.22f },
                                     box.getWidth() * 0.1f));
          } },
        { "PhaseIcon",
          [] (Graphics& g, Rectangle<float> b)
          {
              const auto c = b.getCentre();
              g.setColour (glyph);
              g.drawEllipse (circle (c, b.getWidth() * 0.24f), b.getWidth() * 0.06f);
              // A diagonal stroke through the ring, longer than the ring is wide.
              g.drawLine (c.x - b.getWidth() * 0.26f, c.y + b.getHeight() * 0.3f, c.x + b.getWidth() * 0.26f,
                          c.y - b.getHeight() * 0.3f, b.getWidth() * 0.06f);
          } },
        { "PowerIcon", [] (Graphics& g, Rectangle<float> b) { powerSymbol (g, b, glyph); } },
        { "PowerIconOff", [] (Graphics& g, Rectangle<float> b) { powerSymbol (g, b, Colour (0xff6c6c6c)); } },
        { "PowerIconOrange", [] (Graphics& g, Rectangle<float> b) { powerSymbol (g, b, Colour (0xfff08a1c)); } },
        { "SearchIcon",
          [] (Graphics& g, Rectangle<float> b)
          {
              // The lens is moved up and to the left by 6%, which leaves room for the handle. The
              // handle runs from 0.15 to 0.32 of the size, diagonally down and to the right.
              const auto c = b.getCentre().translated (-b.getWidth() * 0.06f, -b.getHeight() * 0.06f);
              g.setColour (glyph);
              g.drawEllipse (circle (c, b.getWidth() * 0.2f), b.getWidth() * 0.06f);
              g.drawLine (c.x + b.getWidth() * 0.15f, c.y + b.getHeight() * 0.15f, c.x + b.getWidth() * 0.32f,
                          c.y + b.getHeight() * 0.32f, b.getWidth() * 0.08f);
          } },
        { "TunerIcon",
          [] (Graphics& g, Rectangle<float> b)
          {
              // The pivot is 22% above the bottom. The arc spans -60 to 60 degrees about the
              // pivot. The needle and the pivot dot reuse the colour strokeGlyph sets.
              const auto pivot = Point<float> (b.getCentreX(), b.getBottom() - b.getHeight() * 0.22f);
              Path arc;
              arc.addCentredArc (pivot.x, pivot.y, b.getWidth() * 0.36f, b.getWidth() * 0.36f, 0.0f,
                                 degreesToRadians (-60.0f), degreesToRadians (60.0f), true);
              strokeGlyph (g, arc, b.getWidth() * 0.05f);
              g.drawLine (pivot.x, pivot.y, pivot.x + b.getWidth() * 0.1f, pivot.y - b.getHeight() * 0.34f,
                          b.getWidth() * 0.05f);
              g.fillEllipse (circle (pivot, b.getWidth() * 0.05f));
          } },
        { "WideIcon",
          [] (Graphics& g, Rectangle<float> b)
          {
              g.setColour (glyph);
              // Two arrows start at the centre and point outwards in opposite directions.
              g.fillPath (arrow ({ b.getCentreX(), b.getCentreY() },
                                 { b.getX() + b.getWidth() * 0.12f, b.getCentreY() }, b.getWidth() * 0.07f));
              g.fillPath (arrow ({ b.getCentreX(), b.getCentreY() },
                                 { b.getRight() - b.getWidth() * 0.12f, b.getCentreY() }, b.getWidth() * 0.07f));
          } },
        { "icon",
          [] (Graphics& g, Rectangle<float> b)
          {
              // The app icon: a diagonal gradient from the top left to the bottom right fills a
              // square inset 4%, with corners rounded to 18% of the width, and a single letter on
              // top.
              g.setGradientFill (ColourGradient (Colour (0xff3a3f48), b.getX(), b.getY(), Colour (0xff0f1114),
                                                 b.getRight(), b.getBottom(), false));
              g.fillRoundedRectangle (b.reduced (b.getWidth() * 0.04f), b.getWidth() * 0.18f);
              letters (g, b, "R", Colour (0xfff0a030));
          } },
    };
    return painters;
}

// Microphone bodies: dynamic (slim, ball grille), condenser (wide, gold or silver), ribbon (slotted).
void drawMicBody (Graphics& g, Rectangle<float> b, const String& model)
{
    // The model's hash picks the body colour. A condenser takes one of two colours by the hash's
    // parity; any other body takes the first colour only when the hash is divisible by 3. The
    // width is 50% of the box for a condenser, 46% for a ribbon and 34% otherwise; for a 100-wide
    // box a dynamic body is 34 wide, starts 32% down and is 62% of the height tall.
    const auto h = artkit::hashOf (model);
    const bool condenser = model.startsWith ("Condenser");
    const bool ribbon = model.startsWith ("Ribbon");
    const auto bodyColour = condenser ? ((h % 2u) == 0 ? Colour (0xffc8a860) : Colour (0xffc4c7cc))
                                      : ((h % 3u) == 0 ? Colour (0xff2a2a2c) : Colour (0xff5a5d62));
    const float width = b.getWidth() * (condenser ? 0.5f : ribbon ? 0.46f : 0.34f);
    const auto body = Rectangle<float> (b.getCentreX() - width * 0.5f, b.getY() + b.getHeight() * 0.32f, width,
                                        b.getHeight() * 0.62f);

    g.setGradientFill (ColourGradient (bodyColour.brighter (0.6f), body.getX(), body.getY(), bodyColour.darker (0.6f),
                                       body.getRight(), body.getY(), false));
    g.fillRoundedRectangle (body, width * 0.2f);

    // Condenser and ribbon heads are 1.24 body widths wide. Any other head becomes a square 1.1
    // body widths on a side, 6% down, so the ellipse below is a round ball; a body 34 wide gets a
    // ball 37.4 across.
    Rectangle<float> head (b.getCentreX() - width * 0.62f, b.getY() + b.getHeight() * 0.04f, width * 1.24f,
                           b.getHeight() * 0.34f);
    if (! condenser && ! ribbon)
        head = head.withSizeKeepingCentre (width * 1.1f, width * 1.1f).withY (b.getY() + b.getHeight() * 0.06f);
    Path headShape;
    // Corners are rounded to 0.12 body widths for a ribbon, which keeps it boxy, and 0.45 for a
    // condenser, which makes it a capsule.
    if (condenser || ribbon)
        headShape.addRoundedRectangle (head, width * (ribbon ? 0.12f : 0.45f));
    else
        headShape.addEllipse (head);
    g.setGradientFill (ColourGradient (Colour (0xffe8e8e8), head.getX(), head.getY(), Colour (0xff707070),
                                       head.getRight(), head.getBottom(), false));
    g.fillPath (headShape);

    {
        // The saved state restores the clip when this block ends. Without it, the band and label
        // drawn afterwards would be clipped to the head.
        Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (headShape);
        g.setColour (Colour (0xff303030).withAlpha (0.55f));
        // The ribbon gets horizontal slots every 5 pixels. Every other head gets crossed 45-degree
        // lines every 4 pixels, starting a head height to the left so that the lines cover the
        // whole head. These steps are in pixels and do not scale with the size.
        if (ribbon)
            for (float y = head.getY() + 4.0f; y < head.getBottom() - 3.0f; y += 5.0f)
                g.drawLine (head.getX() + 5.0f, y, head.getRight() - 5.0f, y, 2.0f);
        else
            for (float d = -head.getHeight(); d < head.getWidth(); d += 4.0f)
            {
                g.drawLine (head.getX() + d, head.getY(), head.getX() + d + head.getHeight(), head.getBottom(), 0.8f);
                g.drawLine (head.getX() + d, head.getBottom(), head.getX() + d + head.getHeight(), head.getY(), 0.8f);
            }
    }

    // A dark 3-pixel band across the top of the body, just below the head.
    g.setColour (Colour (0xff1a1a1a));
    g.fillRect (body.getX(), body.getY(), body.getWidth(), 3.0f);
    // Only digits and the capitals U, F, M, V and B of the model name are printed; "Dynamic 57",
    // for example, prints "57". The text is dark on a bright body and light on a dark one.
    artkit::drawFittedText (g, model.retainCharacters ("0123456789UFMVB"),
                            body.withTrimmedTop (body.getHeight() * 0.35f).withHeight (18.0f), 12.0f, true,
                            bodyColour.getPerceivedBrightness() > 0.5f ? Colour (0xff202020) : Colour (0xffe0e0e0));
}
} // namespace

// The image is ARGB and cleared, so whatever a painter leaves unpainted stays transparent. A stem
// with no painter is drawn as its first two characters; "Xyz" gives "Xy", and a shorter stem is
// drawn whole.
Image drawIcon (const String& stem, int size)
{
    Image image (Image::ARGB, size, size, true, SoftwareImageType());
    Graphics g (image);
    const auto bounds = image.getBounds().toFloat();
    const auto& painters = iconPainters();
    auto found = painters.find (stem);
    if (found != painters.end())
        found->second (g, bounds);
    else
        letters (g, bounds, stem.substring (0, 2));
    return image;
}

// The upright picture draws the body into a 100-wide image. The angled picture is 200 wide and
// places the same 100 by 180 box at x = 50, so the box's centre is (100, 100), the image's centre.
// The -45-degree rotation turns about that point and keeps the body inside the image.
Image drawMicrophone (const String& model, bool angled)
{
    const int w = angled ? 200 : 100, h = 200;
    Image image (Image::ARGB, w, h, true, SoftwareImageType());
    Graphics g (image);
    if (angled)
    {
        g.addTransform (AffineTransform::rotation (degreesToRadians (-45.0f), 100.0f, 100.0f));
        drawMicBody (g, { 50.0f, 10.0f, 100.0f, 180.0f }, model);
    }
    else
        drawMicBody (g, { 0.0f, 10.0f, 100.0f, 180.0f }, model);
    return image;
}

// The rim radius is 48% of the size. Cone rings are drawn at 0.4 to 0.8 of it in steps of 0.1 (i =
// 1 gives 0.3 + 0.1). The dust cap's radial gradient is centred off the middle, up and to the
// left, as a highlight. Eight screws sit at 0.94 r, 45 degrees apart.
Image drawSpeaker (int size)
{
    Image image (Image::ARGB, size, size, true, SoftwareImageType());
    Graphics g (image);
    const auto c = image.getBounds().toFloat().getCentre();
    const float r = (float) size * 0.48f;
    g.setColour (Colour (0xff1a1a1a));
    g.fillEllipse (circle (c, r));
    g.setGradientFill (ColourGradient (Colour (0xff3c3a36), c.x, c.y, Colour (0xff141414), c.x + r, c.y, true));
    g.fillEllipse (circle (c, r * 0.88f));
    g.setColour (Colours::black.withAlpha (0.35f));
    for (int i = 1; i < 6; ++i)
        g.drawEllipse (circle (c, r * (0.3f + 0.1f * (float) i)), 1.0f);
    g.setGradientFill (ColourGradient (Colour (0xff5a5650), c.x - r * 0.2f, c.y - r * 0.2f, Colour (0xff181818),
                                       c.x + r * 0.25f, c.y + r * 0.25f, true));
    g.fillEllipse (circle (c, r * 0.26f));
    g.setColour (Colour (0xff8a8a8a));
    for (int i = 0; i < 8; ++i)
    {
        const float a = MathConstants<float>::twoPi * (float) i / 8.0f;
        g.fillEllipse (circle ({ c.x + std::cos (a) * r * 0.94f, c.y + std::sin (a) * r * 0.94f }, r * 0.025f));
    }
    return image;
}

Image drawCabinet (int size, int speakers, const String& label)
{
    // An RGB image has no transparency, so the full dark fill that follows is the picture's
    // background.
    Image image (Image::RGB, size, size, true, SoftwareImageType());
    Graphics g (image);
    const auto b = image.getBounds().toFloat();
    g.setColour (Colour (0xff161616));
    g.fillRect (b);
    const auto grille = b.reduced ((float) size * 0.08f);
    g.setColour (Colour (0xff3a3a36));
    g.fillRoundedRectangle (grille, 4.0f);
    g.setColour (Colours::white.withAlpha (0.06f));
    // A faint diagonal weave every 3 pixels, started a grille height to the left so that it covers
    // the whole grille.
    for (float d = -grille.getHeight(); d < grille.getWidth(); d += 3.0f)
        g.drawLine (grille.getX() + d, grille.getY(), grille.getX() + d + grille.getHeight(), grille.getBottom(), 1.0f);
    // Two or more speakers get two columns and the rows are rounded up: 4 gives 2 by 2, and 3
    // gives two rows with the third speaker alone in the left column. With zero speakers, rows is
    // 0 and the loop never divides by it.
    const int columns = speakers >= 2 ? 2 : 1;
    const int rows = (speakers + columns - 1) / columns;
    g.setColour (Colours::black.withAlpha (0.25f));
    for (int i = 0; i < speakers; ++i)
    {
        const float cx = grille.getX() + grille.getWidth() * ((float) (i % columns) + 0.5f) / (float) columns;
        const float cy = grille.getY() + grille.getHeight() * ((float) (i / columns) + 0.5f) / (float) rows;
        // Each speaker's radius is 42% of the smaller side of its grid cell, so neighbouring
        // speakers never touch.
        g.fillEllipse (
            circle ({ cx, cy }, jmin (grille.getWidth() / (float) columns, grille.getHeight() / (float) rows) * 0.42f));
    }
    // The label is fitted into the top 14% of the grille, moved down 4 pixels, with a font height
    // of 7% of the size.
    artkit::drawFittedText (g, label, grille.withHeight (grille.getHeight() * 0.14f).translated (0.0f, 4.0f),
                            (float) size * 0.07f, true, Colour (0xffe6e0d0));
    return image;
}

Image drawCapturePicture (const String& name, int size)
{
    Image image (Image::RGB, size, size, true, SoftwareImageType());
    Graphics g (image);
    const auto b = image.getBounds().toFloat();
    // The background colour comes from the name through artkit::colourFor. The gradient runs from
    // a brighter to a darker shade of it, from corner to corner.
    const auto colour = artkit::colourFor (name, 0.5f, 0.5f);
    g.setGradientFill (
        ColourGradient (colour.brighter (0.5f), 0.0f, 0.0f, colour.darker (0.7f), b.getRight(), b.getBottom(), false));
    g.fillRect (b);
    // A dark amp head with a light control strip in its lowest 30%, inset 8% of the head's width
    // at each side.
    const auto head = b.reduced (b.getWidth() * 0.12f, b.getHeight() * 0.28f);
    g.setColour (Colour (0xff181818));
    g.fillRoundedRectangle (head, 3.0f);
    g.setColour (Colour (0xffc9c9c9));
    g.fillRect (
        head.reduced (head.getWidth() * 0.08f, 0.0f).removeFromBottom (head.getHeight() * 0.3f).reduced (0.0f, 2.0f));
    return image;
}
} // namespace resgen
