// Preparing the play files: the open document's play range, or every page a play list names,
// scaled from the 640 x 480 canvas to the play size and written into a playback dump and its
// index (playout/play_dump.h), with an animation data file for every animation page.
//
// A preparation that fails or is cancelled removes the dump, the index and every animation
// data file it wrote, so nothing it leaves behind can be taken for play files.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/document/records.h"
#include "platform/types.h"

// The progress pop-up stays at least this long, so a short preparation is seen.
constexpr DWORD kPrepareMinimumShowMs = 700;

// The open document's On-Air range (From..To): the dump and index of PlayDumpPath and
// PlayIndexPath. 1 when the pages were written; 0 otherwise (no page, a file that can't be
// made, cancelled, failed), with nothing of this preparation left on disk.
int PreparePlayFiles();
// Every page the play list (PlayListPath) names, within the On-Air range counted over the
// whole list: the list dump and index. 1 or 0 like PreparePlayFiles.
int PreparePlayFilesFromList();
// The on-air panel's MULTI choice: saves a modified document (an unnamed one as NoName.EDT
// through Save As), runs the play-list editor and counts the chosen list's pages. 0 when the
// editor was cancelled or the list can't be counted.
int CountMultiFilePages();
// The pages the list names from its start: each line's range settled against its document's
// page count (a first page below 1 or past the count becomes 1; a last page below the first
// or past the count becomes the count). Counting ends at the end of the file or at the first
// line without a path. -1 when a document can't be opened or is not a document (message 3
// with the path as caption) or a line is damaged (message 3 with the list's path).
int CountPlayListPages(FILE *list);
// Pages from..to of the open document into the open dump and index (the dump header is the
// caller's). 1 when written; -1 when cancelled or failed (messages shown; the caller removes
// the files).
int WriteDocumentPages(FILE *dump, FILE *index, int from, int to);
// What WriteListDocumentPages reports.
enum ListDocumentResult : int {
    kListDocumentFailed = -1,
    kListDocumentWritten = 1,
    kListRangeComplete = 2, // the running page number passed To
};
// The pages a list line takes of one document (open for binary reading at its start):
// firstPage..lastPage as the line gives them (settled as CountPlayListPages does). The first
// document of the list writes the index head. *runningPage counts the list's pages taken so
// far; only those within From..To (as the list's preparation settled them) are written.
int WriteListDocumentPages(FILE *dump, FILE *index, int document, int firstDocument, int *runningPage,
                           int firstPage, int lastPage);
// The 29008-byte thumbnail block of an index entry; zeros when the handle is 0. 1 when written.
int WritePlayThumbnailBlock(FILE *index, HGLOBAL thumbnail);
// The page's in and out speeds and every object's bounds and effect timing, from the
// 640 x 480 canvas to the play size of PlayResolutionSettings.
void ScalePageToPlaySize(PageRecord *page);
// The object's in and out effect steps (kept in 4..64) and delays divided by factor.
void ScaleObjectEffectTiming(ObjectRecord *object, double factor);

// The render engine's page size: the play window's (from PlayResolutionSettings) and back to
// the 640 x 480 of editing. Both 1.
int SetPageSizeToPlaySize();
int ResetPageSize();
