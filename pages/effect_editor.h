// The effect mode and its editor ("EfftWnd"): every page of the document copied into the
// effect-mode page table on entering the Effect task, four of the copies shown side by side and
// edited (effects, sounds, timings, flow control), then written back (Apply) or dropped
// (Cancel, Esc). The table's life and the editor's state are declared in pages/pages.h; this
// header holds the rest of what other panels call and what tests and the benchmark see.
// User-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/document/records.h"
#include "core/frame/panel_frame.h"
#include "platform/types.h"

constexpr int kEfftCellCount = 96;
constexpr int kEfftScrollBarId = 93;
constexpr int kEfftApplyId = 94;
constexpr int kEfftCancelId = 95;
constexpr int kEfftToggleId = 96;

// ---- The table -----------------------------------------------------------------------------
// Writes the editor's fields of every copy (flow control, background sound, effects, timings
// and a new thumbnail block) over the stored page of the same number and the working page.
// The stored pages keep their own objects, pictures and other handles. Nothing is written when
// the page count changed since the table was made. The table is freed in every case; the pages
// written.
int ApplyEffectModePages();
// Frees what the copies own (their sound names and new thumbnail blocks) and the table.
void DiscardEffectModePages();
// The thumbnail the editor shows for copy index (0-based): a copy without one, or without
// objects and background picture, gets a new black block once (Apply stores it, Cancel frees
// it). 0 when there is no such copy or no block could be made.
HGLOBAL EffectModeThumbnail(int index);

// ---- Editor state ----------------------------------------------------------------------------
// An in or out cell (EfftPickingEffect) or the act cell (EfftPickingAct) was clicked: the
// graphic-effect or page-type strip delivers its pick to the editor.
extern int EfftPickingEffect;
extern int EfftPickingAct;
// The id of the effect cell whose pick is open; -1 for none.
extern int EfftEffectCellMark;
// The page number of the column last clicked (the clock dialog reads that page's times).
extern int EfftClickedPageNumber;
// The state of the toggle button 96.
extern int EfftToggle;

// ---- What the strips and the popups call -----------------------------------------------------
// The graphic-effect strip's pick (slot number) for the clicked in or out cell.
void EfftSetEffectFromGallery(HWND window, int number);
// The page-type strip's pick (slot number) for the clicked act cell.
void EfftSetActFromGallery(int number);
// The timing popup on the clicked timing cell's record, and the snapshot back over it.
void EfftOpenTimingPopup();
void EfftRestoreTiming();
// The speed popup on the effect set of the cell's column (cells 12, 14, 16 of a column).
void EfftOpenSpeedPopup(int cell);
// The flow control panel on the copy of the column (0..3), over the column's flow cell.
void EfftOpenFlowPanel(int column);
// The maximum of EfftFirstPage and the scroll bar's range.
void EfftSetScrollRange();
int EfftScrollMaximum();

// ---- What tests and the benchmark see ------------------------------------------------------------
HWND EfftWindow();
// The first shown page a scroll bar notification asks for (thumb: the thumb position); the
// current first page for end scroll and unknown codes.
int EfftScrollTarget(UINT code, int thumb);
// The notification as the scroll bar sends it: the first page moved, the columns redrawn.
void EfftScroll(UINT code, int thumb);
// Play and Delete of the background sound and of the in, act and out sounds of a column's
// record: enabled[0..7] for cells 7, 8, 18, 19, 20, 21, 22, 23.
void EfftRecordEnabling(const PageRecord *record, int enabled[8]);
// Cell id's (1..96) hit, shown and tooltip flags; -1 out of range.
int EfftHitFlag(int id);
int EfftShownFlag(int id);
int EfftTooltipFlag(int id);
// The tooltip text slot cell id takes, or -1 when it has no tooltip flag.
int EfftTooltipSlot(int id);
// The N picture an image cell shows now (Play cells switch to Stop); null for other cells.
const char *EfftCellPicture(int id);
// Row id (1..96) of the cell table.
const ButtonEntry *EfftCellRow(int id);
// The record column c (0..3) shows: its copy, or the document's default page past the count.
const PageRecord *EfftColumnRecord(int column);
// The caption of label cell (12..17 of a column) from the column's record.
void EfftLabelText(int id, char *text, size_t size);
// Whether the flow-value static of cell 4 or 5 of a column is shown, and its text.
int EfftStaticShown(int column, int which);
void EfftStaticText(int column, int which, char *text, size_t size);
// The press and release of cell id, as the mouse gives them.
void EfftPressCell(int id);
void EfftReleaseCell(int id);
// All columns drawn as a paint draws them.
void EfftDrawAllColumns();
