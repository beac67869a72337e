// The object play-sequence list of a page in the playback dump, and the ten group lists of the
// page being played. Neither ever holds the page being edited.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/document/records.h"

extern SolList SolListState; // the play-sequence list being built or read
// Objects fall into at most this many groups, numbered from 1.
constexpr int kGroupCount = 10;
extern GroupList GroupLists[kGroupCount + 1]; // index g holds group g; 0 is never filled

// A page lists at most this many objects in a play file.
constexpr uint32_t kMaxSolEntries = 65535;

void SolListReset();
int SolListPushFront(HGLOBAL object);
// Mode 4: the objects with an in-effect; any other mode: those without. Chain order is kept.
void SolListAddPageObjects(HGLOBAL chainHead, int mode);
void SolListNumberFromTail(HGLOBAL chainHead);
HGLOBAL FindSolNodeByObject(HGLOBAL object, HGLOBAL head);
HGLOBAL FindSolNodeByNumber(uint32_t number, HGLOBAL head);
HGLOBAL SolObjectAt(int position, HGLOBAL head);
// u32 count, then per node a u32 next marker (0 on the last) and the u32 number; 1. The count
// written is the list's length even when the given one disagrees; a refused write is left to
// the stream's error flag.
int WriteSolList(FILE *stream, uint32_t count, HGLOBAL head);
// Reads a list into new nodes in file order (objects left 0) and returns its head; 0 for an
// empty list, and 0 for a damaged one (a count beyond any page, entries cut off, a list that
// ends early or runs on), with nothing allocated and the stream put back where it was.
HGLOBAL ReadSolList(FILE *stream);
HGLOBAL SolListCopyByNumber(HGLOBAL head);
void SolListResolveLinks(HGLOBAL head);
void FreeSolNodes(HGLOBAL head);

void ClearGroupLists();
void FreeGroupLists();
void AddToGroupList(uint16_t groupMask, HGLOBAL object);
void BuildGroupListsFromSol(HGLOBAL head);
HGLOBAL GroupListObjectAt(uint16_t groupMask, int n);
// The number of the mask's lowest set bit, 1..kGroupCount; 0 (no group) for masks below 2,
// with bit 0 set, or whose lowest set bit lies above the last group.
int GroupNumberOfMask(uint16_t groupMask);

HGLOBAL MoveObjectToChainHead(HGLOBAL head, HGLOBAL object);
