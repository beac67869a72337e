// The colour and text-style strips' tests: a program folder with empty colour and font
// libraries, the render engine at 32 bits, and the text, colour, texture and shape panels
// created hidden over a plain main window, with the shared format and panel words saved and
// put back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "core/shell/main_window.h"
#include "core/shell/tasks.h"
#include "edit/edit.h"
#include "panels/color_panel.h"
#include "panels/font_panel.h"
#include "panels/panels.h"
#include "panels/shape_panel.h"
#include "platform/user/window.h"
#include "presets/presets.h"
#include "render/engine.h"
#include "tests/presets/shader_library_fixture.h"

// Gives every message its default handling, so the main window adds no behaviour of its own to
// what a test observes.
inline LRESULT CALLBACK ColorFontTestMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// A colour fill of kind with stops of the colours (0x00BBGGRR).
inline ColorFillRecord MakeFill(uint16_t kind, std::initializer_list<uint32_t> colours) {
    // Value-initialised, so the unused stops are zero as well; SameFill compares the whole record
    // and depends on that.
    ColorFillRecord f{};
    f.kind = kind;
    int i = 0;
    for (uint32_t c : colours) {
        // Spreads the stops evenly over 0 to 3600: three colours land on 0, 1800 and 3600. For a
        // single colour the divisor is 1 instead of 0, and the stop lands on 0. The list must not
        // be longer than the record's stop array, as no bound is checked here.
        f.stops[i].position = int16_t(i * 3600 / (colours.size() > 1 ? int(colours.size()) - 1 : 1));
        f.stops[i].color = c;
        ++i;
    }
    f.stopCount = int16_t(i);
    return f;
}

// Compares raw bytes, so two fills that differ only in stops beyond stopCount are still unequal.
inline bool SameFill(const ColorFillRecord &a, const ColorFillRecord &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// FNV-1a over pixels.
inline uint64_t HashPixels(const uint32_t *pixels, size_t count) {
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < count; ++i)
        for (int shift = 0; shift < 32; shift += 8) {
            // Takes each pixel's bytes from the lowest up by shifting, so the hash does not depend
            // on the byte order of the machine.
            hash ^= (pixels[i] >> shift) & 0xFF;
            hash *= 1099511628211ull;
        }
    return hash;
}

// SetUp saves the global format, panel and task state in members, puts known values in its place,
// and creates the panels under one main window; TearDown undoes this in the order that ownership
// needs. Tests then choose a situation through TaskNumber, Show() and CanvasModifierWord. A
// derived class can override Bits() to run the same setup at another display depth.
class ColorFontStripTest : public ShaderLibraryFolderTest {
  protected:
    // The display depth of the run (32 or 24).
    virtual int Bits() const { return 32; }
    TestOptions Options() override {
        TestOptions options;
        options.mode = {1024, 768, Bits()};
        return options;
    }
    void SetUp() override {
        ShaderLibraryFolderTest::SetUp();
        // Bits per pixel and bytes per pixel must agree: 32 gives 4, 24 gives 3. Depth and page
        // size are both set before the render engine starts.
        DisplayDepth = {Bits(), Bits() / 8};
        CreateLibrary(kShaderColor);
        CreateLibrary(kShaderFont);
        // The text panel's effect cells read the effect catalogues: empty ones.
        for (const char *name : {"SYSTEM0.EFI", "SYSTEM0.EFO", "SYSTEM0.EFG", "SYSTEM0.EFP", "SYSTEM0.EFT"})
            WriteAll(Sys(name), std::vector<uint8_t>(kEffectCatalogBytes, 0));
        SetDefaultColorShaderPath();
        SetDefaultFontShaderPath();
        PageSize = SIZE{640, 480};
        FreeRenderEngine();
        ASSERT_EQ(StartRenderEngine(), 0);
        // A plain byte copy moves whatever the record refers to into savedFormat_. The global is
        // then initialised afresh without freeing anything, because the saved copy is to be put
        // back later.
        std::memcpy(&savedFormat_, &CurrentCharFormat, sizeof savedFormat_);
        InitCharAttrRecord(&CurrentCharFormat);
        InitCharFormatDefaults(&CurrentCharFormat.format);
        CurrentCharFormat.format.font.lfWeight = 400;
        std::strcpy(CurrentCharFormat.format.font.lfFaceName, "Liberation Sans");
        savedShape_ = ShapePanelRecords[0];
        std::memset(&ShapePanelRecords[0], 0, sizeof ShapePanelRecords[0]);
        savedColor_ = ColorPanel;
        savedTexture_ = TxturePanelWorkFill;
        savedTask_ = TaskNumber;
        savedMain_ = CurrentMainPanel;
        savedSecond_ = CurrentSecondBar;
        savedCanvas_ = EditCanvasWindow;
        savedFontSelector_ = FontPanel.fillSelector;
        EditCanvasWindow = 0;
        PanelObject = 0;
        PanelObjectPanel = 0;
        CanvasModifierWord = 0;
        ObjectDragActive = 0;
        ObjectDragObject = 0;
        CanvasButtonDown = 0;
        for (int &mode : PendingModes)
            mode = 0;
        // Every panel slot is saved, not just the five filled below, so TearDown can restore the
        // table with one loop.
        for (int i = 0; i < kPanelCount; ++i)
            savedPanels_[i] = PanelWindows[i];
        WNDCLASSA wc{};
        wc.lpfnWndProc = ColorFontTestMainProc;
        wc.lpszClassName = "ColorFontTestMain";
        RegisterClassA(&wc);
        // The main window has to exist before the panels, which take it as their parent.
        main_ = CreateWindowExA(0, "ColorFontTestMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0,
                                nullptr);
        ASSERT_NE(main_, HWND(0));
        MainWindow = main_;
        RegisterFontWnd(0);
        RegisterColorWnd(0);
        RegisterTxtureWnd(0);
        RegisterShapeWnd(0);
        PanelWindows[kPanelFontWnd] = CreateFontWnd(0, main_);
        PanelWindows[kPanelColorWnd] = CreateColorWnd(0, main_);
        PanelWindows[kPanelTxtureWnd] = CreateTxtureWnd(0, main_);
        PanelWindows[kPanelShapeWnd] = CreateShapeWnd(0, main_);
        // This panel is a bare child window without the behaviour of a real panel. That is enough
        // for tests that merely make it the current main panel.
        PanelWindows[kPanelFmapWnd] =
            CreateWindowExA(0, "ColorFontTestMain", "", WS_CHILD, 730, 73, 286, 649, main_, 0, 0, nullptr);
        for (int index : {kPanelFontWnd, kPanelColorWnd, kPanelTxtureWnd, kPanelShapeWnd})
            ASSERT_NE(PanelWindows[index], HWND(0));
        // The starting situation is task 6 with the text panel in front; a test that needs another
        // one overrides both values.
        TaskNumber = 6;
        CurrentMainPanel = PanelWindows[kPanelFontWnd];
    }
    void TearDown() override {
        ClearPendingModes();
        CanvasModifierWord = 0;
        ObjectDragActive = 0;
        ObjectDragObject = 0;
        PanelObject = 0;
        PanelObjectPanel = 0;
        // Destroying the main window takes its child windows with it, so the panel table can be
        // overwritten afterwards without destroying them one by one.
        DestroyWindow(main_);
        MainWindow = 0;
        for (int i = 0; i < kPanelCount; ++i)
            PanelWindows[i] = savedPanels_[i];
        // The sounds the test's format holds are freed before the saved bytes overwrite the
        // record, since their handles would be lost afterwards.
        FreeCharAttrSounds(&CurrentCharFormat);
        std::memcpy(&CurrentCharFormat, &savedFormat_, sizeof savedFormat_);
        ShapePanelRecords[0] = savedShape_;
        ColorPanel = savedColor_;
        TxturePanelWorkFill = savedTexture_;
        FontPanel.fillSelector = savedFontSelector_;
        TaskNumber = savedTask_;
        CurrentMainPanel = savedMain_;
        CurrentSecondBar = savedSecond_;
        EditCanvasWindow = savedCanvas_;
        FreeCharAttrSounds(&EngineCharRecord);
        FreeRenderEngine();
        RenderEngineState = 0;
        ShaderLibraryFolderTest::TearDown();
    }
    // Shows nothing on screen: it only sets which panel counts as the current one, and a negative
    // index means none.
    void Show(int panelIndex) { CurrentMainPanel = panelIndex < 0 ? HWND(0) : PanelWindows[panelIndex]; }

    HWND main_ = 0;
    HWND savedPanels_[kPanelCount] = {};
    CharAttrRecord savedFormat_{};
    ObjectRecord savedShape_{};
    ColorPanelState savedColor_{};
    ImageFillRecord savedTexture_{};
    int savedTask_ = 0;
    int savedFontSelector_ = 0;
    HWND savedMain_ = 0, savedSecond_ = 0, savedCanvas_ = 0;
};
