// The object play-sequence list of a page in the playback dump, and the ten group lists of the
// page being played. Neither ever holds the page being edited.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/records.h"

extern SolList SolListState;     // the play-sequence list being built or read
extern GroupList GroupLists[11]; // index g (1..10) holds group g; 0 is never filled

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
// u32 count, then per node a u32 next marker (0 on the last) and the u32 number. 1 when
// written whole; 0 (nothing written) when the list does not hold count nodes or the stream
// refuses the bytes.
int WriteSolList(FILE *stream, uint32_t count, HGLOBAL head);
// Reads a list into new nodes in file order (objects left 0). 1 with *head set (0 for an
// empty list); 0 for a damaged list, with nothing allocated and the stream put back where it
// was.
int ReadSolList(FILE *stream, HGLOBAL *head);
HGLOBAL SolListCopyByNumber(HGLOBAL head);
void SolListResolveLinks(HGLOBAL head);
void FreeSolNodes(HGLOBAL head);

void ClearGroupLists();
void FreeGroupLists();
void AddToGroupList(uint16_t groupMask, HGLOBAL object);
void BuildGroupListsFromSol(HGLOBAL head);
HGLOBAL GroupListObjectAt(uint16_t groupMask, int n);
int GroupNumberOfMask(uint16_t groupMask);

HGLOBAL MoveObjectToChainHead(HGLOBAL head, HGLOBAL object);
