// The sound attachment panel: its buttons follow whether the edited record has a file; Play
// turns into Stop until the end notification (or a second click, or at once without a device);
// Delete stops and clears the record; the file field's text and its shortening; an owner
// switching the panel off; Esc closing the owner.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/document/record_ops.h"
#include "core/settings/config.h"
#include "core/shell/error_log.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "core/shell/tasks.h"
#include "media/media.h"
#include "media/sound_engine.h"
#include "media/sound_internal.h"
#include "media/sound_wnd.h"
#include "pages/effect_popups.h"
#include "pages/effect_speed_popup.h"
#include "pages/pages.h"
#include "platform/commdlg/commdlg.h"
#include "platform/controls/control.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/sound/capture.h"
#include "platform/sound/dsound.h"
#include "platform/testing/testing.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "tests/bmp_writer.h"
#include "tests/media/wave_builder.h"
#include "tests/platform/headless_fixture.h"
#include "tests/platform/sys_test_util.h"

using namespace wavetest;
using Notes = std::vector<std::pair<int, int>>;

namespace {

// The numbers the panel gives its buttons, as taken by SoundWndButtonRow and
// SoundWndButtonEnabled. Enabled lists its values in the same order.
enum : int { kPlayButton = 1, kDeleteButton = 2, kFileButton = 3 };

// Packs a position the way mouse messages carry it, x in the low half and y in the high half: (5,
// 5) becomes 5 x 65536 + 5 = 327685. Going through uint16_t keeps a negative x from spilling into
// y.
LPARAM Point(int x, int y) {
    return LPARAM(uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16));
}

// The owner stands in for the window that receives the engine's end message. Only when it passes
// the queue on does the panel learn that a sound has run out and show Play again.
LRESULT OwnerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == kSoundEndNotifyMessage) {
        DeliverQueuedSoundNotifies();
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

// Fixture for one panel on one record. The panel finds the record through EditedSoundRecord, and a
// click on it starts a sound on the engine. The test moves that sound on with ticks and rendering,
// and its end comes back through the owner's message queue. Hence the order: engine first, then
// the record, then Open.
class SoundWndTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // OK in the Open dialog makes the chosen file's folder current; it is put back.
        startFolder_ = std::filesystem::current_path();
        // The backend has to be chosen before InitSoundEngine opens the output. Nothing sounds by
        // itself with it: the samples move only when a test renders them.
        SoundTestSelectBackend(SoundTestBackend::Pull, 8000);
        RenderEngineState = 2;
        SoundAvailable = 1;
        WNDCLASSA wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = "SoundWndTestOwner";
        RegisterClassA(&wc);
        owner = CreateWindowExA(0, "SoundWndTestOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, 0, 0, 0,
                                nullptr);
        ASSERT_EQ(InitSoundEngine(owner), 0);
        TestTakeDeliveredSoundNotifies();
        InitSoundRecord(&record);
        // The panel sets up its buttons from this record when it opens, so the pointer has to be
        // in place before Open. A test may still fill the record in between, as Attach does.
        EditedSoundRecord = &record;
    }
    void TearDown() override {
        // The panel goes first, since it still refers to the record. The record is freed while the
        // engine is alive so that a running play is stopped, and the owner is destroyed only after
        // the engine that sends it messages.
        if (HWND panel = SoundWndWindow())
            SendMessageA(panel, WM_CLOSE, 0, 0);
        FreeSound(&record);
        EditedSoundRecord = nullptr;
        TestResetSoundEngine();
        SoundTestSelectBackend(SoundTestBackend::Sdl);
        RenderEngineState = 0;
        SoundAvailable = 0;
        DestroyWindow(owner);
        std::error_code ec;
        // The form with an error code does not throw, so the rest of the teardown still runs if
        // the folder cannot be made current.
        std::filesystem::current_path(startFolder_, ec);
        HeadlessTest::TearDown();
    }
    // A file of 8-bit mono at 8000 Hz lasting ticks x 0.1 s, attached to the record.
    void Attach(int ticks) {
        std::string path = dir / "tune.wav";
        ASSERT_TRUE(Write(path, PcmWave(1, 8000, 8, std::string(static_cast<size_t>(ticks) * 800, '\xC0'))));
        SetSoundSlotFileName(&record, path.c_str());
        record.repeat = 1;
        // 100 stands for the file's own rate, so a file of 3 ticks really lasts 300 ms.
        record.frequency = 100;
    }
    HWND Open() {
        // The panel's origin lies at (2, 120) in the owner, and the owner lies at the screen's
        // origin. The tests that read pixels add these two numbers to positions inside the panel.
        HWND panel = CreateSoundWnd(owner, 0, 2, 120);
        EXPECT_NE(panel, HWND(0));
        EXPECT_EQ(panel, SoundWndWindow());
        // The first paint is done before the test goes on, so later checks see the panel as a user
        // would.
        TestPumpUntilIdle();
        return panel;
    }
    // Presses and releases at the centre of the button's rectangle. The messages are sent, not
    // posted, so the panel has dealt with the click on return. A button that is switched off still
    // has its rectangle, so the same helper shows that it does not react.
    void Click(int id) {
        const ButtonEntry *row = SoundWndButtonRow(id);
        ASSERT_NE(row, nullptr);
        const LPARAM at = Point(row->x + row->width / 2, row->y + row->height / 2);
        SendMessageA(SoundWndWindow(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(SoundWndWindow(), WM_LBUTTONUP, 0, at);
    }
    std::string Caption() {
        char text[256] = {};
        SoundWndFileCaption(text, sizeof text);
        return text;
    }
    Notes Delivered() {
        // The pump also lets the panel take in the end of its sound, so SoundWndShowsStop is worth
        // asking only after this call.
        TestPumpUntilIdle();
        return TestTakeDeliveredSoundNotifies();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            SoundMixerTick();
    }
    // In the order Play, Delete, file field.
    std::vector<int> Enabled() {
        return {SoundWndButtonEnabled(1), SoundWndButtonEnabled(2), SoundWndButtonEnabled(3)};
    }

    systest::TempDir dir;
    HWND owner = 0;
    SoundRecord record{};
    std::filesystem::path startFolder_;
};

TEST_F(SoundWndTest, WithoutAFileOnlyTheFileFieldIsThere) {
    HWND panel = Open();
    RECT r;
    GetWindowRect(panel, &r);
    EXPECT_EQ(r.right - r.left, 282);
    EXPECT_EQ(r.bottom - r.top, 90);
    EXPECT_TRUE(IsWindowVisible(panel));
    EXPECT_EQ(Enabled(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(Caption(), "Sound is not selected.");
    // The clicks land where Play and Delete would be. A button that was merely not drawn would
    // still start something here.
    Click(kPlayButton);
    Click(kDeleteButton);
    EXPECT_EQ(Delivered(), Notes{}) << "the invisible buttons do not react";
    EXPECT_FALSE(SoundWndShowsStop());
}

TEST_F(SoundWndTest, PlayShowsStopUntilTheSoundEnds) {
    Attach(3);
    Open();
    EXPECT_EQ(Enabled(), (std::vector<int>{1, 1, 1}));
    Click(kPlayButton);
    // Stop appears with the click itself, before the first tick has set the sound going.
    EXPECT_TRUE(SoundWndShowsStop());
    Ticks(1);
    EXPECT_TRUE(IsSoundPlaying(&record));
    EXPECT_FALSE(SoundTestRender(100).empty());
    // Each round plays 100 ms and then ticks, because the channel is freed by a tick that finds
    // the buffer run out. The 300 ms file needs only a few rounds; the limit of ten keeps a sound
    // that never ends from hanging the test.
    for (int i = 0; i < 10 && BusyChannelCount; ++i) {
        SoundTestRender(100);
        Ticks(1);
    }
    EXPECT_EQ(BusyChannelCount, 0);
    // The panel starts its sound as SoundNotifySoundWnd with number 1, which comes back as 401 and
    // 1.
    EXPECT_EQ(Delivered(), (Notes{{401, 1}}));
    EXPECT_FALSE(SoundWndShowsStop()) << "the end notification gives Play back";
}

// The pictures the Play button shows: plain, under the pointer, pressed, then Stop until the end.
TEST_F(SoundWndTest, PlayButtonLooks) {
    const std::string folder = dir.path + "/MENURES";
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/COMMON").c_str(), 0700);
    // Six pictures in six different plain colours, so a single pixel tells which one is on the
    // button.
    const std::vector<std::pair<const char *, uint32_t>> pictures = {
        {"PLAYN", 0xC80000}, {"PLAYF", 0x00C800}, {"PLAYS", 0x0000C8},
        {"STOPN", 0xC8C800}, {"STOPF", 0x00C8C8}, {"STOPS", 0xC800C8},
    };
    for (const auto &[name, rgb] : pictures)
        ASSERT_TRUE(WriteSolidBmp(folder + "/COMMON/" + name + ".BMP", 24, 24, rgb));
    // The folder is set before Open, so that the panel finds these pictures when it draws its
    // buttons.
    SetMenuResourceFolder((folder + "/").c_str());
    Attach(3);
    HWND panel = Open();
    const ButtonEntry *play = SoundWndButtonRow(kPlayButton);
    const int cx = play->x + play->width / 2, cy = play->y + play->height / 2;
    // Reads the screen at the button's centre, moved by the panel's place at (2, 120).
    auto shown = [&] { return TestScreenPixel(2 + cx, 120 + cy); };
    EXPECT_EQ(shown(), 0xC80000u) << "Play";
    SendMessageA(panel, WM_MOUSEMOVE, 0, Point(cx, cy));
    EXPECT_EQ(shown(), 0x00C800u) << "Play under the pointer";
    SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, Point(cx, cy));
    EXPECT_EQ(shown(), 0x0000C8u) << "Play pressed";
    SendMessageA(panel, WM_LBUTTONUP, 0, Point(cx, cy));
    // The pointer still rests on the button, yet the plain Stop picture is shown and not the one
    // for a button under the pointer.
    EXPECT_EQ(shown(), 0xC8C800u) << "Stop while it plays";
    for (int i = 0; i < 10 && BusyChannelCount; ++i) {
        Ticks(1);
        SoundTestRender(100);
    }
    EXPECT_EQ(Delivered(), (Notes{{401, 1}}));
    // The button changed without any mouse message: the end notification alone made the panel draw
    // Play again.
    EXPECT_EQ(shown(), 0xC80000u) << "Play again after the end";
    SetMenuResourceFolder("");
}

TEST_F(SoundWndTest, ASecondClickStopsTheSound) {
    // 50 ticks are 5 s, long enough that the sound cannot have ended by itself before the second
    // click.
    Attach(50);
    Open();
    Click(kPlayButton);
    Ticks(1);
    ASSERT_TRUE(IsSoundPlaying(&record));
    Click(kPlayButton);
    // Nothing has been pumped yet: a stop by click gives Play back directly and does not wait for
    // the end notification, which follows all the same.
    EXPECT_FALSE(SoundWndShowsStop());
    EXPECT_FALSE(IsSoundPlaying(&record));
    EXPECT_EQ(BusyChannelCount, 0);
    EXPECT_EQ(Delivered(), (Notes{{401, 1}}));
    EXPECT_EQ(record.fileName != 0, true) << "stopping keeps the file";
}

TEST_F(SoundWndTest, WithoutASoundDevicePlayComesBackAtOnce) {
    Attach(50);
    Open();
    // The device is taken away after the panel has opened, so the buttons are there and the click
    // reaches the start of the sound. The start tells its starter at once, and Play is back before
    // the click returns.
    SoundAvailable = 0;
    Click(kPlayButton);
    EXPECT_FALSE(SoundWndShowsStop());
    EXPECT_EQ(BusyChannelCount, 0);
    EXPECT_EQ(Delivered(), (Notes{{401, 1}}));
    SoundAvailable = 1;
}

TEST_F(SoundWndTest, PlayAppliesTheRecordsSettingsToTheNewBuffer) {
    Attach(50);
    record.pan = -2000;
    record.volume = -700;
    Open();
    Click(kPlayButton);
    EXPECT_TRUE(SoundWndShowsStop());
    // No tick has run. The buffer exists as soon as the click returns and already carries the
    // settings, so the sound cannot begin with the defaults.
    IDirectSoundBuffer *buffer = SoundBufferOf(&record);
    ASSERT_NE(buffer, nullptr);
    // Both start at 0, which differs from the expected values, so a call that wrote nothing would
    // be noticed.
    LONG pan = 0, volume = 0;
    buffer->GetPan(&pan);
    buffer->GetVolume(&volume);
    EXPECT_EQ(pan, -2000);
    EXPECT_EQ(volume, -700);
    EXPECT_EQ(record.pan, -2000);
    EXPECT_EQ(record.volume, -700);
}

TEST_F(SoundWndTest, DeleteWhilePlayingStopsAndClearsTheRecord) {
    Attach(50);
    record.volume = -300;
    HWND panel = Open();
    Click(kPlayButton);
    Ticks(1);
    ASSERT_TRUE(IsSoundPlaying(&record));
    Click(kDeleteButton);
    EXPECT_EQ(BusyChannelCount, 0);
    const SoundRecord zero{};
    // The comparison covers every byte, so repeat and frequency, which Attach had set, must be 0
    // as well as the name. The sound has to be stopped before this, while the record still leads
    // to its channel.
    EXPECT_EQ(std::memcmp(&record, &zero, sizeof record), 0) << "the whole record is cleared";
    EXPECT_EQ(Enabled(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(Delivered(), (Notes{{401, 1}}));
    EXPECT_FALSE(SoundWndShowsStop());
    EXPECT_EQ(Caption(), "Sound is not selected.");
    // A repaint looks at the record again. It must find it empty and leave Play and Delete off.
    InvalidateRect(panel, nullptr, FALSE);
    TestPumpUntilIdle();
    EXPECT_EQ(Enabled(), (std::vector<int>{0, 0, 1}));
}

TEST_F(SoundWndTest, LongPathsAreShortenedToTwentyEightCharacters) {
    struct Case {
        std::string path;
        std::string shown;
    };
    const std::string p28 = "C:\\SOUND\\abcdefghijklmn.WAV"; // 27
    const std::string p29 = "/sounds/abcdefghijklmnopq.wav";
    const std::string p40 = "/home/author/sounds/abcdefghijklmnop.wav";
    ASSERT_EQ(p29.size(), 29u);
    ASSERT_EQ(p40.size(), 40u);
    const std::vector<Case> cases = {
        {p28 + "X", p28 + "X"},
        {p29, p29.substr(0, 3) + ".." + p29.substr(29 - 23)},
        {p40, p40.substr(0, 3) + ".." + p40.substr(40 - 23)},
    };
    ASSERT_EQ(cases[0].path.size(), 28u);
    Open();
    for (const Case &c : cases) {
        // The name is changed behind the open panel's back. The caption is made from the record on
        // each call, so no repaint is needed.
        SetSoundSlotFileName(&record, c.path.c_str());
        EXPECT_EQ(Caption(), c.shown) << c.path;
        EXPECT_LE(Caption().size(), 28u);
    }
}

TEST_F(SoundWndTest, ANameWithoutItsEndStopsAtItsBlock) {
    Open();
    HGLOBAL name = GlobalAlloc(GMEM_MOVEABLE, 12);
    ASSERT_NE(name, HGLOBAL(0));
    // The whole block is filled and no ending zero is written, so only the block's size can stop
    // the reading. GlobalSize is asked because a block may be larger than the 12 bytes requested.
    std::memset(GlobalLock(name), 'a', GlobalSize(name));
    GlobalUnlock(name);
    // The record owns the block from here on, and TearDown frees it with the record.
    record.fileName = name;
    EXPECT_EQ(Caption(), std::string(GlobalSize(name), 'a'));
}

TEST_F(SoundWndTest, AnUnreadableNameShowsLoadFailed) {
    Open();
    // A handle that has already been freed cannot be locked, which is how the panel comes to show
    // its message and the replacement text.
    HGLOBAL stale = GlobalAlloc(GMEM_MOVEABLE, 8);
    GlobalFree(stale);
    record.fileName = stale;
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(Caption(), "load failed!");
    MessageBoxRecord box = TestLastMessageBox();
    EXPECT_EQ(box.text, MessageEntry(170));
    EXPECT_EQ(box.caption, MessageEntry(171));
    // The handle is taken out again, or FreeSound in TearDown would free the same block a second
    // time.
    record.fileName = 0;
}

TEST_F(SoundWndTest, AnOwnerSwitchingThePanelOffKeepsEveryButtonOffThroughRepaints) {
    Attach(50);
    HWND panel = Open();
    // Switching off from outside outranks the record: a file is attached, and without the switch
    // the repaint would turn the buttons on again.
    SetSoundWndButtonStates(0);
    EXPECT_EQ(Enabled(), (std::vector<int>{0, 0, 0}));
    InvalidateRect(panel, nullptr, FALSE);
    TestPumpUntilIdle();
    EXPECT_EQ(Enabled(), (std::vector<int>{0, 0, 0})) << "still off after the repaint";
    Click(kPlayButton);
    Click(kDeleteButton);
    EXPECT_FALSE(SoundWndShowsStop());
    EXPECT_EQ(BusyChannelCount, 0);
    EXPECT_NE(record.fileName, HGLOBAL(0));
    // The switch is lifted first, and then the panel is told that there is a sound. The last
    // repaint shows that the buttons stay on without further calls.
    SetSoundWndButtonStates(1);
    SoundWndSetHasSound(1);
    EXPECT_EQ(Enabled(), (std::vector<int>{1, 1, 1}));
    InvalidateRect(panel, nullptr, FALSE);
    TestPumpUntilIdle();
    EXPECT_EQ(Enabled(), (std::vector<int>{1, 1, 1}));
}

TEST_F(SoundWndTest, TheToolTipsFollowTheEnabledButtons) {
    Open();
    // The tooltip control is asked how many areas it knows. There should be one for each enabled
    // button, so a hidden button has no tip: 1 for the file field alone, 3 with Play and Delete.
    auto tools = [] { return int(SendMessageA(SoundWndTooltip(), TTM_GETTOOLCOUNT, 0, 0)); };
    ASSERT_NE(SoundWndTooltip(), HWND(0));
    EXPECT_EQ(tools(), 1);
    SoundWndSetHasSound(1);
    EXPECT_EQ(Enabled(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(tools(), 3);
    SoundWndSetHasSound(0);
    EXPECT_EQ(Enabled(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(tools(), 1);
    InvalidateRect(SoundWndWindow(), nullptr, FALSE);
    TestPumpUntilIdle();
    EXPECT_EQ(tools(), 1) << "a repaint registers them once";
}

// The panel's texture is tiled from its owner's origin, so it continues the owner's; a Play
// button without a file is not there at all.
TEST_F(SoundWndTest, TheTextureContinuesTheOwnersAndHiddenButtonsShowIt) {
    constexpr int kTileW = 64, kTileH = 48;
    std::vector<uint32_t> bits(kTileW * kTileH);
    // The colour spells out the position in the tile: x times 4 in the red part and y times 5 in
    // the green. No two pixels are alike, so one reading shows exactly which spot of the texture
    // was drawn.
    auto tile = [](int x, int y) { return uint32_t((x * 4) << 16 | (y * 5) << 8 | 0x40); };
    for (int y = 0; y < kTileH; ++y)
        for (int x = 0; x < kTileW; ++x)
            bits[size_t(y * kTileW + x)] = tile(x, y);
    HBITMAP texture = CreateBitmap(kTileW, kTileH, 1, 32, bits.data());
    ASSERT_NE(texture, HBITMAP(0));
    const HBITMAP saved = MenuBackgroundLightBitmap;
    // The texture is exchanged before Open, so the first paint already uses it.
    MenuBackgroundLightBitmap = texture;
    Open();
    const ButtonEntry *play = SoundWndButtonRow(kPlayButton);
    const ButtonEntry *remove = SoundWndButtonRow(kDeleteButton);
    // Two points on the bare panel, two in the hidden Play button and one in the hidden Delete
    // button.
    const std::vector<POINT> points = {{5, 70},
                                       {280, 2},
                                       {play->x + 3, play->y + 5},
                                       {play->x + play->width - 1, play->y + play->height - 1},
                                       {remove->x + 10, remove->y + 12}};
    // The point (5, 70) is at (7, 190) in the owner, which is (7, 46) in a tile 48 high. Tiling
    // from the panel's own corner would give (5, 22), so the two cases cannot be confused.
    for (const POINT &p : points)
        EXPECT_EQ(TestScreenPixel(2 + p.x, 120 + p.y), tile((p.x + 2) % kTileW, (p.y + 120) % kTileH))
            << p.x << "," << p.y;
    // The old handle is put back and the panel closed before the bitmap is deleted, so nothing can
    // draw with a deleted texture.
    MenuBackgroundLightBitmap = saved;
    SendMessageA(SoundWndWindow(), WM_CLOSE, 0, 0);
    DeleteObject(texture);
}

// The file field opens the sound file dialog on the edited record; inside the background
// sound popup the dialog flag is raised for it and lowered again afterwards. A cancelled
// dialog chooses nothing; a chosen file shows in the field with Play and Delete.
TEST_F(SoundWndTest, TheFileFieldOpensTheSoundFileDialog) {
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0};
    SoundTestSelectCapture(true, {f}, {1, 2, 3});
    const std::string path = dir / "chosen.wav";
    ASSERT_TRUE(Write(path, PcmWave(1, 8000, 8, std::string(800, '\x90'))));
    for (int background : {0, 1}) {
        SCOPED_TRACE(background);
        const HWND saved = PanelWindows[kPanelBsndWnd];
        if (background)
            PanelWindows[kPanelBsndWnd] = owner;
        Open();
        // -1 is neither expected value, so the check fails if the dialog never opened. The flag
        // has to be read from inside the dialog, because it is lowered again before Click returns.
        int flagInside = -1;
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL,
                              [&](HWND) { flagInside = BackgroundSoundDialogFlag; });
        Click(kFileButton);
        EXPECT_EQ(flagInside, background);
        EXPECT_EQ(BackgroundSoundDialogFlag, 0);
        EXPECT_EQ(Enabled(), (std::vector<int>{0, 0, 1})) << "nothing was chosen";
        EXPECT_EQ(Caption(), "Sound is not selected.");
        // The hook enters the path and presses OK itself while the dialog is open, so a file is
        // chosen although the queued answer is IDCANCEL.
        TestQueueDialogAnswer("CommonFileDialog", IDCANCEL, [&](HWND dlg) {
            SetDlgItemTextA(dlg, edt1, path.c_str());
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        Click(kFileButton);
        EXPECT_EQ(Enabled(), (std::vector<int>{1, 1, 1}));
        EXPECT_NE(Caption().find("chosen.wav"), std::string::npos) << Caption();
        // A background sound chosen here gets a fade-out of 10, an ordinary one none.
        EXPECT_EQ(record.fadeOut, background ? 10 : 0);
        SendMessageA(SoundWndWindow(), WM_CLOSE, 0, 0);
        PanelWindows[kPanelBsndWnd] = saved;
        // The name is freed before InitSoundRecord overwrites the handle. The fresh record also
        // keeps settings of this pass, such as the fade-out, away from the next one.
        FreeSound(&record);
        InitSoundRecord(&record);
    }
    SoundTestSelectCapture(false);
    TestResetDialogHooks();
}

// A button acts only when the left button is released over the button it was pressed on.
TEST_F(SoundWndTest, ReleasingElsewhereDoesNothing) {
    Attach(50);
    HWND panel = Open();
    const ButtonEntry *play = SoundWndButtonRow(kPlayButton);
    const ButtonEntry *remove = SoundWndButtonRow(kDeleteButton);
    const LPARAM onPlay = Point(play->x + 2, play->y + 2);
    // The releases are on the bare panel, on Delete, and one pixel beyond Play's right edge. The
    // one on Delete must not delete, since the press was not there.
    const std::vector<LPARAM> releases = {Point(5, 5), Point(remove->x + 2, remove->y + 2),
                                          Point(play->x + play->width + 1, play->y)};
    for (LPARAM at : releases) {
        SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, onPlay);
        SendMessageA(panel, WM_MOUSEMOVE, MK_LBUTTON, at);
        SendMessageA(panel, WM_LBUTTONUP, 0, at);
        EXPECT_FALSE(SoundWndShowsStop());
        EXPECT_EQ(BusyChannelCount, 0);
        EXPECT_NE(record.fileName, HGLOBAL(0)) << "Delete was not pressed first";
    }
    // Leaving and coming back before the release still counts; edges are inclusive.
    SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, onPlay);
    SendMessageA(panel, WM_MOUSEMOVE, MK_LBUTTON, Point(5, 5));
    SendMessageA(panel, WM_MOUSEMOVE, MK_LBUTTON, onPlay);
    // The far corner, x + width and y + height, still belongs to the button; the release one pixel
    // further right did not count above.
    SendMessageA(panel, WM_LBUTTONUP, 0, Point(play->x + play->width, play->y + play->height));
    EXPECT_TRUE(SoundWndShowsStop());
}

TEST_F(SoundWndTest, CloseDestroysThePanel) {
    HWND panel = Open();
    SendMessageA(panel, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(panel));
    // The panel also forgets its window handle, so TearDown does not send a close to a destroyed
    // window.
    EXPECT_EQ(SoundWndWindow(), HWND(0));
}

TEST_F(SoundWndTest, EscClosesTheEffectSpeedPopupThatOwnsIt) {
    EffectSet set;
    // The set is cleared first, so entries without a value and the sound slots start out as zero
    // and hold no stray handles.
    std::memset(&set, 0, sizeof set);
    set.in.code = 1;
    set.in.speed = 3;
    HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
    RegisterEspdWnd(0);
    HWND popup = CreateEspdWnd(0, host);
    ASSERT_NE(popup, HWND(0));
    const HWND savedPanel = PanelWindows[kPanelEspdWnd];
    // The popup is entered in the panel table before it is opened, and the former entry is put
    // back at the end for later tests.
    PanelWindows[kPanelEspdWnd] = popup;
    OpenEffectSpeedPopup(&set, kEspdIn, POINT{200, 150}, POINT{200, 300});
    TestPumpUntilIdle();
    ASSERT_TRUE(EspdIsOpen());
    HWND panel = EspdSoundPanel();
    ASSERT_NE(panel, HWND(0));
    // The popup uses the same single sound panel that the other tests open directly.
    ASSERT_EQ(panel, SoundWndWindow());
    // The key goes to the sound panel, not to the popup. The panel has to pass it on to its owner,
    // which then closes and takes the panel with it.
    SendMessageA(panel, WM_KEYDOWN, VK_ESCAPE, 0);
    TestPumpUntilIdle();
    EXPECT_FALSE(EspdIsOpen());
    EXPECT_FALSE(IsWindow(panel)) << "the popup closes its panel";
    PanelWindows[kPanelEspdWnd] = savedPanel;
    DestroyWindow(host);
}

// The speed popup switches the panel off while its entry keeps the default speed: the panel is
// drawn but none of its buttons reacts.
TEST_F(SoundWndTest, InTheSpeedPopupAtTheDefaultSpeedNoButtonReacts) {
    Attach(50);
    EffectSet set;
    std::memset(&set, 0, sizeof set);
    set.in.code = 1;
    // The negative value is what makes the entry count as keeping the default speed; the test
    // before uses 3.
    set.in.speed = -3;
    // The entry is given a sound of its own, so the buttons cannot be off merely because there is
    // no file.
    ASSERT_EQ(CopySoundSlot(&set.in.sound, &record), 1);
    HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
    RegisterEspdWnd(0);
    HWND popup = CreateEspdWnd(0, host);
    ASSERT_NE(popup, HWND(0));
    const HWND savedPanel = PanelWindows[kPanelEspdWnd];
    PanelWindows[kPanelEspdWnd] = popup;
    OpenEffectSpeedPopup(&set, kEspdIn, POINT{200, 150}, POINT{200, 300});
    TestPumpUntilIdle();
    ASSERT_NE(SoundWndWindow(), HWND(0));
    EXPECT_TRUE(IsWindowVisible(SoundWndWindow()));
    EXPECT_EQ(Enabled(), (std::vector<int>{0, 0, 0}));
    Click(kPlayButton);
    EXPECT_FALSE(SoundWndShowsStop());
    EXPECT_EQ(BusyChannelCount, 0);
    CloseEffectSpeedPanel();
    TestPumpUntilIdle();
    EXPECT_EQ(SoundWndWindow(), HWND(0));
    PanelWindows[kPanelEspdWnd] = savedPanel;
    DestroyWindow(host);
    // The set holds its own copy of the sound and the popup's snapshot another, so both are freed
    // here in addition to the fixture's record.
    FreeEffectSetSounds(&set);
    FreeEffectSetSounds(&EditedEffectSetSnapshot); // the popup keeps it until its next opening
    // The pointer goes back to the fixture's record, so it cannot be left on a sound inside the
    // local set.
    EditedSoundRecord = &record;
}

} // namespace
