// The page effects strip: picked slots become effect codes with the catalogue's base, the labels
// and the enabling of Play, Delete and Preview follow the page and the document defaults, Play
// turns into Stop for as long as its sound runs, and every sound end reaches the panel that
// started the sound.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/frame/tooltips.h"
#include "core/shell/error_log.h"
#include "core/shell/message_table.h"
#include "core/shell/startup.h"
#include "core/shell/window_classes.h"
#include "media/media.h"
#include "media/sound_engine.h"
#include "pages/effect_popups.h"
#include "pages/page_effects_strip.h"
#include "pages/pages.h"
#include "panels/panels.h"
#include "platform/kernel/memory.h"
#include "platform/sound/dsound.h"
#include "platform/testing/testing.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "tests/core/named_pages.h"
#include "tests/core/program_run_fixture.h"
#include "tests/media/wave_builder.h"

namespace {

// The engine is given this window in StartSound. A sound's end arrives as a posted message, and
// only handling it here passes the queued notifications on to the panels, so a test has to pump
// messages to see them.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kSoundEndNotifyMessage) {
        DeliverQueuedSoundNotifies();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Puts a real strip into a host window, over a document of three pages with page 2 as the working
// page. Sound is left out until a test calls StartSound, because only some of the tests need the
// engine.
class PageEffectsStrip : public ProgramRunTest {
  protected:
    void SetUp() override {
        ProgramRunTest::SetUp();
        Start();
        RegisterProgramResources();
        ClearUndoHistory();
        UndoEnabled = 0;
        AnimationMode = 0;
        // No catalogue path is carried over from an earlier test; the pick tests write their own
        // catalogues under SYS.
        GraphicEffectCatalogPath[0] = ProgEffectCatalogPath[0] = 0;
        WNDCLASSA wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = PlatInstance();
        wc.lpszClassName = "PgefTestHost";
        RegisterClassA(&wc);
        host_ = CreateWindowExA(0, "PgefTestHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 760, 0, 0,
                                PlatInstance(), nullptr);
        ASSERT_TRUE(host_);
        RegisterPgefWnd(PlatInstance());
        strip_ = CreatePgefWnd(PlatInstance(), host_);
        ASSERT_TRUE(strip_);
        MakeNamedPages(3);
        // Page 2 is the working page throughout, so tests that check for a commit read page 2 back
        // from PageStore.
        CurrentPageNumber = 2;
        PageListGetPage(&PageStore, &CurrentPage, 2);
        PageModified = DocumentModified = 0;
    }
    void TearDown() override {
        // The engine is reset before the backend is switched back, and only if StartSound ran, so
        // tests without sound leave it alone.
        if (soundStarted_) {
            TestResetSoundEngine();
            SoundTestSelectBackend(SoundTestBackend::Sdl);
            RenderEngineState = 0;
            SoundAvailable = 0;
        }
        CloseEffectSpeedPanel(); // a label click may have opened it
        // TearDown also runs when an ASSERT in SetUp failed, so either window may be missing.
        if (strip_)
            DestroyWindow(strip_);
        if (host_)
            DestroyWindow(host_);
        // These globals outlive the strip; a cell still marked as pressed would direct the next
        // test's pick into an effect.
        PgefPressedId = PgefPickingEffect = PgefSpeedPopupOpen = 0;
        EshdWndPictureMode = 1;
        GraphicEffectCatalogPath[0] = ProgEffectCatalogPath[0] = 0;
        // The default sounds are freed before the settings are zeroed, as zeroing first would lose
        // the only reference to them.
        FreeEffectSetSounds(&DocumentSettings.defaultPage.effects);
        std::memset(&DocumentSettings, 0, sizeof DocumentSettings);
        ClearUndoHistory();
        FreePageContents(&CurrentPage);
        FreeDocumentPageLists();
        PageModified = DocumentModified = 0;
        UndoEnabled = 1;
        AnimationMode = 0;
        ProgramRunTest::TearDown();
    }
    // The sound engine over the pull backend, ticked by the test.
    void StartSound() {
        // The rate matches the waves written by Wave, and no time passes for the engine except
        // through SoundMixerTick.
        SoundTestSelectBackend(SoundTestBackend::Pull, 8000);
        RenderEngineState = 2;
        SoundAvailable = 1;
        // Set before the engine is started, so that TearDown cleans up even when the start fails.
        soundStarted_ = true;
        ASSERT_EQ(InitSoundEngine(host_), 0);
        // Drops notifications recorded earlier, so that a test can compare the whole list with
        // what it caused itself.
        TestTakeDeliveredSoundNotifies();
    }
    // A wave of ticks x 100 ms.
    std::string Wave(const std::string &name, int ticks) {
        const std::string path = folder_ + "/" + name;
        // One tick is 800 samples: 8000 per second, one byte each, one channel, gives 100 ms.
        // Three ticks are 2400 bytes.
        EXPECT_TRUE(wavetest::Write(
            path, wavetest::PcmWave(1, 8000, 8, std::string(static_cast<size_t>(ticks) * 800, '\xC0'))));
        return path;
    }
    static void Catalog(const char *name, const std::string &bytes) {
        // Relative to the working directory; "wb" replaces the catalogue of the previous case.
        std::FILE *f = std::fopen((std::string("SYS/") + name).c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // The base as a catalogue begins with it, four bytes with the lowest first: 300 becomes 2C 01
    // 00 00.
    static std::string Base(uint32_t base) {
        return std::string{char(base & 0xFF), char(base >> 8 & 0xFF), char(base >> 16 & 0xFF),
                           char(base >> 24)};
    }
    // Press and release on the same button, called directly without mouse messages. The mouse path
    // through the window procedure has tests of its own.
    static void Click(int button) {
        PgefPressButton(button);
        PgefReleaseButton(button);
    }
    // A button without a picture gives an empty string, so the comparisons do not have to deal
    // with null.
    static std::string Picture(int button) {
        const char *p = PgefButtonPicture(button);
        return p ? p : "";
    }
    HWND host_ = 0;
    HWND strip_ = 0;
    bool soundStarted_ = false;
};

TEST_F(PageEffectsStrip, TheTableAndItsFlagsAtCreation) {
    // Position and size of buttons 1 to 18; button b is row b - 1. Buttons 1 to 6 are Play and
    // Delete in pairs for the in, act and out entries, 7 to 9 the previews, 10 to 12 the effect
    // cells, and 13 to 18 the speed and timing labels in pairs.
    const int expected[18][4] = {{233, 9, 24, 24},  {233, 40, 24, 24}, {455, 9, 24, 24},  {455, 40, 24, 24},
                                 {676, 9, 24, 24},  {676, 40, 24, 24}, {52, 34, 30, 30},  {274, 34, 30, 30},
                                 {496, 34, 30, 30}, {90, 13, 59, 45},  {312, 13, 59, 45}, {534, 13, 59, 45},
                                 {157, 8, 71, 26},  {157, 38, 71, 26}, {379, 8, 71, 26},  {379, 38, 71, 26},
                                 {601, 8, 71, 26},  {601, 38, 71, 26}};
    for (int b = 1; b <= kPgefButtonCount; ++b) {
        const ButtonEntry *row = PgefButtonRow(b);
        ASSERT_TRUE(row);
        EXPECT_EQ((std::vector<int>{row->x, row->y, row->width, row->height}),
                  (std::vector<int>(expected[b - 1], expected[b - 1] + 4)))
            << b;
        EXPECT_EQ(PgefHitFlag(b), 1) << b;
        // The tooltips of the Play and Delete buttons start switched off, although their hit flags
        // are on.
        EXPECT_EQ(PgefTooltipFlag(b), b > 6 ? 1 : 0) << b;
    }
    EXPECT_EQ(Picture(1), "COMMON\\PLAYN.BMP");
    EXPECT_EQ(Picture(2), "COMMON\\DELEN.BMP");
    EXPECT_EQ(Picture(8), "PGEF\\PREVN.BMP");
    // Numbers outside 1 to 18 are answered with -1 or null, so a caller has to check before it
    // uses the row.
    EXPECT_EQ(PgefHitFlag(0), -1);
    EXPECT_EQ(PgefButtonRow(19), nullptr);
}

// ---- Picks from the graphic-effect strip ------------------------------------------------------
TEST_F(PageEffectsStrip, APickedSlotStoresItsCodeWithTheCatalogueBase) {
    struct Case {
        int pictureMode;
        uint32_t base;
        int slot;
        int cell;
        int16_t code;
    };
    // Slots 0, 1, 99, 100 and 199 are stored without the base here; the others get it added, so 57
    // with base 200 is 257 and 102 is 302. In mode 0 the result is negated: 12 with base 300
    // becomes -312.
    const Case cases[] = {
        {1, 200, 57, 10, 257}, {1, 200, 1, 10, 1},     {1, 200, 99, 12, 99},   {1, 200, 100, 12, 100},
        {1, 200, 0, 10, 0},    {1, 200, 199, 10, 199}, {1, 200, 102, 12, 302}, {0, 0, 12, 10, -12},
        {0, 300, 1, 12, -1},   {0, 300, 12, 12, -312}, {0, 300, 99, 10, -99},  {0, 300, 0, 10, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pictureMode << " " << c.base << " " << c.slot);
        // The picture mode decides which of the two catalogues is read, so the base has to be
        // written into the matching file.
        Catalog(c.pictureMode ? "SYSTEM0.EFG" : "SYSTEM0.EFP", Base(c.base) + std::string(8, '\0'));
        EshdWndPictureMode = c.pictureMode;
        // Both entries start at 7, a code no case expects, so a pick that was not stored or went
        // to the wrong entry shows up.
        CurrentPage.effects.in.code = CurrentPage.effects.out.code = 7;
        // The pick itself carries only a slot; the cell pressed before it decides where it goes,
        // 10 for the in effect and 12 for the out effect.
        PgefPressedId = c.cell;
        const int boxes = TestMessageBoxCount();
        PgefSetEffectFromGallery(c.slot);
        EXPECT_EQ(TestMessageBoxCount(), boxes);
        EXPECT_EQ(c.cell == 10 ? CurrentPage.effects.in.code : CurrentPage.effects.out.code, c.code);
        EXPECT_EQ(c.cell == 10 ? CurrentPage.effects.out.code : CurrentPage.effects.in.code, 7)
            << "the other entry stays";
        PageRecord stored;
        ASSERT_TRUE(PageListGetPageRaw(&PageStore, &stored, 2));
        EXPECT_EQ(c.cell == 10 ? stored.effects.in.code : stored.effects.out.code, c.code) << "committed";
    }
}

TEST_F(PageEffectsStrip, APickForAnotherCellChangesNothing) {
    Catalog("SYSTEM0.EFG", Base(200));
    CurrentPage.effects.in.code = CurrentPage.effects.out.code = 7;
    // Only cells 10 and 12 take a picked slot. Zero is no button, 11 the cell of the act entry and
    // 13 a label; each leaves the codes and the modified mark alone.
    for (int pressed : {0, 11, 13}) {
        PgefPressedId = pressed;
        PgefSetEffectFromGallery(57);
        EXPECT_EQ(CurrentPage.effects.in.code, 7);
        EXPECT_EQ(CurrentPage.effects.out.code, 7);
        EXPECT_EQ(PageModified, 0);
    }
}

TEST_F(PageEffectsStrip, TheOutPickEnablesPreviewNineByItsCodeAndTheDefault) {
    struct Case {
        int slot;
        int16_t defaultOut;
        int enabled;
    };
    // Slot 0 disables the preview whatever the default is. Slot 1 goes by the default's code: off
    // with 0, on with 5. Slots 57 and 99 enable it on their own.
    const Case cases[] = {{0, 5, 0}, {1, 0, 0}, {1, 5, 1}, {57, 0, 1}, {99, 0, 1}};
    Catalog("SYSTEM0.EFG", Base(200));
    EshdWndPictureMode = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.slot << " default " << c.defaultOut);
        DocumentSettings.defaultPage.effects.out.code = c.defaultOut;
        // The flag is first set to the opposite of what is expected, so it is the pick that has to
        // change it.
        PgefSetSlotEnabled(9, 1 - c.enabled);
        PgefPressedId = 12;
        PgefSetEffectFromGallery(c.slot);
        EXPECT_EQ(PgefHitFlag(9), c.enabled);
        EXPECT_EQ(PgefTooltipFlag(9), c.enabled);
    }
}

TEST_F(PageEffectsStrip, AnUnreadableCatalogueKeepsTheSlotAfterOneMessage) {
    enum Kind { kMissing, kShort, kFolder };
    for (Kind kind : {kMissing, kShort, kFolder}) {
        SCOPED_TRACE(int(kind));
        // Removes a file as well as a folder, because each kind leaves something different under
        // the same name.
        std::filesystem::remove_all("SYS/SYSTEM0.EFP");
        if (kind == kShort)
            Catalog("SYSTEM0.EFP", "\x05\x01");
        else if (kind == kFolder)
            std::filesystem::create_directories("SYS/SYSTEM0.EFP");
        EshdWndPictureMode = 0;
        CurrentPage.effects.in.code = 7;
        PgefPressedId = 10;
        const int boxes = TestMessageBoxCount();
        // One answer is queued, matching the single box expected; the pick goes on after it is
        // closed.
        TestQueueMessageBoxAnswer(IDOK);
        PgefSetEffectFromGallery(57);
        EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
        EXPECT_NE(TestLastMessageBox().text.find("SYSTEM0.EFP"), std::string::npos);
        // The pick is not given up: the base counts as zero and mode 0 still negates, so slot 57
        // is stored as -57.
        EXPECT_EQ(CurrentPage.effects.in.code, -57) << "the slot without its base";
    }
}

// ---- Labels and enabling ----------------------------------------------------------------------
TEST_F(PageEffectsStrip, SpeedLabelsAndSoundButtonsFollowThePageAndTheDefaults) {
    struct Case {
        int16_t speed;
        bool own;
        bool deflt;
        const char *label;
        int play;
        int remove;
    };
    // From speed 0 upwards the page's own sound decides both buttons. Below 0 the label reads
    // "Default", Play goes by the default's sound, and Delete stays off even if the page has a
    // sound of its own, as with speed -1 and own set.
    const Case cases[] = {
        {3, false, false, "3", 0, 0},        {3, true, false, "3", 1, 1},
        {0, false, true, "0", 0, 0},         {10, true, true, "10", 1, 1},
        {-1, false, false, "Default", 0, 0}, {-1, true, false, "Default", 0, 0},
        {-4, false, true, "Default", 1, 0},  {-4, true, true, "Default", 1, 0},
    };
    for (int entry = 0; entry < 3; ++entry) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "entry " << entry << " speed " << c.speed << " own " << c.own
                                            << " default " << c.deflt);
            EffectSet &page = CurrentPage.effects;
            EffectSet &defaults = DocumentSettings.defaultPage.effects;
            // The same three-way choice is made for page, defaults and speed, so that one table
            // covers the in, act and out entries.
            SoundRecord &own = entry == 0 ? page.in.sound : entry == 1 ? page.active.sound : page.out.sound;
            SoundRecord &deflt = entry == 0   ? defaults.in.sound
                                 : entry == 1 ? defaults.active.sound
                                              : defaults.out.sound;
            (entry == 0 ? page.in.speed : entry == 1 ? page.active.speed : page.out.speed) = c.speed;
            // Both slots are emptied first, so that a row without a sound really starts without
            // one.
            FreeSound(&own);
            FreeSound(&deflt);
            if (c.own)
                SetSoundSlotFileName(&own, "OWN.WAV");
            if (c.deflt)
                SetSoundSlotFileName(&deflt, "DEFAULT.WAV");
            PgefShowPageEffects(strip_, &page);
            char text[64];
            // Speed labels are 13, 15 and 17; the matching Play buttons are 1, 3 and 5, and Delete
            // follows each at 2, 4 and 6.
            PgefLabelText(13 + 2 * entry, text, sizeof text);
            EXPECT_STREQ(text, c.label);
            EXPECT_EQ(PgefHitFlag(1 + 2 * entry), c.play);
            EXPECT_EQ(PgefHitFlag(2 + 2 * entry), c.remove);
            EXPECT_EQ(PgefTooltipFlag(1 + 2 * entry), c.play);
            // Compares addresses, not contents: Play has to use the very record that the page or
            // the defaults hold.
            EXPECT_EQ(PgefEntrySound(entry), c.speed < 0 ? &deflt : &own) << "the sound Play plays";
            FreeSound(&own);
            FreeSound(&deflt);
        }
    }
}

TEST_F(PageEffectsStrip, TimingLabelsShowTheirPhasesMode) {
    for (int entry = 0; entry < 3; ++entry) {
        CurrentPage.timing[entry].mode = TimingDefine;
        // The values 15, 16 and 17 differ by phase, so a label that read the wrong phase would
        // show the wrong text.
        CurrentPage.timing[entry].value = int16_t(15 + entry);
        char expected[64], text[64];
        // The expected text comes from the formatter itself; what is tested is which phase a label
        // shows, not the wording.
        FormatTimingMode(&CurrentPage.timing[entry], expected, sizeof expected);
        PgefLabelText(14 + 2 * entry, text, sizeof text);
        EXPECT_STREQ(text, expected);
    }
    // Button 12 is no label. The buffer starts with "x" to prove that the call empties it and does
    // not just leave it alone.
    char text[8] = "x";
    PgefLabelText(12, text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST_F(PageEffectsStrip, PreviewButtonsFollowTheShownSetAndTheDefaults) {
    struct Case {
        int16_t in, act, out;
        int16_t defIn, defAct, defOut;
        int p7, p8, p9;
    };
    // Code 0 disables a preview even when the default has a code. For in and out, both 1 and -1 go
    // by the default; for act only 1 does, so in the last row act with -1 is enabled while in and
    // out stay off.
    const Case cases[] = {
        {0, 0, 0, 5, 5, 5, 0, 0, 0},     {1, 1, -1, 0, 0, 0, 0, 0, 0},  {-1, 1, 1, 4, 4, 4, 1, 1, 1},
        {-12, 3, 257, 0, 0, 0, 1, 1, 1}, {-1, -1, 1, 0, 0, 0, 0, 1, 0},
    };
    for (const Case &c : cases) {
        EffectSet shown{};
        shown.in.code = c.in;
        shown.out.code = c.out;
        // The act code is put into the working page, not into the shown set, whose own act code
        // stays 0. Button 8 still follows it, so it reads CurrentPage while 7 and 9 read the set
        // passed in.
        CurrentPage.effects.active.code = c.act;
        DocumentSettings.defaultPage.effects.in.code = c.defIn;
        DocumentSettings.defaultPage.effects.active.code = c.defAct;
        DocumentSettings.defaultPage.effects.out.code = c.defOut;
        PgefShowPageEffects(strip_, &shown);
        EXPECT_EQ((std::vector<int>{PgefHitFlag(7), PgefHitFlag(8), PgefHitFlag(9)}),
                  (std::vector<int>{c.p7, c.p8, c.p9}))
            << c.in << " " << c.act << " " << c.out;
    }
}

// ---- Play, Stop and Delete --------------------------------------------------------------------
TEST_F(PageEffectsStrip, PlayShowsStopUntilTheSoundEnds) {
    StartSound();
    SetSoundSlotFileName(&CurrentPage.effects.in.sound, Wave("in.wav", 3).c_str());
    CurrentPage.effects.in.sound.repeat = 1;
    CurrentPage.effects.in.sound.duration = 3; // ticks: the engine ends it by its count
    CurrentPage.effects.in.sound.frequency = 100;
    CurrentPage.effects.in.speed = 2;
    PgefShowPageEffects(strip_, &CurrentPage.effects);
    ASSERT_EQ(PgefHitFlag(1), 1);
    // The picture turns to Stop at the click; the sound itself only starts with the engine's next
    // tick.
    Click(1);
    EXPECT_EQ(Picture(1), "COMMON\\STOPN.BMP");
    SoundMixerTick();
    EXPECT_TRUE(IsSoundPlaying(&CurrentPage.effects.in.sound));
    // Capped at 40 ticks, so a sound that does not end fails the test and does not hang it.
    for (int i = 0; i < 40 && IsSoundPlaying(&CurrentPage.effects.in.sound); ++i)
        SoundMixerTick();
    EXPECT_FALSE(IsSoundPlaying(&CurrentPage.effects.in.sound));
    // The end travels as a message to the host window, so Play only comes back once messages have
    // been pumped.
    TestPumpUntilIdle();
    // Exactly one notification, with the page effect code and button 1, which is how the strip
    // knows which Play button to reset.
    EXPECT_EQ(TestTakeDeliveredSoundNotifies(),
              (std::vector<std::pair<int, int>>{{SoundNotifyPageEffect, 1}}));
    EXPECT_EQ(Picture(1), "COMMON\\PLAYN.BMP");
}

TEST_F(PageEffectsStrip, PlayTwiceStopsAndTheLateEndChangesNothing) {
    StartSound();
    // Thirty ticks are three seconds of sound, far more than the test ticks, so it is the click
    // that ends it.
    SetSoundSlotFileName(&CurrentPage.effects.out.sound, Wave("out.wav", 30).c_str());
    CurrentPage.effects.out.sound.repeat = 1;
    PgefShowPageEffects(strip_, &CurrentPage.effects);
    Click(5);
    EXPECT_EQ(Picture(5), "COMMON\\STOPN.BMP");
    Click(5); // before the engine's tick started it
    EXPECT_EQ(Picture(5), "COMMON\\PLAYN.BMP");
    // The second round lets the engine start the sound before it is stopped, while the first one
    // stopped it still waiting.
    Click(5);
    SoundMixerTick();
    ASSERT_TRUE(IsSoundPlaying(&CurrentPage.effects.out.sound));
    Click(5);
    EXPECT_FALSE(IsSoundPlaying(&CurrentPage.effects.out.sound));
    EXPECT_EQ(Picture(5), "COMMON\\PLAYN.BMP");
    // An end that arrives after the stop must not toggle the button again or disable it.
    DispatchSoundEndNotify(SoundNotifyPageEffect, 5);
    EXPECT_EQ(Picture(5), "COMMON\\PLAYN.BMP");
    EXPECT_EQ(PgefHitFlag(5), 1);
}

TEST_F(PageEffectsStrip, ANegativeSpeedPlaysTheDefaultSound) {
    StartSound();
    // Only the default gets a sound; the page's own slot stays empty, so a sound that plays can
    // come from nowhere else.
    SetSoundSlotFileName(&DocumentSettings.defaultPage.effects.in.sound, Wave("deflt.wav", 30).c_str());
    DocumentSettings.defaultPage.effects.in.sound.repeat = 1;
    CurrentPage.effects.in.speed = -3;
    PgefShowPageEffects(strip_, &CurrentPage.effects);
    EXPECT_EQ(PgefHitFlag(1), 1);
    EXPECT_EQ(PgefHitFlag(2), 0);
    Click(1);
    SoundMixerTick();
    EXPECT_TRUE(IsSoundPlaying(&DocumentSettings.defaultPage.effects.in.sound));
    // The wave is 30 ticks long and would still be playing at the end of the test.
    StopAllSounds(1);
}

TEST_F(PageEffectsStrip, PlayWithoutASoundDoesNothing) {
    StartSound();
    PgefSetSlotEnabled(3, 1); // even when enabled by hand
    Click(3);
    EXPECT_EQ(Picture(3), "COMMON\\PLAYN.BMP");
    EXPECT_EQ(CountBusyChannels(1), 0);
}

TEST_F(PageEffectsStrip, DeletingTheActSoundStopsEverySoundAndEmptiesOnlyThatSlot) {
    StartSound();
    SetSoundSlotFileName(&CurrentPage.effects.active.sound, Wave("act.wav", 30).c_str());
    SetSoundSlotFileName(&CurrentPage.effects.out.sound, Wave("out.wav", 30).c_str());
    CurrentPage.effects.active.sound.repeat = CurrentPage.effects.out.sound.repeat = 1;
    PgefShowPageEffects(strip_, &CurrentPage.effects);
    // The out sound is the one that plays, and the act sound is the one deleted, to show that
    // Delete stops sounds of other entries as well.
    Click(5);
    SoundMixerTick();
    ASSERT_TRUE(IsSoundPlaying(&CurrentPage.effects.out.sound));
    Click(4);
    EXPECT_FALSE(IsSoundPlaying(&CurrentPage.effects.out.sound));
    EXPECT_EQ(CountBusyChannels(1), 0);
    // No messages are pumped before this check: the stop has the notification delivered before the
    // click returns.
    EXPECT_EQ(Picture(5), "COMMON\\PLAYN.BMP") << "the stopped sound's end put Play back";
    EXPECT_EQ(CurrentPage.effects.active.sound.loaded, 0);
    EXPECT_FALSE(CurrentPage.effects.active.sound.fileName);
    EXPECT_EQ(CurrentPage.effects.out.sound.loaded, 1);
    EXPECT_EQ(PgefHitFlag(3), 0);
    EXPECT_EQ(PgefHitFlag(4), 0);
    PageRecord stored;
    ASSERT_TRUE(PageListGetPageRaw(&PageStore, &stored, 2));
    EXPECT_EQ(stored.effects.active.sound.loaded, 0) << "committed";
}

TEST_F(PageEffectsStrip, LabelsAndCellsOpenTheirPopupsAndStrips) {
    Click(15);
    EXPECT_EQ(PgefPressedId, 15);
    EXPECT_EQ(PgefSpeedPopupOpen, 1);
    EXPECT_EQ(PageModified, 1);
    // Cleared between the clicks, so that the timing label has to set the mark itself.
    PageModified = 0;
    Click(18);
    EXPECT_EQ(PgefPressedId, 18);
    EXPECT_EQ(PopupOwnerPanel, strip_);
    EXPECT_EQ(PageModified, 1);
    // An effect cell does not open a popup but starts a pick; the pressed cell stays remembered,
    // because the slot chosen later is stored by it.
    Click(12);
    EXPECT_EQ(PgefPressedId, 12);
    EXPECT_EQ(PgefPickingEffect, 1);
    Click(3); // a picture button leaves the pressed cell as it was
    EXPECT_EQ(PgefPressedId, 12);
    // The owner is a window that TearDown destroys, and TearDown does not reset this global.
    PopupOwnerPanel = 0;
}

TEST_F(PageEffectsStrip, TheMouseOpensTheSpeedPopupFromItsLabel) {
    const ButtonEntry *label = PgefButtonRow(17);
    // Five pixels inside the label's corner, taken from the table: label 17 starts at 601, 8, so
    // the click lands at 606, 13.
    const LPARAM at = MAKELPARAM(label->x + 5, label->y + 5);
    SendMessageA(strip_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(strip_, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(PgefPressedId, 17);
    EXPECT_EQ(PgefSpeedPopupOpen, 1);
    EXPECT_EQ(PageModified, 1);
}

TEST_F(PageEffectsStrip, AReleaseOverAnotherButtonDoesNothing) {
    PgefPressButton(13);
    // An action needs press and release on the same button; 13 and 14 are neighbouring labels, so
    // this is a drag from one to the other.
    PgefReleaseButton(14);
    EXPECT_EQ(PgefSpeedPopupOpen, 0);
    EXPECT_EQ(PageModified, 0);
}

TEST_F(PageEffectsStrip, AReleaseInAnimationModeShowsOneBoxAndChangesNothing) {
    AnimationMode = 1;
    const ButtonEntry *label = PgefButtonRow(13);
    const LPARAM at = MAKELPARAM(label->x + 5, label->y + 5);
    const int boxes = TestMessageBoxCount();
    TestQueueMessageBoxAnswer(IDOK);
    SendMessageA(strip_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(strip_, WM_LBUTTONUP, 0, at);
    // One box for press and release together, so the two messages do not both complain.
    EXPECT_EQ(TestMessageBoxCount(), boxes + 1);
    EXPECT_EQ(TestLastMessageBox().text, "Please return to page edit mode to change page effects.");
    EXPECT_EQ(TestLastMessageBox().caption, "Page effects can't be changed in animation mode.");
    EXPECT_EQ(TestLastMessageBox().flags, UINT(MB_OK));
    EXPECT_EQ(PgefSpeedPopupOpen, 0);
    EXPECT_EQ(PageModified, 0);
}

// ---- Sound end notifications ------------------------------------------------------------------
TEST(SoundEndDispatch, EachCodeGoesToThePanelThatStartedTheSound) {
    const std::pair<int, SoundEndTarget> routes[] = {
        {1, PgefResetPlayButton},         {100, NotifySoundDialogPlayEnd}, {101, FontPanelResetPlayButton},
        {201, ShapePanelResetPlayButton}, {301, ImgePanelResetPlayButton}, {401, SoundWndResetPlayButton},
        {501, EfftPanelSoundEnded},       {601, VideoWndResetPlayButton},  {701, DeftPanelSoundEnded},
        {801, LinkPanelSoundEnded},
    };
    for (const auto &[code, target] : routes)
        EXPECT_EQ(SoundEndTargetOf(code), target) << code;
    // Zero, a negative number and numbers next to valid codes: the codes have to match exactly,
    // not by their hundred.
    for (int code : {0, 2, 99, 102, 600, 999, -1})
        EXPECT_EQ(SoundEndTargetOf(code), nullptr) << code;
}

TEST_F(PageEffectsStrip, SoundEndDispatchOfZeroOrUnknownCodesChangesNothing) {
    // Button 1 is held down but not released, so no sound was started and an unknown code has
    // nothing to reset.
    PgefPressButton(1);
    for (int code : {0, 999, 2})
        DispatchSoundEndNotify(code, 1);
    EXPECT_EQ(Picture(1), "COMMON\\PLAYN.BMP");
    // Code 1 for a button that is no Play button is ignored too.
    DispatchSoundEndNotify(SoundNotifyPageEffect, 2);
    EXPECT_EQ(Picture(2), "COMMON\\DELEN.BMP");
    // Ends the press from the start of the test; zero is no button, so nothing is triggered.
    PgefReleaseButton(0);
}

} // namespace
