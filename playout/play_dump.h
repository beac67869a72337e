// The play files: the playback dump (.DMP), its index (.DMI) and the play lists (.EDL).
//
// A dump is a 316-byte header and one block per prepared page: the page record with its
// effect sound names, then either the 256-byte name of its animation data file (animation
// pages) or, when the page has objects, its object block: the play list (u32 count, 8 bytes
// per object: a "more follows" word and the play number), the objects ("Object\nKIND\n", the
// record, its sound names, its link data, then a text's characters or a video's poster) and
// the end mark "Object\nNo\n". The index is a 256-byte banner, the page count, the first page,
// the document's play settings and one 33028-byte entry per page: the block's offset in the
// dump, the page record and its 98 x 74 thumbnail.
//
// Handles in written records only say whether their data follows. Readers check every count,
// size and line against the bytes that are there; a read that fails releases what it built.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/document/records.h"
#include "platform/types.h"

constexpr char kPlayIndexBannerFormat[] = "%s Playback Information File";
constexpr long kPlayIndexBannerBytes = 256;
constexpr uint64_t kPlayIndexHeaderBytes = 3420; // banner, count, first page, play settings
constexpr uint64_t kPlayIndexEntryBytes = 33028; // dump offset, page record, thumbnail
constexpr size_t kPlayAnimationNameBytes = 256;
// The kind word of a page record in a dump: 3 when an object block follows.
constexpr uint16_t kPlayPageHasObjects = 3;

// ---- Dump header ------------------------------------------------------------------------------
// Writes the 316-byte header at the stream's position: the product text, flags, version,
// packaged (PackageMode), page count, 32 bits and the six play settings (+30..+40) of
// PlayResolutionSettings; every other byte 0. 1 when written.
int WritePlayDumpHeader(FILE *dump, int flags, int major, int minor, uint32_t pageCount);
// Reads the 316-byte header into *header: 1 when its product text is this program's (all of
// it, with its terminating zero); otherwise 0 with the stream put back to its start and
// *header unchanged. Flags, version and counts are the caller's to judge.
int ReadPlayDumpHeader(FILE *dump, DocFileHeader *header);

// ---- Page blocks ------------------------------------------------------------------------------
// One page of the preparation: the index entry (the dump's position, the page record, its
// thumbnail) first, then into the dump the page record with the kind word 3 when the page has
// objects (else 0) and its effect sound names, then for an animation page (kind 1) the
// 256-byte animationFile (zeros for none) and no object block, else the object block when
// the page has objects. The page is not changed. 1 when every byte was written.
int WritePlayPageBlock(FILE *dump, FILE *index, const PageRecord *page, const char *animationFile);
// The object block of a page: its play list (objects with an in-effect in chain order, then
// those without, numbered from the chain's tail) and its object stream. 1 when written; 0
// with nothing written when an object is of no kind the dump can name.
int WritePageObjectBlock(FILE *dump, const PageRecord *page);
// One object per play-list node, in list order, then the end mark. The followed object
// travels as its chain position, taken from the nodes' play numbers. 1 when written.
int WriteObjectStream(FILE *dump, HGLOBAL listNode);
// A text object's characters: "CHAR\nYes\n" (or "CHAR\nNo\n" on the last), the record and
// its effect sound names, for each. 1 when written.
int WriteCharStream(FILE *dump, HGLOBAL firstChar);

// Reads an object block: *head gets the page's chain in the order it was written (0 for an
// empty list), with followed objects as handles, and the ten group lists are rebuilt from it
// (those they replace are released). 1 when read; 0 when the block is damaged: an unknown
// kind line (message box: the line, caption entry 103), fewer or more objects than the list
// counts, play numbers that are not 1..N, a short record, string, character or poster. Then
// nothing read is kept, *head is 0 and the group lists are empty.
int ReadPageObjectBlock(FILE *dump, HGLOBAL *head);
// Reads one object per list node into the nodes (not yet linked to each other), then the
// end mark. 1 when every node got its object; 0 otherwise, with the objects read released
// and the nodes' objects 0.
int ReadObjectStream(FILE *dump, HGLOBAL listNode);
// A character chain; 0 when short, damaged, longer than a text may be or memory is short
// (nothing is kept then).
HGLOBAL ReadCharStream(FILE *dump);

// ---- Index ------------------------------------------------------------------------------------
// The index head of the open index (PlayIndexStream): the page count (0..kDocMaxPages), the
// first page (1..kDocMaxPages) and the play settings, always the whole 3156 bytes. 1 when
// read; 0 leaves the outputs alone.
int ReadPlayIndexHeader(int *pageCount, int *firstPage, DocPlaySettings *target);
// The same from the index file at path, its play settings not kept; 0 for an empty path, a
// file that does not open or a damaged head.
int ReadPlayIndexFile(const char *path, int *pageCount, int *firstPage);
// The dump offset of the 0-based page index in the open index; 0 when the page lies before
// the first page or past the index's entries, or the entry is cut short.
int ReadPlayIndexOffset(int pageIndex, uint32_t *offset);
// The same with the entry's page record (handles 0: it owns nothing) and thumbnail (29008
// bytes); page and thumbnail may be null. On 0 the outputs are unchanged.
int ReadPlayIndexEntry(int pageIndex, uint32_t *offset, PageRecord *page, uint8_t *thumbnail);

// ---- Play lists -------------------------------------------------------------------------------
// One line of a play list: a document and the pages to take of it (0 when not given).
struct PlayListLine {
    char path[256];
    int32_t firstPage;
    int32_t lastPage;
};
// The longest line a list may hold; the editor writes whole paths, blanks and all.
constexpr size_t kPlayListLineMaxBytes = 1023;
// Reads the next line (its CR LF removed, blanks around it ignored): a line that names an
// existing file is the path; otherwise one or two blank-separated numbers at its end are the
// first and last page and the rest is the path. 1 with an entry; 0 at the end of the file or
// at a line without a path (the list ends there); -1 for a line that cannot be an entry
// (longer than kPlayListLineMaxBytes, a zero byte, a path of 256 bytes or more).
int ReadPlayListLine(FILE *list, PlayListLine *line);
// The same rules on one line's text (no line end).
int ParsePlayListLine(const char *text, PlayListLine *line);
