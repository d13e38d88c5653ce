// The notice that no audio device is open, as the standalone application reports it.
#include "tests/windows/WindowsKit.h"

using namespace windows;

TEST (DeviceNotice, ShownWithoutADeviceOfferingTheSettingsAndJack)
{
    REQUIRE_DISPLAY();
    struct Reset
    {
        ~Reset()
        {
            AudioDeviceReport::set ({});
            AudioDeviceReport::setActions (nullptr, nullptr);
        }
    } reset;
    int settingsShown = 0, jackChosen = 0;
    AudioDeviceReport::setActions ([&] { ++settingsShown; }, [&] { ++jackChosen; });

    Rig rig;
    auto& editor = rig.open (true);
    rig.settle();
    auto& notice = editor.deviceNotice;
    // A host that reports nothing (a plug-in host) and an open device show no notice.
    EXPECT_FALSE (notice.isVisible());
    AudioDeviceReport::set ({ true, true, true });
    EXPECT_FALSE (notice.isVisible());

    struct Case
    {
        bool jackRunning;
        const char* picture;
    };
    for (const auto c : { Case { false, "device-notice" }, Case { true, "device-notice-jack" } })
    {
        SCOPED_TRACE (c.picture);
        AudioDeviceReport::set ({ true, false, c.jackRunning });
        ASSERT_TRUE (notice.isShowing());
        EXPECT_TRUE (notice.settingsButton.isShowing());
        EXPECT_EQ (notice.jackButton.isShowing(), c.jackRunning);
        EXPECT_TRUE (editor.content.getLocalBounds().contains (notice.getBounds()));
        EXPECT_TRUE (notice.getBounds().getY() >= editor.header.getBottom());

        // What the user sees: the title in white on the notice's dark panel.
        const auto picture = rig.screenshot (c.picture);
        const auto scale = (float) picture.getWidth() / (float) editor.getWidth();
        const auto titleArea = (notice.getBounds().reduced (10).withHeight (22).toFloat() * scale).toNearestInt();
        int white = 0, dark = 0;
        for (int y = titleArea.getY(); y < titleArea.getBottom(); ++y)
            for (int x = titleArea.getX(); x < titleArea.getRight(); ++x)
            {
                const auto b = picture.getPixelAt (x, y).getPerceivedBrightness();
                white += b > 0.9f ? 1 : 0;
                dark += b < 0.25f ? 1 : 0;
            }
        EXPECT_GT (white, 100);
        EXPECT_GT (dark, white);

        rig.click (notice.settingsButton);
        if (c.jackRunning)
            rig.click (notice.jackButton);
    }
    EXPECT_EQ (settingsShown, 2);
    EXPECT_EQ (jackChosen, 1);

    // A device opens: the notice goes.
    AudioDeviceReport::set ({ true, true, false });
    EXPECT_FALSE (notice.isVisible());
}
