// The text panel created headless over a plain main window with the render engine started,
// the shared format and panel state saved and put back, and helpers to click its buttons and
// open it on selected text lines.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/document/locked_block.h"
#include "core/document/page_store.h"
#include "core/document/record_ops.h"
#include "core/document/undo.h"
#include "core/shell/main_window.h"
#include "edit/edit.h"
#include "pages/pages.h"
#include "pages/timing_popup.h"
#include "panels/font_panel.h"
#include "platform/kernel/memory.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "tests/render/engine_folder_fixture.h"
#include "tools/sample_objects.h"

// Gives the text panel's tests a ready panel and text lines to work on. SetUp saves the
// program-wide format and panel state, sets known values, creates a main window with the panel
// over it and enters the panel in PanelWindows; TearDown frees what the test built and then puts
// the saved state back. OpenOnLines fills CurrentPage with selected lines and opens the panel on
// the first. Press, ReleaseOn and Click send mouse messages straight to the panel, and CharsOf,
// Heights and Bytes read a line's character chain back for comparison.
inline LRESULT CALLBACK FontTestMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

class FontPanelTest : public EngineFolderTest {
  protected:
    FontPanelTest() : EngineFolderTest("font_panel") {}
    void SetUp() override {
        EngineFolderTest::SetUp();
        // The records are saved as raw bytes, handles included, before InitCharAttrRecord and
        // ResetFormat write over them.
        std::memcpy(&savedFormat_, &CurrentCharFormat, sizeof savedFormat_);
        std::memcpy(&savedSnapshot_, &FontPanelFormatSnapshot, sizeof savedSnapshot_);
        std::memcpy(&savedPreceding_, &FontPanelPrecedingFormat, sizeof savedPreceding_);
        InitCharAttrRecord(&CurrentCharFormat);
        InitCharAttrRecord(&FontPanelFormatSnapshot);
        ResetFormat();
        savedCanvas_ = EditCanvasWindow;
        EditCanvasWindow = 0;
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        PageSize = SIZE{640, 480};
        CurrentPageNumber = 1;
        ClearUndoHistory();
        UndoEnabled = 1;
        GroupViewMask = 2047;
        TextPanelDrawMode = 0;
        TextPanelLastApplyMode = 0;
        TextPanelLinkRecord = nullptr;
        KeepTypedText = 0;
        PanelObject = 0;
        WNDCLASSA wc{};
        wc.lpfnWndProc = FontTestMainProc;
        wc.lpszClassName = "FontTestMain";
        RegisterClassA(&wc);
        main_ =
            CreateWindowExA(0, "FontTestMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, 0, 0, 0, nullptr);
        RegisterFontWnd(0);
        // RegisterFontWnd has to come first, since a window can only be created from a registered
        // class.
        panel_ = CreateFontWnd(0, main_);
        ASSERT_NE(panel_, HWND(0));
        savedPanel_ = PanelWindows[kPanelFontWnd];
        PanelWindows[kPanelFontWnd] = panel_;
        ShowWindow(panel_, SW_SHOW);
    }
    // The panel lets go of its object before the undo records, the snapshots and the page are
    // freed, so it never holds a freed line. The base class goes last, as it went first in SetUp.
    void TearDown() override {
        PanelObject = 0;
        PanelObjectPanel = 0;
        PanelFollowMode = 0;
        ClearUndoHistory();
        FreeObjectSnapshotList();
        FreePageContents(&CurrentPage);
        std::memset(&CurrentPage, 0, sizeof CurrentPage);
        PanelWindows[kPanelFontWnd] = savedPanel_;
        // Destroying a window takes its child and owned windows with it, so no call names panel_.
        // Its table entry was put back just before and does not keep a dead handle.
        DestroyWindow(main_);
        // The sounds still in these records belong to the test and must be freed before the copies
        // below overwrite their handles.
        FreeCharAttrSounds(&CurrentCharFormat);
        FreeCharAttrSounds(&FontPanelFormatSnapshot);
        FreeLinkRecordSounds(&FontPanelLinkSet);
        FreeLinkRecordSounds(&FontPanel.linkSnapshot);
        std::memcpy(&CurrentCharFormat, &savedFormat_, sizeof savedFormat_);
        std::memcpy(&FontPanelFormatSnapshot, &savedSnapshot_, sizeof savedSnapshot_);
        std::memcpy(&FontPanelPrecedingFormat, &savedPreceding_, sizeof savedPreceding_);
        EditCanvasWindow = savedCanvas_;
        TextPanelDrawMode = 0;
        TextPanelLastApplyMode = 0;
        TextPanelAlignment = 0;
        TextPanelAnchorX = 0;
        TextPanelLinkRecord = nullptr;
        KeepTypedText = 0;
        PageModified = 0;
        EngineFolderTest::TearDown();
    }

    // Size 60, width 30, spacing 0, the default styles, Liberation Sans.
    static void ResetFormat() {
        InitCharFormatDefaults(&CurrentCharFormat.format);
        CurrentCharFormat.format.font.lfWeight = 400;
        std::strcpy(CurrentCharFormat.format.font.lfFaceName, "Liberation Sans");
        // The defaults call receives only the format member. The spacing lies outside it, in
        // cellMetrics[5], and has to be cleared separately.
        CurrentCharFormat.cellMetrics[5] = 0;
    }

    // Button ids start at 1 and the buttons array at 0, hence id - 1. A button at x 10 with width
    // 25 gives 10 + 12 = 22.
    static POINT Centre(int id) {
        const ButtonEntry &r = FontPanel.buttons[id - 1];
        return POINT{r.x + r.width / 2, r.y + r.height / 2};
    }
    // The pointer first moves over the button with no key held, so the panel knows what it is over
    // when the press arrives. SendMessageA returns only after the panel has handled each message.
    void Press(int id) {
        const POINT p = Centre(id);
        SendMessageA(panel_, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        SendMessageA(panel_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }
    // The move carries MK_LBUTTON, as in a drag with the button held. Passing another id than
    // Press got plays a release away from the pressed button.
    void ReleaseOn(int id) {
        const POINT p = Centre(id);
        SendMessageA(panel_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageA(panel_, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    void Click(int id) {
        Press(id);
        ReleaseOn(id);
    }

    // A measured line "abc" of 20-pixel bold characters.
    static HGLOBAL Line(const char *text, int x = 100, int y = 200) {
        // A size of 20 is stored as lfHeight -20, the LOGFONT way of giving a character height, so
        // Heights reports it as negative.
        return NewSampleTextLine(text, x, y, 20, 0x0000FF, 0);
    }
    // Follows the next handles from firstChar, locking a block just long enough to read its link.
    // The limit of 1000 ends the walk if a broken chain loops; a line that does not lock gives an
    // empty list.
    static std::vector<HGLOBAL> CharsOf(HGLOBAL line) {
        std::vector<HGLOBAL> out;
        LockedBlock<ObjectRecord> o(line);
        for (HGLOBAL h = o ? o->firstChar : 0; h && out.size() < 1000;) {
            out.push_back(h);
            LockedBlock<CharAttrRecord> c(h);
            h = c->next;
        }
        return out;
    }
    static std::vector<int> Heights(HGLOBAL line) {
        std::vector<int> out;
        for (HGLOBAL h : CharsOf(line)) {
            LockedBlock<CharAttrRecord> c(h);
            out.push_back(c->format.font.lfHeight);
        }
        return out;
    }
    // The line's characters as bytes, followed by the line's drawing mode and size.
    static std::vector<uint8_t> Bytes(HGLOBAL line) {
        // Whole records are copied, next handles included, so equal bytes also mean that the
        // characters are still chained through the same blocks in the same order.
        std::vector<uint8_t> out;
        for (HGLOBAL h : CharsOf(line)) {
            LockedBlock<CharAttrRecord> c(h);
            const auto *p = reinterpret_cast<const uint8_t *>(c.get());
            out.insert(out.end(), p, p + sizeof(CharAttrRecord));
        }
        LockedBlock<ObjectRecord> o(line);
        // Each value adds its low byte alone: a width of 300 adds 44.
        for (int v : {int(o->drawMode), int(o->width), int(o->height), int(o->alignment), int(o->anchorX)})
            out.push_back(uint8_t(v & 0xFF));
        return out;
    }
    // count lines chained on the page, all selected, saved as the panel's pre-edit copies, and
    // the panel opened on the first as the canvas's right click opens it.
    std::vector<HGLOBAL> OpenOnLines(int count) {
        // count must be at least 1, because lines[0] is used below without a check. Three lines
        // stand at y 100, 160 and 220.
        std::vector<HGLOBAL> lines;
        for (int i = 0; i < count; ++i)
            lines.push_back(Line("abc", 100, 100 + 60 * i));
        for (size_t i = 0; i < lines.size(); ++i) {
            LockedBlock<ObjectRecord> o(lines[i]);
            o->flags |= ObjectSelected;
            o->next = i + 1 < lines.size() ? lines[i + 1] : 0;
        }
        CurrentPage.objectHead = lines[0];
        UpdateSelectionBounds();
        // Older copies go first, so that the list holds exactly these lines, numbered from 0 in
        // page order.
        FreeObjectSnapshotList();
        for (int i = 0; i < count; ++i)
            AddObjectSnapshot(lines[size_t(i)], uint32_t(i));
        // Has to run before CopyCharFormat below replaces CurrentCharFormat with the first
        // character's format.
        std::memcpy(&FontPanelPrecedingFormat, &CurrentCharFormat, sizeof FontPanelPrecedingFormat);
        {
            LockedBlock<ObjectRecord> o(lines[0]);
            LockedBlock<CharAttrRecord> c(o->firstChar);
            CopyCharFormat(&CurrentCharFormat, c.get());
            CopyCharFormat(&FontPanelFormatSnapshot, c.get());
            TextPanelAlignment = o->alignment;
            TextPanelAnchorX = o->anchorX;
            // Only the lowest bit of the drawing mode is taken over: 3 becomes 1 and 2 becomes 0.
            TextPanelDrawMode = uint16_t(o->drawMode & 1);
            TextPanelLastApplyMode = TextPanelDrawMode;
            CopyLinkSet(&FontPanelLinkSet, &o->link);
            // Points at the panel's own copy of the link and not into the object, so it stays
            // valid once the block closes and the line is unlocked.
            TextPanelLinkRecord = &FontPanelLinkSet;
        }
        PanelObject = lines[0];
        PanelObjectPanel = panel_;
        FontPanelShowValues(panel_);
        return lines;
    }

    HWND main_ = 0, panel_ = 0, savedPanel_ = 0, savedCanvas_ = 0;
    CharAttrRecord savedFormat_{}, savedSnapshot_{}, savedPreceding_{};
};
