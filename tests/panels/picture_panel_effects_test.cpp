// The picture panel's effect cells, effect sounds, click action, link-to-object mode, mask
// picture and the sub-panels it opens; and the effect cells the object panels share.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/frame/panel_frame.h"
#include "core/shell/display_mode.h"
#include "core/shell/draw_utils.h"
#include "core/shell/main_window.h"
#include "core/shell/startup.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "media/media.h"
#include "media/sound_engine.h"
#include "pages/link_panel.h"
#include "pages/pages.h"
#include "panels/effect_buttons.h"
#include "panels/panels.h"
#include "panels/picture_panel.h"
#include "platform/sound/dsound.h"
#include "platform/testing/testing.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "render/engine.h"
#include "render/surfaces.h"
#include "tests/core/named_pages.h"
#include "tests/media/wave_builder.h"

namespace {

// The host stands for the main window, which delivers the ends the sound engine's tick queued.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // An end that the mixer tick queues reaches the panel only when this message is dispatched, so
    // a test has to pump messages before it can see the button change.
    if (message == kSoundEndNotifyMessage) {
        DeliverQueuedSoundNotifies();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class PicturePanelEffects : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavirex_imgefx_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ASSERT_NE(getcwd(oldFolder_, sizeof oldFolder_), nullptr);
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        TestStartHeadless(TestOptions());
        DisplayDepth = {32, 4};
        PageSize = SIZE{640, 480};
        CreateSolidPatternBrushes();
        ASSERT_EQ(StartRenderEngine(), 0);
        // The document lives in globals, so the current page and the page store are emptied before
        // one new page is made.
        FreePageContents(&CurrentPage);
        PageListClear(&PageStore);
        ResetDocumentToOnePage();
        CurrentPageNumber = 1;
        // Modes and panel pointers that the panels share. A value left by another test would
        // change which buttons are enabled here.
        AnimationMode = 0;
        PanelObject = 0;
        PanelObjectPanel = 0;
        PanelFollowMode = 0;
        savedCanvas_ = EditCanvasWindow;
        EditCanvasWindow = 0;
        // Tests put windows of their own into this table, so the whole of it is kept for TearDown
        // to restore.
        for (int i = 0; i < kPanelCount; ++i)
            savedPanels_[i] = PanelWindows[i];
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "ImgeFxTestMain";
        RegisterClassA(&wc);
        main_ = CreateWindowExA(0, "ImgeFxTestMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0,
                                nullptr);
        RegisterImgeWnd(0);
        panel_ = CreateImgeWnd(0, main_);
        ASSERT_NE(panel_, HWND(0));
        // Entered in the table before the window is shown, so that code looking the panel up by
        // its index finds this one.
        PanelWindows[kPanelImgeWnd] = panel_;
        ShowWindow(panel_, SW_SHOW);
        // Lets the messages of creation and first paint run out, so a test starts from a settled
        // panel.
        TestPumpUntilIdle();
    }
    void TearDown() override {
        // Only for tests that called StartSound. The others never touched the backend.
        if (soundStarted_) {
            TestResetSoundEngine();
            SoundTestSelectBackend(SoundTestBackend::Sdl);
            SoundAvailable = 0;
        }
        // The working record is a global that outlives the fixture, so sounds given to it must be
        // released here or the next test would find them.
        FreeEffectSetSounds(&ImgePanelRecords[0].effects);
        PanelFollowMode = 0;
        AnimationMode = 0;
        // Put back before the windows are destroyed, so the table does not keep handles of dead
        // windows.
        for (int i = 0; i < kPanelCount; ++i)
            PanelWindows[i] = savedPanels_[i];
        // Some tests end with the cursor still confined to a sub-panel. It is released while that
        // window exists.
        ConfineCursorToWindow(0);
        // Takes its child windows with it, among them the ones made by PlainWindow.
        DestroyWindow(main_);
        FreePageContents(&CurrentPage);
        PageListClear(&PageStore);
        FreeRenderEngine();
        RenderEngineState = 0;
        DeleteSolidPatternBrushes();
        EditCanvasWindow = savedCanvas_;
        TestStop();
        EXPECT_EQ(chdir(oldFolder_), 0);
        std::string command = "rm -rf " + folder_;
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // The sound engine over the pull backend, ticked by the test.
    void StartSound() {
        SoundTestSelectBackend(SoundTestBackend::Pull, 8000);
        RenderEngineState = 2;
        SoundAvailable = 1;
        // Set ahead of the assertion, so TearDown resets the engine even when it fails to start.
        soundStarted_ = true;
        ASSERT_EQ(InitSoundEngine(main_), 0);
        // Throws away notifications recorded earlier, so a test counts only its own.
        TestTakeDeliveredSoundNotifies();
    }
    // A wave of ticks x 100 ms as the in- or out-effect sound of the working record.
    void GiveSound(int in, int ticks) {
        // A nonzero first argument picks the in-effect, zero the out-effect. At 8000 one-byte
        // samples a second a tick of 100 ms is 800 bytes, so 30 ticks make 24000 bytes, or three
        // seconds.
        const std::string path = folder_ + (in ? "/in.wav" : "/out.wav");
        ASSERT_TRUE(wavetest::Write(
            path, wavetest::PcmWave(1, 8000, 8, std::string(static_cast<size_t>(ticks) * 800, '\xC0'))));
        SoundRecord &sound = in ? Work().effects.in.sound : Work().effects.out.sound;
        SetSoundSlotFileName(&sound, path.c_str());
        sound.repeat = 1;
        // The record was changed behind the panel's back. Until this runs the play and delete
        // buttons stay disabled, and a click on a disabled button is ignored.
        ImgePanelSyncButtons();
    }
    // Created without WS_VISIBLE, so a later visibility check proves that the code under test
    // showed it.
    HWND PlainWindow() {
        return CreateWindowExA(0, "ImgeFxTestMain", "", WS_CHILD, 0, 650, 729, 72, main_, 0, 0, nullptr);
    }
    // The record the panel edits. Tests change it directly and then sync or redraw the panel.
    static ObjectRecord &Work() { return ImgePanelRecords[0]; }
    // Turns a null picture name into an empty string, because a std::string must not be built from
    // null.
    static std::string Picture(int id) {
        const char *p = ImgePanelButtonPicture(id, 0);
        return p ? p : "";
    }
    std::string folder_;
    char oldFolder_[4096] = {};
    HWND main_ = 0, panel_ = 0, savedCanvas_ = 0;
    HWND savedPanels_[kPanelCount] = {};
    bool soundStarted_ = false;
};

// ---- Effect sounds -------------------------------------------------------------------------
TEST_F(PicturePanelEffects, PlayTwiceStopsTheInSoundAndShowsPlay) {
    // The wave lasts 30 ticks, far longer than the test runs the mixer, so it is the clicks that
    // stop it and not its own end.
    StartSound();
    GiveSound(1, 30);
    ASSERT_EQ(ImgePanelButtonEnabled(kImgeInPlay), 1);
    // The look changes with the click itself, although the sound starts only at the next mixer
    // tick.
    ImgePanelClick(kImgeInPlay);
    EXPECT_EQ(Picture(kImgeInPlay), "COMMON\\STOPN.BMP");
    ImgePanelClick(kImgeInPlay); // before the engine's tick started it
    EXPECT_EQ(Picture(kImgeInPlay), "COMMON\\PLAYN.BMP");
    ImgePanelClick(kImgeInPlay);
    // The tick carries out the request made by the third click. Before it nothing would be
    // reported as playing.
    SoundMixerTick();
    ASSERT_TRUE(IsSoundPlaying(&Work().effects.in.sound));
    EXPECT_EQ(ImgePanelPlayShowsStop(kImgeInPlay), 1);
    ImgePanelClick(kImgeInPlay);
    EXPECT_FALSE(IsSoundPlaying(&Work().effects.in.sound));
    EXPECT_EQ(Picture(kImgeInPlay), "COMMON\\PLAYN.BMP");
    // An end notification can arrive after the user has already stopped the sound. It must leave
    // the button on Play.
    DispatchSoundEndNotify(SoundNotifyImagePanel, kImgeInPlay); // the late end changes nothing
    EXPECT_EQ(Picture(kImgeInPlay), "COMMON\\PLAYN.BMP");
}

TEST_F(PicturePanelEffects, ASoundEndingByItselfBringsPlayBack) {
    StartSound();
    GiveSound(0, 3);
    Work().effects.out.sound.duration = 3; // ticks: the engine ends it by its count
    Work().effects.out.sound.frequency = 100;
    ImgePanelClick(kImgeOutPlay);
    EXPECT_EQ(Picture(kImgeOutPlay), "COMMON\\STOPN.BMP");
    SoundMixerTick();
    EXPECT_TRUE(IsSoundPlaying(&Work().effects.out.sound));
    // Capped at 40 ticks, so a sound that fails to end makes the test fail instead of hang.
    for (int i = 0; i < 40 && IsSoundPlaying(&Work().effects.out.sound); ++i)
        SoundMixerTick();
    EXPECT_FALSE(IsSoundPlaying(&Work().effects.out.sound));
    // The end is only queued so far. Pumping hands it to PlainProc, which delivers it to the
    // panel.
    TestPumpUntilIdle();
    // Exactly one end, carrying the button's id, which tells the panel which of its play buttons
    // to turn back.
    EXPECT_EQ(TestTakeDeliveredSoundNotifies(),
              (std::vector<std::pair<int, int>>{{SoundNotifyImagePanel, kImgeOutPlay}}));
    EXPECT_EQ(Picture(kImgeOutPlay), "COMMON\\PLAYN.BMP");
}

TEST_F(PicturePanelEffects, WithoutSoundOutputPlayEndsAtOnce) {
    // StartSound is not called, so there is no output that could later report an end. The click
    // itself has to leave the button on Play.
    GiveSound(1, 3);
    ImgePanelClick(kImgeInPlay);
    EXPECT_EQ(ImgePanelPlayShowsStop(kImgeInPlay), 0);
    EXPECT_EQ(Picture(kImgeInPlay), "COMMON\\PLAYN.BMP");
}

TEST_F(PicturePanelEffects, DeleteEmptiesOnlyItsSoundAndDisablesItsButtons) {
    GiveSound(1, 3);
    GiveSound(0, 3);
    // Relies on the four ids being consecutive: play and delete of the in-sound, then the same two
    // of the out-sound.
    for (int id = kImgeInPlay; id <= kImgeOutDelete; ++id)
        EXPECT_EQ(ImgePanelButtonEnabled(id), 1) << id;
    ImgePanelClick(kImgeInDelete);
    EXPECT_EQ(Work().effects.in.sound.loaded, 0);
    EXPECT_EQ(Work().effects.in.sound.fileName, HGLOBAL(0));
    EXPECT_EQ(Work().effects.out.sound.loaded, 1);
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeInPlay), 0);
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeInDelete), 0);
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeOutPlay), 1);
    // The 0 picks the out-sound. This clears it by a direct call, where the in-sound above went
    // through its button.
    ImgePanelClearEffectSound(panel_, 0);
    EXPECT_EQ(Work().effects.out.sound.fileName, HGLOBAL(0));
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeOutDelete), 0);
    // A click where a disabled button stands does nothing.
    ImgePanelClick(kImgeOutPlay);
    EXPECT_EQ(ImgePanelPlayShowsStop(kImgeOutPlay), 0);
}

TEST_F(PicturePanelEffects, ErasingTheSoundButtonsKeepsThemWhileTheEntryHasASound) {
    GiveSound(1, 3);
    ImgePanelEraseSoundButtons(1);
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeInPlay), 1);
    // Empties the record without telling the panel, so it is the next erase call that has to
    // notice and disable both buttons.
    FreeSound(&Work().effects.in.sound);
    InitSoundRecord(&Work().effects.in.sound);
    ImgePanelEraseSoundButtons(1);
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeInPlay), 0);
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeInDelete), 0);
}

// The text panel's play buttons share this: a second press before the engine's tick started
// the sound stops it instead of starting it again.
std::vector<std::pair<int, int>> Looks;
// Stands in for a panel's routine that changes a button's picture. The toggle takes a plain
// function, so the calls are gathered in a global list.
void RecordLook(int button, int stop) {
    Looks.emplace_back(button, stop);
}

TEST_F(PicturePanelEffects, TheSharedToggleTakesTheStopLookAsPlaying) {
    SoundRecord sound{};
    InitSoundRecord(&sound);
    // The list is shared by the whole program run and must start empty.
    Looks.clear();
    EXPECT_EQ(ToggleEffectSound(&sound, 0, SoundNotifyNone, 10, RecordLook), 0) << "no sound: nothing";
    EXPECT_TRUE(Looks.empty());
    SetSoundSlotFileName(&sound, "ding.wav");
    // The second argument tells whether the button shows Stop now. With 1 the call stops the
    // sound, sets the look to 0 and returns 0. With 0 it starts the sound, sets the look to 1 and
    // returns 1, even though no mixer tick has run.
    EXPECT_EQ(ToggleEffectSound(&sound, 1, SoundNotifyNone, 10, RecordLook), 0);
    EXPECT_EQ(ToggleEffectSound(&sound, 0, SoundNotifyNone, 12, RecordLook), 1);
    EXPECT_EQ(Looks, (std::vector<std::pair<int, int>>{{10, 0}, {12, 1}}));
    ClearEffectSoundEntry(&sound);
    EXPECT_EQ(sound.fileName, HGLOBAL(0));
    EXPECT_EQ(sound.loaded, 0);
}

// ---- Effect cells --------------------------------------------------------------------------
TEST_F(PicturePanelEffects, ValueButtonsFollowTheEffectCode) {
    // The in-effect has a delay of 9 but no code, so its value button must stay disabled: the code
    // decides, not the delay.
    Work().effects.in.code = 0;
    Work().effects.in.delay = 9;
    Work().effects.out.code = -3;
    Work().effects.out.delay = 7;
    ImgePanelSyncButtons();
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeInValue), 0);
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeOutValue), 1);
    struct Case {
        int16_t code, delay;
        const char *caption;
    } cases[] = {{0, 9, "0"}, {-3, 7, "7"}, {4, 12, "12"}, {-1, 0, "0"}};
    // Without a code the caption is "0" whatever the delay, so {0, 9} gives "0". With one,
    // positive or negative, it is the delay: {-3, 7} gives "7".
    for (const Case &c : cases) {
        EffectDescriptor e{};
        e.code = c.code;
        e.delay = c.delay;
        // Starts with a text that no case expects, so a call that writes nothing fails.
        char text[16] = "x";
        FormatEffectValueCaption(e, text, sizeof text);
        EXPECT_STREQ(text, c.caption) << c.code;
    }
}

TEST_F(PicturePanelEffects, EffectsShowOnlyOnTheFirstAndLastPageOfAnAnimation) {
    struct Case {
        int animation, page, count, in, out;
    } cases[] = {{0, 2, 3, 1, 1}, {1, 1, 3, 1, 0}, {1, 2, 3, 0, 0}, {1, 3, 3, 0, 1}};
    // With the animation off, page 2 of 3 shows both effects. With it on, page 1 shows only the
    // in-effect, page 3 only the out-effect, and page 2 neither.
    for (const Case &c : cases) {
        MakeNamedPages(c.count);
        AnimationMode = c.animation;
        CurrentPageNumber = c.page;
        EXPECT_EQ(ObjectEffectShownOnPage(1), c.in) << c.page;
        EXPECT_EQ(ObjectEffectShownOnPage(0), c.out) << c.page;
    }
}

TEST_F(PicturePanelEffects, AMiddlePageOfAnAnimationDisablesTheThumbnails) {
    MakeNamedPages(3);
    AnimationMode = 1;
    CurrentPageNumber = 2;
    CurrentMainPanel = 0;
    ActivateImageTask();
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeInThumb), 0);
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeOutThumb), 0);
    // Cleared first, so an owner found after the click could only come from that click.
    EffectGalleryOwner = 0;
    ImgePanelClick(kImgeInThumb);
    EXPECT_EQ(EffectGalleryOwner, HWND(0));
    // A redraw of the panel keeps them so.
    DrawImgeWnd(panel_);
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeOutThumb), 0);
    // The counter-check: once enabled, the same click opens the gallery, so it was the disabled
    // state that held it back before.
    SetImgeEffectThumbsEnabled(1, 1);
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeInThumb), 1);
    ImgePanelClick(kImgeInThumb);
    EXPECT_EQ(EffectGalleryOwner, panel_);
}

// ---- Click action and link-to-object -------------------------------------------------------
TEST_F(PicturePanelEffects, TheClickActionShowsItsTextAndPicture) {
    struct Case {
        int action, number;
        const char *text, *picture;
    } cases[] = {{LinkGotoPage, 12, "12", "OBJLINK\\GOTON.BMP"},
                 {LinkNone, 0, "None", "OBJLINK\\NONEN.BMP"},
                 {LinkPlayObject, 4, "4", "OBJLINK\\OBJPLAYN.BMP"},
                 {LinkSound, 0, "Sound", "OBJLINK\\SOUNDN.BMP"},
                 {9, 0, "None", "OBJLINK\\NONEN.BMP"}};
    // Page and object actions show their number, the others a word. The unknown type 9 falls back
    // to the text and picture of no action.
    for (const Case &c : cases) {
        Work().link.up.uType = int16_t(c.action);
        Work().link.up.pageNum = c.number;
        DrawImgeWnd(panel_);
        char text[32] = "";
        GetWindowTextA(ImgePanelActionTextWindow(), text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.action;
        EXPECT_EQ(Picture(kImgeClickAction), c.picture) << c.action;
    }
    Work().link.up.uType = LinkNone;
}

TEST_F(PicturePanelEffects, ClickActionButtonOpensTheLinkPanelOnTheWorkingRecord) {
    RegisterLinkWnd(0);
    HWND link = CreateLinkWnd(0, main_);
    ASSERT_NE(link, HWND(0));
    // The button finds the link panel through this table, so the window must be entered before the
    // click.
    PanelWindows[kPanelLinkWnd] = link;
    ImgePanelClick(kImgeClickAction);
    EXPECT_TRUE(LinkPanelIsOpen());
    // The link panel works on the record itself and not on a copy, so its edits land directly in
    // the picture panel's working record.
    EXPECT_EQ(LinkPanelRecord, &Work().link);
    // Closes the panel by its own key handling before the window is destroyed.
    SendMessageA(link, WM_KEYDOWN, VK_ESCAPE, 0);
    DestroyWindow(link);
}

TEST_F(PicturePanelEffects, LinkToObjectButtonTogglesTheSharedMode) {
    ImgePanelClick(kImgeLinkObject);
    EXPECT_EQ(PanelFollowMode, 1);
    ImgePanelClick(kImgeLinkObject);
    EXPECT_EQ(PanelFollowMode, 0);
}

// ---- Sub-panels ----------------------------------------------------------------------------
TEST_F(PicturePanelEffects, AdjustButtonOpensTheGifPanelForAnAnimatedPicture) {
    // Both adjust panels are made, so the checks show which one the button chooses and not merely
    // which one exists.
    RegisterImgAdjWnd(0);
    HWND adjust = CreateImgAdjWnd(0, main_);
    RegisterGifAdjWnd(0);
    HWND gif = CreateGifAdjWnd(0, main_);
    ASSERT_NE(adjust, HWND(0));
    ASSERT_NE(gif, HWND(0));
    PanelWindows[kPanelImgAdjWnd] = adjust;
    PanelWindows[kPanelGifAdjWnd] = gif;
    ImgePanelWorkParams.fill.trimCode = 0x445566;
    // The frame count decides: 6 frames open the GIF panel, 1 frame the plain adjust panel.
    ImgePanelWorkParams.frameCount = 6;
    ImgePanelClick(kImgeAdjust);
    EXPECT_TRUE(IsWindowVisible(gif));
    EXPECT_FALSE(IsWindowVisible(adjust));
    EXPECT_EQ(ConfinedCursorWindow(), gif);
    // Opening keeps a snapshot of the fill as it was at the click, recognised here by its colour.
    EXPECT_EQ(ImgePanelFillSnapshot.trimCode, 0x445566u);
    // Closed again, so the second click starts with both panels hidden.
    CancelGifAdjWnd();
    EXPECT_FALSE(IsWindowVisible(gif));

    ImgePanelWorkParams.frameCount = 1;
    ImgePanelClick(kImgeAdjust);
    EXPECT_TRUE(IsWindowVisible(adjust));
    EXPECT_FALSE(IsWindowVisible(gif));
    EXPECT_EQ(ConfinedCursorWindow(), adjust);
    ImgAdjCancel();
}

TEST_F(PicturePanelEffects, ThePickerShowsItsStripAndAPickBecomesTheMask) {
    HWND strip = PlainWindow();
    // A plain hidden window takes the place of the strip. The picker only has to show it and
    // confine the cursor to it.
    PanelWindows[kPanelImshWnd] = strip;
    GraphicEffectPickerOwner = 1;
    ShowGraphicEffectPicker();
    EXPECT_TRUE(IsWindowVisible(strip));
    EXPECT_EQ(ConfinedCursorWindow(), strip);
    ImgePanelSetMaskPicture(7);
    EXPECT_EQ(ImgePanelWorkParams.fill.maskPicture, 7);
}

TEST_F(PicturePanelEffects, AnimationPopupGetsTheWorkingEffectSetAndARedrawFollowsItsEdits) {
    EffectSet *set = ImgePanelAnimEffectSet();
    // The popup gets a pointer to the working set itself, so what it changes needs no copying
    // back.
    ASSERT_EQ(set, &Work().effects);
    set->in.code = -2;
    SetSoundSlotFileName(&set->out.sound, "ding.wav");
    // The edits above were made without a sync, so the redraw alone must bring the buttons up to
    // date.
    DrawImgeWnd(panel_);
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeInValue), 1);
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeOutPlay), 1);
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeOutDelete), 1);
    // The in-effect has a code but no sound. Its value button is enabled and its play button is
    // not, because each follows its own field.
    EXPECT_EQ(ImgePanelButtonEnabled(kImgeInPlay), 0);
}

} // namespace
