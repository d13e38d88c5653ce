// Every box, prompt and dialog comes up whole on the screen, over the window it came from as far
// as the screen allows, wherever that window is: at an edge, in a corner, mostly off the screen.
// Measured as the user sees them: the X server's rectangle of each box's window, and the screen's
// pixels for the warning icon. The CTest entry runs on a 1920x1080 screen of its own
// (testkit/own-screen.sh); the placements are relative to whatever screen the program gets.
#include "tests/boxes/ScreenKit.h"
#include "tests/windows/WindowsKit.h"
#include "toolkit/UserFolderBrowser.h"

using namespace windows;

namespace
{
// JUCE keeps a box this far inside the screen's edge when it cannot lie centred over its window.
constexpr int edgeGap = 12;
// How far past an edge the window lies: at 1920 wide, x 1300 puts it this far past the right edge.
constexpr int pastSide = 304;
constexpr int pastTopOrBottom = 250;
// The top of the window as reported off the right edge (1300,450).
constexpr int reportedTop = 450;
// A window mostly off the screen: only its top left corner shows.
constexpr int mostlyPastSide = 800;
constexpr int mostlyPastBottom = 450;

// Where one side of the window goes along an axis of the screen.
enum class At {
    start,  // its start `offset` from the screen's start (negative: past it)
    centre, // centred
    end     // its end `offset` past the screen's end (negative: inside)
};

int place (At at, int offset, int screenStart, int screenLength, int windowLength)
{
    switch (at)
    {
        case At::start: return screenStart + offset;
        case At::centre: return screenStart + (screenLength - windowLength) / 2;
        case At::end: return screenStart + screenLength - windowLength + offset;
    }
    return screenStart;
}

struct Placement
{
    const char* name;
    At h;
    int x;
    At v;
    int y;
    bool pictured = false; // a picture of the screen is saved for each box
};

const Placement placements[] = {
    { "centred", At::centre, 0, At::centre, 0 },
    { "against the right edge", At::end, 0, At::start, reportedTop },
    { "past the right edge (1300,450 on 1920x1080)", At::end, pastSide, At::start, reportedTop, true },
    { "past the left edge", At::start, -pastSide, At::start, reportedTop },
    { "past the top edge", At::centre, 0, At::start, -pastTopOrBottom },
    { "past the bottom edge", At::centre, 0, At::end, pastTopOrBottom },
    { "past the top left corner", At::start, -pastSide, At::start, -pastTopOrBottom },
    { "past the top right corner", At::end, pastSide, At::start, -pastTopOrBottom },
    { "past the bottom left corner", At::start, -pastSide, At::end, pastTopOrBottom },
    { "past the bottom right corner", At::end, pastSide, At::end, pastTopOrBottom },
    { "mostly off the screen, a corner showing", At::end, mostlyPastSide, At::end, mostlyPastBottom },
};

// Along one axis: the box's centre lies on the window's, or the box lies against the screen's
// edge on the window's side (it could come no nearer).
::testing::AssertionResult overAsFarAsAllowed (int boxStart, int boxEnd, int ownerCentre, int screenStart,
                                               int screenEnd, const char* axis)
{
    const int centre = (boxStart + boxEnd) / 2;
    if (std::abs (centre - ownerCentre) <= 1)
        return ::testing::AssertionSuccess();
    if (ownerCentre > centre && screenEnd - boxEnd <= edgeGap)
        return ::testing::AssertionSuccess();
    if (ownerCentre < centre && boxStart - screenStart <= edgeGap)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << axis << ": the box spans " << boxStart << ".." << boxEnd
                                         << ", its window's centre is at " << ownerCentre;
}

// Pixels of the warning icon's colour (a translucent red over the box's grey).
int iconPixels (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            if (c.getRed() > c.getGreen() + 40 && c.getRed() > c.getBlue() + 40)
                ++count;
        }
    return count;
}

// A window counts as drawn on the screen when at most this share of its pixels there differs from
// its own picture: a text field's caret blinks between the two.
constexpr int drawnTolerancePerMille = 5;
} // namespace

TEST (BoxesOnScreen, EachKindAtEveryEdgeIsWholeAndOverItsWindow)
{
    REQUIRE_DISPLAY();
    gallery::installQuietXErrorHandler();
    screenkit::XScreen x;
    ASSERT_TRUE (x.isOpen());
    SavingRig saving;
    ASSERT_TRUE (saving.open());
    auto& rig = saving.rig;
    auto& menu = rig.menu();
    ASSERT_TRUE (saving.moduleFolder.createDirectory());
    ASSERT_TRUE (saving.moduleFolder.getChildFile ("Keep.kvpreset").replaceWithText ("mine"));
    const auto notAPreset = testkit::freshFolder ("boxes").getChildFile ("Cut Short.kvpreset");
    ASSERT_TRUE (notAPreset.replaceWithText ("<Vessimo"));
    UserFolderBrowser folders (UserFolderKinds::impulseResponses);
    // The editor in a window, as the application shows it.
    juce::DocumentWindow window ("Rigmora", juce::Colours::black, 0);
    window.setContentNonOwned (rig.editor.get(), true);
    window.setVisible (true);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return window.isShowing(); }));

    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    ASSERT_EQ (screen, x.bounds());
    auto shown = [&] (juce::Component& c)
    { return c.getPeer() != nullptr ? x.windowBounds (*c.getPeer()) : juce::Rectangle<int>(); };
    auto up = []
    {
        testkit::drainMessages();
        return juce::Component::getCurrentlyModalComponent();
    };
    auto dialog = [&] { return dynamic_cast<juce::FileChooserDialogBox*> (up()); };
    // Types the name into the save dialog up and presses Save.
    auto save = [&] (const juce::String& name)
    {
        auto* box = dialog();
        ASSERT_NE (box, nullptr);
        auto* browser = FakeUser::findBelow<juce::FileBrowserComponent> (*box);
        ASSERT_NE (browser, nullptr);
        browser->setFileName (name);
        FakeUser::pressButton (*box, "Save");
    };
    auto press = [&] (const juce::String& button)
    {
        if (auto* box = up())
            FakeUser::pressButton (*box, button);
    };
    auto openGearSave = [&] { saving.openGearSave(); };
    auto openIRSave = [&] { saving.openIRSave(); };
    auto windowArea = [&] { return shown (window); };
    // Whether the screen shows the window as it draws itself, but where other windows lie.
    auto showsAsDrawn = [&] (juce::Component& c, const juce::Array<juce::Rectangle<int>>& others)
    {
        const auto at = shown (c);
        const auto visible = at.getIntersection (screen);
        const auto drawnImage = c.createComponentSnapshot (c.getLocalBounds());
        const auto screenImage = x.grab (visible);
        const juce::Image::BitmapData drawn (drawnImage, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData onScreen (screenImage, juce::Image::BitmapData::readOnly);
        int compared = 0, differing = 0;
        for (int py = 0; py < onScreen.height; ++py)
            for (int px = 0; px < onScreen.width; ++px)
            {
                const auto point = visible.getPosition() + juce::Point<int> (px, py);
                if (std::any_of (others.begin(), others.end(), [&] (auto& r) { return r.contains (point); }))
                    continue;
                const auto own = point - at.getPosition();
                ++compared;
                if (onScreen.getPixelColour (px, py) != drawn.getPixelColour (own.x, own.y))
                    ++differing;
            }
        return differing * 1000 <= compared * drawnTolerancePerMille;
    };

    struct Kind
    {
        const char* name;
        std::function<void()> open;                 // brings the box up
        std::function<void()> close;                // answers it and what it leads back to
        std::function<juce::Rectangle<int>()> over; // the window it came from; none for a menu
        bool warns;                                 // shows the warning icon
    };
    const Kind kinds[] = {
        { "Save <gear> Preset dialog", openGearSave, [&] { press ("Cancel"); }, windowArea, false },
        { "File already exists (a name typed without its extension)",
          [&]
          {
              openGearSave();
              save ("Keep");
          },
          [&]
          {
              press ("Cancel");
              press ("Cancel");
          },
          windowArea, true },
        { "Preset Not Saved",
          [&]
          {
              openGearSave();
              save (".Hidden");
          },
          [&]
          {
              press ("OK");
              press ("Cancel");
          },
          windowArea, true },
        { "IR Not Saved (cab view)",
          [&]
          {
              openIRSave();
              save (".Hidden");
          },
          [&]
          {
              press ("OK");
              press ("Cancel");
          },
          windowArea, true },
        { "the save dialog's own overwrite question",
          [&]
          {
              openGearSave();
              save ("Keep.kvpreset");
          },
          [&]
          {
              press ("Cancel");
              press ("Cancel");
          },
          [&] // the dialog that asks
          {
              auto& desktop = juce::Desktop::getInstance();
              for (int i = 0; i < desktop.getNumComponents(); ++i)
                  if (auto* asking = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
                      return shown (*asking);
              return juce::Rectangle<int>();
          },
          true },
        { "Preset Not Loaded (preset browser)",
          [&]
          {
              menu.showWindow (2);
              menu.presetBrowser->loadPreset (notAPreset);
          },
          [&]
          {
              press ("OK");
              menu.closeWindow();
          },
          [&] { return window.getLocalArea (&menu.window, menu.window.getLocalBounds()) + windowArea().getPosition(); },
          true },
        { "User Folders (no owner given)", [&] { folders.showProblem ("The list was not saved."); },
          [&] { press ("OK"); }, windowArea, true },
        { "Add IR Folder chooser (no owner given)", [&] { folders.addIRFolder(); }, [&] { press ("Cancel"); },
          windowArea, false },
        { "main menu page", [&] { menu.callMenu (3); }, [] { juce::PopupMenu::dismissAllActiveMenus(); }, nullptr,
          false },
    };

    for (const auto& p : placements)
    {
        const auto size = shown (window);
        const juce::Point<int> at (place (p.h, p.x, screen.getX(), screen.getWidth(), size.getWidth()),
                                   place (p.v, p.y, screen.getY(), screen.getHeight(), size.getHeight()));
        window.setTopLeftPosition (at);
        ASSERT_TRUE (testkit::pumpUntil ([&] { return shown (window).getPosition() == at; })) << p.name;
        for (const auto& kind : kinds)
        {
            SCOPED_TRACE (juce::String (kind.name) + ", the window " + p.name + " at " + at.toString());
            // The user works in the window: it is the active one (with no window manager, none is
            // once a dialog has closed), as a box given no window goes over the active one.
            window.toFront (true);
            ASSERT_TRUE (testkit::pumpUntil ([&] { return window.isActiveWindow(); }));
            kind.open();
            auto* box = up();
            ASSERT_NE (box, nullptr);
            const auto bounds = shown (*box);
            ASSERT_FALSE (bounds.isEmpty());
            EXPECT_TRUE (screen.contains (bounds)) << bounds.toString() << " on " << screen.toString();
            if (kind.over)
            {
                const auto owner = kind.over();
                EXPECT_TRUE (overAsFarAsAllowed (bounds.getX(), bounds.getRight(), owner.getCentreX(), screen.getX(),
                                                 screen.getRight(), "x"));
                EXPECT_TRUE (overAsFarAsAllowed (bounds.getY(), bounds.getBottom(), owner.getCentreY(), screen.getY(),
                                                 screen.getBottom(), "y"));
            }
            ASSERT_TRUE (testkit::pumpUntil ([&] { return showsAsDrawn (*box, {}); }));
            if (kind.warns)
            {
                // The whole icon on the screen: as many of its pixels there as in the box's own
                // picture.
                const auto drawn = box->createComponentSnapshot (box->getLocalBounds());
                EXPECT_GT (iconPixels (drawn), 0);
                EXPECT_EQ (iconPixels (x.grab (bounds)), iconPixels (drawn));
            }
            if (p.pictured)
            {
                // The picture once the window too shows as drawn where nothing lies over it (the
                // screen keeps a closed dialog's pixels until the window under it draws again).
                juce::Array<juce::Rectangle<int>> over;
                for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
                    if (auto* peer = juce::ComponentPeer::getPeer (i); &peer->getComponent() != &window)
                        over.add (x.windowBounds (*peer));
                window.repaint();
                ASSERT_TRUE (testkit::pumpUntil ([&] { return showsAsDrawn (window, over); }));
                gallery::savePicture (x.grab (screen),
                                      "boxes-right-edge-" + juce::File::createLegalFileName (kind.name));
            }
            kind.close();
            EXPECT_EQ (up(), nullptr) << "still up: " << (up() != nullptr ? up()->getName() : juce::String());
        }
    }
    window.clearContentComponent();
}
