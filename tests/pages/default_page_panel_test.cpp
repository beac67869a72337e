// The default page properties panel: picked numbers become default effect codes with their
// catalogue's base (Default refused), picks dragged from the strips are taken on a click, Play
// turns into Stop until the sound's end comes back with code 701, the captions open the speed
// and timing popups on the document defaults, Cancel puts back what the panel opened with, and
// a template whose page file is gone is switched off.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/frame/panel_frame.h"
#include "core/shell/error_log.h"
#include "core/shell/main_window.h"
#include "core/shell/startup.h"
#include "core/shell/window_classes.h"
#include "media/sound_engine.h"
#include "pages/default_page_panel.h"
#include "pages/effect_popups.h"
#include "pages/effect_speed_popup.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "platform/sound/dsound.h"
#include "platform/testing/testing.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/page_template_panel.h"
#include "presets/page_templates.h"
#include "presets/presets.h"
#include "tests/core/named_pages.h"
#include "tests/core/program_run_fixture.h"
#include "tests/media/wave_builder.h"

namespace {

// The sound engine is started with the host window, so its end-of-sound message arrives here, and
// this call hands on the queued notifies. If it fell through to DefWindowProcA, the panel would
// not hear of the end and its button would stay on Stop.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kSoundEndNotifyMessage) {
        DeliverQueuedSoundNotifies();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Gives each test a live panel together with the speed popup, the timing popup and the template
// panel under one host window, plus two pages. The state under test lies in globals such as
// DocumentSettings, so a test that changes another global must see that TearDown resets it.
class DefaultPagePanel : public ProgramRunTest {
  protected:
    // The base fixture comes first, then the window classes, then the windows, because a window
    // can only be created from a registered class and the panels need host_. A failed ASSERT here
    // skips the test body, but TearDown still runs, which is why it checks the handles before
    // destroying them.
    void SetUp() override {
        ProgramRunTest::SetUp();
        Start();
        RegisterProgramResources();
        ClearUndoHistory();
        UndoEnabled = 0;
        GraphicEffectCatalogPath[0] = ProgEffectCatalogPath[0] = PageTypeCatalogPath[0] = 0;
        WNDCLASSA wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "DeftTestHost";
        RegisterClassA(&wc);
        host_ = CreateWindowExA(0, "DeftTestHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 760, 0, 0,
                                PlatInstance(), nullptr);
        ASSERT_TRUE(host_);
        RegisterDeftWnd(PlatInstance());
        RegisterEspdWnd(PlatInstance());
        RegisterEdtmWnd(PlatInstance());
        panel_ = CreateDeftWnd(PlatInstance(), host_);
        ASSERT_TRUE(panel_);
        speed_ = CreateEspdWnd(PlatInstance(), host_);
        timing_ = CreateEdtmWnd(PlatInstance(), host_);
        RegisterPgObjWnd(PlatInstance());
        templates_ = CreatePgObjWnd(PlatInstance(), host_);
        MakeNamedPages(2);
        PageModified = DocumentModified = 0;
    }
    void TearDown() override {
        // Only tests that called StartSound have an engine to take down. The engine is reset while
        // the pull backend is still selected, and the backend is switched back after that.
        if (soundStarted_) {
            TestResetSoundEngine();
            SoundTestSelectBackend(SoundTestBackend::Sdl);
            RenderEngineState = 0;
            SoundAvailable = 0;
        }
        CloseEffectSpeedPanel();
        if (TimingPopupIsOpen())
            HideTimingPopup(timing_);
        // host_ comes last: destroying a window also destroys the windows that belong to it, and
        // the remaining handles in the list would then be stale.
        for (HWND w : {panel_, speed_, timing_, templates_, host_})
            if (w)
                DestroyWindow(w);
        ClearPendingModes();
        EshdDraggedSlot = PgtpDraggedSlot = 0;
        DeftPickingEffect = EditingDocumentDefaults = 0;
        PopupOwnerPanel = 0;
        EshdWndPictureMode = 1;
        GraphicEffectCatalogPath[0] = ProgEffectCatalogPath[0] = PageTypeCatalogPath[0] = 0;
        // The sound handles are released here, while the settings still hold them; the memset
        // further down only zeroes the record and would lose them.
        FreeEffectSetSounds(&DocumentSettings.defaultPage.effects);
        OpenDefaultPageProperties(); // a snapshot without sounds, released by Apply
        Click(1);
        std::memset(&DocumentSettings, 0, sizeof DocumentSettings);
        CurrentMainPanel = 0;
        ClearUndoHistory();
        FreePageContents(&CurrentPage);
        FreeDocumentPageLists();
        PageModified = DocumentModified = 0;
        UndoEnabled = 1;
        ProgramRunTest::TearDown();
    }
    // The backend is chosen before the engine starts, and tests then advance the mixer themselves
    // with SoundMixerTick. soundStarted_ is set before the ASSERT so that TearDown also resets an
    // engine whose start failed. The last call throws away notifies left from earlier, because
    // tests compare the delivered list exactly.
    void StartSound() {
        SoundTestSelectBackend(SoundTestBackend::Pull, 8000);
        RenderEngineState = 2;
        SoundAvailable = 1;
        soundStarted_ = true;
        ASSERT_EQ(InitSoundEngine(host_), 0);
        TestTakeDeliveredSoundNotifies();
    }
    // A wave of ticks x 100 ms.
    std::string Wave(const std::string &name, int ticks) {
        const std::string path = folder_ + "/" + name;
        // One byte per sample at 8000 samples a second makes 800 bytes last 100 ms, so 3 ticks
        // give 2400 bytes or 300 ms. Unsigned 8-bit PCM rests at 0x80, so a constant 0xC0 is not
        // the silence level.
        EXPECT_TRUE(wavetest::Write(
            path, wavetest::PcmWave(1, 8000, 8, std::string(static_cast<size_t>(ticks) * 800, '\xC0'))));
        return path;
    }
    // Writes an eight-byte catalogue: the base in the first four bytes, lowest byte first, then
    // four zeros. A base of 300 is 0x012C and becomes 2C 01 00 00. A second call with the same
    // name replaces the file, so one test can run through several bases.
    static void Catalog(const char *name, uint32_t base) {
        const std::string bytes{
            char(base & 0xFF), char(base >> 8 & 0xFF), char(base >> 16 & 0xFF), char(base >> 24), 0, 0, 0, 0};
        std::FILE *f = std::fopen((std::string("SYS/") + name).c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    static void Click(int button) {
        DeftPressButton(button);
        DeftReleaseButton(button);
    }
    // Sends a release with no press before it, as at the end of a drag from a strip. Five pixels
    // in from the corner is inside every button, the smallest being 24 by 24. The number must be
    // one of the table's, as the row is used at once.
    void MouseUpOver(int button) {
        const ButtonEntry *row = DeftButtonRow(button);
        SendMessageA(panel_, WM_LBUTTONUP, 0, MAKELPARAM(row->x + 5, row->y + 5));
    }
    void Paint() {
        InvalidateRect(panel_, nullptr, FALSE);
        UpdateWindow(panel_);
    }
    static std::string Picture(int button) {
        const char *p = DeftButtonPicture(button);
        return p ? p : "";
    }
    static EffectSet &Defaults() { return DocumentSettings.defaultPage.effects; }
    HWND host_ = 0;
    HWND panel_ = 0;
    HWND speed_ = 0;
    HWND timing_ = 0;
    HWND templates_ = 0;
    bool soundStarted_ = false;
};

TEST_F(DefaultPagePanel, TheTableAndItsFlagsAtCreation) {
    const int expected[kDeftButtonCount][4] = {
        {18, 606, 120, 30}, {148, 606, 120, 30}, {43, 200, 200, 30}, {219, 292, 24, 24}, {219, 323, 24, 24},
        {219, 401, 24, 24}, {219, 432, 24, 24},  {219, 510, 24, 24}, {219, 541, 24, 24}, {46, 296, 59, 45},
        {46, 405, 59, 45},  {46, 514, 59, 45},   {138, 291, 71, 26}, {138, 321, 71, 26}, {138, 400, 71, 26},
        {138, 430, 71, 26}, {138, 509, 71, 26},  {138, 539, 71, 26}, {91, 106, 98, 74},  {168, 67, 60, 25},
    };
    for (int b = 1; b <= kDeftButtonCount; ++b) {
        SCOPED_TRACE(b);
        const ButtonEntry *row = DeftButtonRow(b);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->x, expected[b - 1][0]);
        EXPECT_EQ(row->y, expected[b - 1][1]);
        EXPECT_EQ(row->width, expected[b - 1][2]);
        EXPECT_EQ(row->height, expected[b - 1][3]);
        // Buttons 1 to 3 and 10 to 19 have a tooltip; the Play and Remove buttons 4 to 9 and
        // button 20 have none.
        EXPECT_EQ(DeftTooltipFlag(b), (b <= 3 || (b >= 10 && b <= 19)) ? 1 : 0);
    }
    EXPECT_EQ(Picture(1), "COMMON\\APLY1N.BMP");
    EXPECT_EQ(Picture(2), "COMMON\\CACL1N.BMP");
    EXPECT_EQ(Picture(3), "DEFT\\INUSEN.BMP");
    EXPECT_EQ(Picture(4), "COMMON\\PLAYN.BMP");
    EXPECT_EQ(Picture(9), "COMMON\\DELEN.BMP");
    EXPECT_EQ(DeftButtonRow(0), nullptr);
    EXPECT_EQ(DeftHitFlag(21), -1);
    RECT r{};
    GetWindowRect(panel_, &r);
    EXPECT_EQ(r.right - r.left, 286);
    EXPECT_EQ(r.bottom - r.top, 649);
}

// ---- Picks -----------------------------------------------------------------------------------
TEST_F(DefaultPagePanel, PicksAreEncodedWithTheirCatalogueBase) {
    struct Case {
        int pictureMode;
        uint32_t base;
        int n;
        int taken;
        int16_t code;
    };
    // In picture mode 1 the code is n plus the base: 101 with base 200 gives 301. In mode 0 the
    // sum is negated: 12 with base 300 gives -312. The rows with 0, 99, 100 and 199 skip the base
    // and keep their number, negated in mode 0, and 1 is refused.
    const Case cases[] = {
        {1, 20000, 3, 1, 20003}, {1, 20000, 100, 1, 100}, {1, 20000, 199, 1, 199}, {1, 20000, 99, 1, 99},
        {1, 20000, 0, 1, 0},     {1, 200, 101, 1, 301},   {1, 200, 1, 0, 0},       {0, 0, 5, 1, -5},
        {0, 300, 100, 1, -100},  {0, 300, 99, 1, -99},    {0, 300, 0, 1, 0},       {0, 300, 12, 1, -312},
        {0, 300, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pictureMode << " base " << c.base << " n " << c.n);
        Catalog(c.pictureMode ? "SYSTEM0.EFG" : "SYSTEM0.EFP", c.base);
        int16_t code = 7;
        EXPECT_EQ(DeftEffectCodeForPick(c.pictureMode, c.n, &code), c.taken);
        EXPECT_EQ(code, c.taken ? c.code : 7);
        // The same through the strip's call, into the cell pressed last.
        for (int cell : {10, 12}) {
            Defaults().in.code = Defaults().out.code = 7;
            EshdWndPictureMode = c.pictureMode;
            // The press makes the cell the last one pressed, and the release with 0 ends it off
            // the cell, so it is no click. DeftSetEffectFromGallery goes by that remembered cell:
            // 10 writes the in entry and 12 the out entry.
            DeftPressButton(cell);
            DeftReleaseButton(0);
            DeftSetEffectFromGallery(c.n);
            EXPECT_EQ(cell == 10 ? Defaults().in.code : Defaults().out.code, c.taken ? c.code : 7);
            EXPECT_EQ(cell == 10 ? Defaults().out.code : Defaults().in.code, 7) << "the other entry stays";
        }
    }
}

TEST_F(DefaultPagePanel, APickWithTheActCellOrNothingPressedLastChangesNothing) {
    Catalog("SYSTEM0.EFG", 200);
    Defaults().in.code = Defaults().out.code = Defaults().active.code = 7;
    // 11 is the act cell, 13 a speed caption and 19 a button that opens the template picker. With
    // base 200 the pick 57 would be stored as 257, so a wrong write could not pass for the 7
    // already there.
    for (int pressed : {11, 13, 19}) {
        DeftPressButton(pressed);
        DeftReleaseButton(0);
        DeftSetEffectFromGallery(57);
        EXPECT_EQ(Defaults().in.code, 7);
        EXPECT_EQ(Defaults().out.code, 7);
        EXPECT_EQ(Defaults().active.code, 7);
    }
}

TEST_F(DefaultPagePanel, AnUnreadableCatalogueAddsNoBaseAfterOneMessage) {
    std::filesystem::remove_all("SYS/SYSTEM0.EFG");
    const int boxes = TestMessageBoxCount();
    // The answer is queued before the call, because the message box comes up inside it. The pick
    // is still taken, with base 0, so 57 stays 57.
    TestQueueMessageBoxAnswer(IDOK);
    int16_t code = 0;
    EXPECT_EQ(DeftEffectCodeForPick(1, 57, &code), 1);
    EXPECT_EQ(code, 57);
    EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
    EXPECT_NE(TestLastMessageBox().text.find("SYSTEM0.EFG"), std::string::npos);
    // None and Random need no base: the catalogue is not read.
    EXPECT_EQ(DeftEffectCodeForPick(1, 200, &code), 1);
    EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
}

TEST_F(DefaultPagePanel, AHugeCatalogueBaseWrapsIntoTheCodeWithoutOverflow) {
    // Read as a signed 32-bit number the base 0xFFFFFFF0 is -16, so pick 20 gives 4, which picture
    // mode 0 stores as -4.
    Catalog("SYSTEM0.EFP", 0xFFFFFFF0u);
    int16_t code = 0;
    EXPECT_EQ(DeftEffectCodeForPick(0, 20, &code), 1);
    EXPECT_EQ(code, -4); // 20 + (-16)
    // 0x7FFFFFFF + 3 is 0x80000002, of which the 16-bit code keeps 0x0002. In signed arithmetic
    // the sum would overflow, which C++ leaves undefined.
    Catalog("SYSTEM0.EFT", 0x7FFFFFFFu);
    EXPECT_EQ(DeftActCodeForPick(3), int16_t(0x0002));
}

TEST_F(DefaultPagePanel, PendingPicksAreTakenByAClickOnTheirCell) {
    Catalog("SYSTEM0.EFP", 0);
    Catalog("SYSTEM0.EFG", 500);
    Catalog("SYSTEM0.EFT", 40);
    struct Case {
        int mode; // PendingModes flag
        int pictureMode;
        int slot;
        int cell;
        int taken;
        int16_t code;
    };
    // The bases differ, so the result shows which catalogue was read: slot 5 becomes 505 through
    // SYSTEM0.EFG, and slot 7 becomes 47 through SYSTEM0.EFT. Cells 10 and 12 take a pending
    // effect preset and cell 11 a pending page template; a mismatch, or slot 1, leaves the 7.
    const Case cases[] = {
        {kPendingEffectPreset, 0, 5, 10, 1, -5},  {kPendingEffectPreset, 1, 5, 12, 1, 505},
        {kPendingEffectPreset, 1, 99, 12, 1, 99}, {kPendingEffectPreset, 1, 1, 10, 0, 7},
        {kPendingEffectPreset, 1, 5, 11, 0, 7},   {kPendingPageTemplate, 1, 7, 11, 1, 47},
        {kPendingPageTemplate, 1, 7, 10, 0, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " slot " << c.slot << " cell " << c.cell);
        Defaults().in.code = Defaults().active.code = Defaults().out.code = 7;
        DeftPickingEffect = 0;
        PendingModes[c.mode] = 1;
        EshdWndPictureMode = c.pictureMode;
        // Both strips get the same slot, so only the pending flag can decide which of them the
        // release takes from.
        EshdDraggedSlot = PgtpDraggedSlot = c.slot;
        MouseUpOver(c.cell);
        const int16_t stored = c.cell == 10   ? Defaults().in.code
                               : c.cell == 11 ? Defaults().active.code
                                              : Defaults().out.code;
        EXPECT_EQ(stored, c.code);
        EXPECT_EQ(IsPendingModeActive(), 0) << "every click clears the pending modes";
        EXPECT_EQ(DeftPickingEffect, 0) << "a release without a press opens no strip";
    }
}

// ---- Sounds ----------------------------------------------------------------------------------
TEST_F(DefaultPagePanel, PlayShowsStopUntilTheSoundEndsWithCode701) {
    StartSound();
    SetSoundSlotFileName(&Defaults().in.sound, Wave("in.wav", 3).c_str());
    Defaults().in.sound.repeat = 1;
    Defaults().in.sound.duration = 3;
    Defaults().in.sound.frequency = 100;
    OpenDefaultPageProperties();
    ASSERT_EQ(DeftHitFlag(4), 1);
    EXPECT_EQ(DeftHitFlag(6), 0) << "the act entry has no sound";
    Click(4);
    EXPECT_EQ(Picture(4), "COMMON\\STOPN.BMP");
    SoundMixerTick();
    EXPECT_TRUE(IsSoundPlaying(&Defaults().in.sound));
    for (int i = 0; i < 40 && IsSoundPlaying(&Defaults().in.sound); ++i)
        SoundMixerTick();
    EXPECT_FALSE(IsSoundPlaying(&Defaults().in.sound));
    // The end is reported by a message to the host window, so the queue must be pumped before the
    // notify reaches the panel. The expected pair carries the button number 4, which tells the
    // panel whose picture to put back.
    TestPumpUntilIdle();
    EXPECT_EQ(TestTakeDeliveredSoundNotifies(),
              (std::vector<std::pair<int, int>>{{SoundNotifyDefaultPagePanel, 4}}));
    EXPECT_EQ(Picture(4), "COMMON\\PLAYN.BMP");
}

TEST_F(DefaultPagePanel, PlayAgainStopsTheSound) {
    StartSound();
    SetSoundSlotFileName(&Defaults().out.sound, Wave("out.wav", 30).c_str());
    Defaults().out.sound.repeat = 1;
    OpenDefaultPageProperties();
    Click(8);
    SoundMixerTick();
    ASSERT_TRUE(IsSoundPlaying(&Defaults().out.sound));
    Click(8);
    EXPECT_FALSE(IsSoundPlaying(&Defaults().out.sound));
    EXPECT_EQ(Picture(8), "COMMON\\PLAYN.BMP");
    // A notify may arrive after the sound was already stopped by hand; it must leave the picture
    // at Play and not toggle it.
    DispatchSoundEndNotify(SoundNotifyDefaultPagePanel, 8);
    EXPECT_EQ(Picture(8), "COMMON\\PLAYN.BMP");
    for (int other : {0, 5, 10})
        DispatchSoundEndNotify(SoundNotifyDefaultPagePanel, other); // not a Play button: nothing
    EXPECT_EQ(Picture(5), "COMMON\\DELEN.BMP");
}

TEST_F(DefaultPagePanel, RemovingASoundHidesItsPairAndTheirPlacesIgnoreClicks) {
    StartSound();
    SetSoundSlotFileName(&Defaults().active.sound, Wave("act.wav", 30).c_str());
    SetSoundSlotFileName(&Defaults().out.sound, Wave("out.wav", 30).c_str());
    Defaults().active.sound.repeat = Defaults().out.sound.repeat = 1;
    OpenDefaultPageProperties();
    Click(8);
    SoundMixerTick();
    ASSERT_TRUE(IsSoundPlaying(&Defaults().out.sound));
    MouseUpOver(7); // a release without its press does nothing
    EXPECT_EQ(Defaults().active.sound.loaded, 1);
    const ButtonEntry *remove = DeftButtonRow(7);
    // Press and release go through the window at the same point, so the panel's own hit test runs.
    // That matters again below, where a hidden button must not be found.
    const LPARAM at = MAKELPARAM(remove->x + 5, remove->y + 5);
    SendMessageA(panel_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(panel_, WM_LBUTTONUP, 0, at);
    EXPECT_FALSE(IsSoundPlaying(&Defaults().out.sound)) << "every sound stops";
    EXPECT_EQ(Defaults().active.sound.loaded, 0);
    EXPECT_FALSE(Defaults().active.sound.fileName);
    EXPECT_EQ(Defaults().out.sound.loaded, 1);
    EXPECT_EQ(DeftHitFlag(6), 0);
    EXPECT_EQ(DeftHitFlag(7), 0);
    EXPECT_EQ(DeftHitFlag(8), 1);
    const ButtonEntry *play = DeftButtonRow(6);
    const LPARAM playAt = MAKELPARAM(play->x + 5, play->y + 5);
    SendMessageA(panel_, WM_LBUTTONDOWN, MK_LBUTTON, playAt);
    SendMessageA(panel_, WM_LBUTTONUP, 0, playAt);
    EXPECT_EQ(CountBusyChannels(1), 0) << "the hidden Play does nothing";
    EXPECT_EQ(Picture(6), "COMMON\\PLAYN.BMP");
}

// ---- Captions and popups ---------------------------------------------------------------------
TEST_F(DefaultPagePanel, CaptionsShowTheDefaultsSpeedsAndTimings) {
    // Captions alternate speed and timing for the in, act and out entries, so 13 to 18 map to
    // expected[0] to expected[5]. Timing mode 0 reads Default, 2 reads KeyIn, and 1 shows its
    // value, 45 here.
    Defaults().in.speed = 3;
    Defaults().active.speed = 10;
    Defaults().out.speed = 0;
    DocumentSettings.defaultPage.timing[0].mode = 0;
    DocumentSettings.defaultPage.timing[1].mode = 2;
    DocumentSettings.defaultPage.timing[2].mode = 1;
    DocumentSettings.defaultPage.timing[2].value = 45;
    const char *expected[] = {"3", "Default", "10", "KeyIn", "0", "45"};
    for (int b = 13; b <= 18; ++b) {
        char text[32];
        DeftCaptionText(b, text, sizeof text);
        EXPECT_STREQ(text, expected[b - 13]) << b;
    }
    char text[8] = "x";
    DeftCaptionText(12, text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST_F(DefaultPagePanel, SpeedCaptionsOpenTheSpeedPopupOnTheDefaults) {
    OpenDefaultPageProperties();
    for (int b : {13, 15, 17}) {
        SCOPED_TRACE(b);
        Click(b);
        EXPECT_EQ(EspdIsOpen(), 1);
        EXPECT_EQ(EditedEffectSet, &Defaults());
        EXPECT_EQ(EspdEditedEntry(), (b - 13) / 2);
        EXPECT_EQ(EditingDocumentDefaults, 1);
        EXPECT_EQ(PopupOwnerPanel, panel_);
        CloseEffectSpeedPanel();
        EXPECT_EQ(EditingDocumentDefaults, 0);
    }
}

TEST_F(DefaultPagePanel, TimingCaptionsOpenTheTimingPopupOnTheDefaultRecords) {
    OpenDefaultPageProperties();
    for (int b : {14, 16, 18}) {
        SCOPED_TRACE(b);
        const int phase = (b - 14) / 2;
        DocumentSettings.defaultPage.timing[phase].mode = 1;
        DocumentSettings.defaultPage.timing[phase].value = 20 + phase;
        Click(b);
        ASSERT_EQ(TimingPopupIsOpen(), 1);
        EXPECT_EQ(TimingPopupTarget, &DocumentSettings.defaultPage.timing[phase]);
        EXPECT_EQ(TimingPopupOwner, kTimingOwnerDefaults);
        EXPECT_EQ(PopupOwnerPanel, panel_);
        EXPECT_EQ(EditingDocumentDefaults, 1);
        // The popup's corner lies 141 left of and 212 above the caption's.
        POINT caption = {DeftButtonRow(b)->x, DeftButtonRow(b)->y};
        // The table's coordinates are relative to the panel's client area and GetWindowRect gives
        // screen ones, so the corner has to be converted before comparing.
        ClientToScreen(panel_, &caption);
        RECT r{};
        GetWindowRect(timing_, &r);
        EXPECT_EQ(r.left, caption.x - 141);
        EXPECT_EQ(r.top, caption.y - 212);
        // The popup's Cancel path for this panel: the snapshot goes back.
        DocumentSettings.defaultPage.timing[phase].value = 999;
        DeftRestoreTiming();
        EXPECT_EQ(DocumentSettings.defaultPage.timing[phase].value, 20 + phase);
        HideTimingPopup(timing_);
        EditingDocumentDefaults = 0;
    }
}

TEST_F(DefaultPagePanel, EffectCellsOpenTheirStripsForThePanel) {
    for (int b : {10, 11, 12}) {
        DeftPickingEffect = 0;
        Click(b);
        EXPECT_EQ(DeftPickingEffect, 1) << b;
        EXPECT_EQ(DeftPressedId(), b);
    }
}

// ---- Apply and Cancel ------------------------------------------------------------------------
TEST_F(DefaultPagePanel, CancelPutsBackEffectsSpeedsSoundsAndTemplateButNotTimings) {
    SetSoundSlotFileName(&Defaults().in.sound, (folder_ + "/in.wav").c_str());
    Defaults().in.code = 5;
    Defaults().out.speed = 4;
    DocumentSettings.defaultPage.attr52 = 0;
    DocumentSettings.defaultPage.attr54 = 0;
    OpenDefaultPageProperties();
    EXPECT_EQ(CurrentMainPanel, panel_);
    Defaults().in.code = -40;
    Defaults().out.speed = 9;
    // Removing frees the live sound, so Cancel can bring the file name back only if the snapshot
    // holds a string of its own.
    Click(5); // removes the in sound
    ASSERT_EQ(Defaults().in.sound.loaded, 0);
    SetSoundSlotFileName(&Defaults().active.sound, (folder_ + "/act.wav").c_str());
    DocumentSettings.defaultPage.attr52 = 1;
    DocumentSettings.defaultPage.attr54 = 4;
    DocumentSettings.defaultPage.timing[1].mode = 2; // as through the timing popup
    Click(2);
    EXPECT_EQ(Defaults().in.code, 5);
    EXPECT_EQ(Defaults().out.speed, 4);
    ASSERT_EQ(Defaults().in.sound.loaded, 1);
    char name[kStringFieldBytes];
    ASSERT_TRUE(CopyStringHandleOut(name, &Defaults().in.sound.fileName));
    EXPECT_EQ(std::string(name), folder_ + "/in.wav");
    EXPECT_EQ(Defaults().active.sound.loaded, 0);
    EXPECT_EQ(DocumentSettings.defaultPage.attr52, 0);
    EXPECT_EQ(DocumentSettings.defaultPage.attr54, 0);
    EXPECT_EQ(DocumentSettings.defaultPage.timing[1].mode, 2) << "timings are not in the snapshot";
}

TEST_F(DefaultPagePanel, ApplyAndEscKeepOrPutBackTheEdits) {
    for (bool esc : {false, true}) {
        SCOPED_TRACE(esc);
        // Set again in each round, because the Apply round leaves 8 behind. 5 is what the snapshot
        // takes and 8 is the edit, so Apply ends with 8 and Esc with 5.
        Defaults().in.code = 5;
        OpenDefaultPageProperties();
        Defaults().in.code = 8;
        if (esc)
            SendMessageA(panel_, WM_KEYDOWN, VK_ESCAPE, 0);
        else
            Click(1);
        EXPECT_EQ(Defaults().in.code, esc ? 5 : 8);
    }
}

TEST_F(DefaultPagePanel, ASecondEscAfterCancelKeepsTheDefaultsWhole) {
    SetSoundSlotFileName(&Defaults().out.sound, (folder_ + "/out.wav").c_str());
    Defaults().out.code = 12;
    OpenDefaultPageProperties();
    SendMessageA(panel_, WM_KEYDOWN, VK_ESCAPE, 0);
    // The first Esc has given the snapshot back. Were it put back a second time, the code would
    // return to 12 and the out sound would be overwritten from a snapshot already handed over.
    Defaults().out.code = 13; // edited elsewhere after the panel was left
    SendMessageA(panel_, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(Defaults().out.code, 13);
    EXPECT_EQ(Defaults().out.sound.loaded, 1);
    EXPECT_TRUE(Defaults().out.sound.fileName);
}

// ---- The template ----------------------------------------------------------------------------
TEST_F(DefaultPagePanel, ATemplateWhosePageFileIsGoneIsSwitchedOffWhenThePanelPaints) {
    // The first value goes to attr52, the switch, and the second to attr54, the template number. A
    // number without a page file is dropped whether the switch is on or off, and so are 0, 100 and
    // 60000. The last would be -5536 in a signed 16-bit field, so the upper half of the range is
    // covered too.
    const struct { uint16_t on, number; } cases[] = {{1, 3}, {0, 3}, {1, 0}, {1, 100}, {1, 60000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.on << " " << c.number);
        DocumentSettings.defaultPage.attr52 = c.on;
        DocumentSettings.defaultPage.attr54 = c.number;
        OpenDefaultPageProperties();
        const int boxes = TestMessageBoxCount();
        Paint();
        EXPECT_EQ(DocumentSettings.defaultPage.attr52, 0);
        EXPECT_EQ(DocumentSettings.defaultPage.attr54, 0);
        EXPECT_EQ(DeftTemplateShowsStamp(), 1);
        Paint();
        EXPECT_EQ(TestMessageBoxCount(), boxes) << "no message from the panel itself";
        // Cancel brings back what the panel opened with.
        Click(2);
        EXPECT_EQ(DocumentSettings.defaultPage.attr52, c.on);
        EXPECT_EQ(DocumentSettings.defaultPage.attr54, c.number);
    }
}

TEST_F(DefaultPagePanel, TheSwitchWithNoTemplateOpensThePickerAndTheNextPaintTurnsItOff) {
    DocumentSettings.defaultPage.attr52 = 0;
    DocumentSettings.defaultPage.attr54 = 0;
    OpenDefaultPageProperties();
    const int boxes = TestMessageBoxCount();
    // With no template number the switch goes on at once and the picker opens. Leaving without a
    // pick keeps number 0, so the switch stands on with nothing behind it until the paint clears
    // it.
    Click(3);
    EXPECT_EQ(PgObjPickingMode, 1) << "the template panel picks";
    EXPECT_EQ(ConfinedCursorWindow(), PgObjWindow);
    EXPECT_EQ(DocumentSettings.defaultPage.attr52, 1);
    LeaveDefaultTemplatePicker();
    EXPECT_EQ(PgObjPickingMode, 0);
    EXPECT_EQ(ConfinedCursorWindow(), HWND(0));
    Paint();
    EXPECT_EQ(DocumentSettings.defaultPage.attr52, 0) << "nothing was picked";
    Click(19);
    EXPECT_EQ(PgObjPickingMode, 1);
    LeaveDefaultTemplatePicker();
    EXPECT_EQ(TestMessageBoxCount(), boxes);
}

TEST_F(DefaultPagePanel, TheSwitchTurnsOffAndOnWithATemplateNumber) {
    // No paint is forced between the clicks, since painting switches off a template whose page
    // file is gone and would mix with the effect of the button.
    DocumentSettings.defaultPage.attr52 = 1;
    DocumentSettings.defaultPage.attr54 = 2;
    const int boxes = TestMessageBoxCount();
    Click(3);
    EXPECT_EQ(DocumentSettings.defaultPage.attr52, 0);
    Click(3);
    EXPECT_EQ(DocumentSettings.defaultPage.attr52, 1);
    EXPECT_EQ(TestMessageBoxCount(), boxes) << "a number is there: no picker";
}

} // namespace
