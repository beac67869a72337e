// Initialise, copy and free operations of the document records. A raw copy of a record shares
// its handles; only these operations make independent copies. None of them shows a message.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/document/records.h"

// ---- Strings (handles of zero-terminated texts) ----------------------------------------------
constexpr size_t kStringFieldBytes = 256; // fixed text fields such as a page's sound name

// A new block with a copy of the source's text in *target; 1. A zero or unlockable source sets
// both handles to 0 and gives 0.
int DuplicateStringHandle(HGLOBAL *target, HGLOBAL *source);
// No text: the handle becomes 0, result 0. Otherwise the old block is released and a new one
// holds a copy of the text (an empty text keeps a one-byte block); 1.
int SetStringHandle(HGLOBAL *handle, const char *text);
// Copies the text into a kStringFieldBytes buffer; 1. A zero or unlockable handle empties the
// buffer, sets the handle to 0 and gives 0.
int CopyStringHandleOut(char *buffer, HGLOBAL *handle);

// ---- Sound slots ------------------------------------------------------------------------------
// Stops the sound when it plays, releases its name and clears its loaded flag.
void FreeSound(SoundRecord *slot);
void InitSoundRecord(SoundRecord *slot);
// Copies the slot with the run-time words cleared and an own copy of the name; 1, or 0 when
// the source has no name.
int CopySoundSlot(SoundRecord *target, const SoundRecord *source);
int ReplaceSoundSlot(SoundRecord *target, const SoundRecord *source);
// Frees the slot; a non-empty name is stored as a new string and marks the slot loaded.
void SetSoundSlotFileName(SoundRecord *slot, const char *fileName);

// ---- Effect entries and sets ------------------------------------------------------------------
void InitEffectTrigger(EffectTrigger *trigger);
void InitEffectEntry(EffectDescriptor *entry);
void ResetEffectEntryForObjectEffect(EffectDescriptor *entry);
void ResetEffectEntryForTransition(EffectDescriptor *entry);
void InitEffectSetDefaults(EffectSet *set);
void InitEffectSetFromDocDefaults(EffectSet *set);
void CopyEffectSet(EffectSet *target, const EffectSet *source);
// Own copies of the three sounds; the target's slots are overwritten without release.
void CopyEffectSetSounds(EffectSet *target, const EffectSet *source);
// Forgets the three names without releasing them (after a raw copy that shares them).
void ClearEffectSetSoundNames(EffectSet *set);
void FreeEffectSetSounds(EffectSet *set);

// ---- Timing records ---------------------------------------------------------------------------
// The label every panel shows for a timing record: "Default", the defined time ("%d" tenths),
// "KeyIn" or "Timer"; an empty text for a mode of no meaning. The text is cut to size bytes.
void FormatTimingMode(const EffectTimingRecord *record, char *text, size_t size);

// ---- Link records -----------------------------------------------------------------------------
void InitObjectLinkRecord(ObjectLinkRecord *link);
void CopyLinkSet(ObjectLinkRecord *target, const ObjectLinkRecord *source);
void CopyLinkSetSounds(ObjectLinkRecord *target, const ObjectLinkRecord *source);
void FreeLinkRecordSounds(ObjectLinkRecord *link);
void FreeLinkTailBlock(LinkUpPart *tail);
// The blocks of the first and second parts (+60 and +124 of the record) belong to the record
// that holds them, like a program or sound action's block: copies get their own, and they are
// released with the object. The third part's block is the followed object and is not owned.
void DuplicateLinkPartBlocks(ObjectLinkRecord *target, const ObjectLinkRecord *source);
void FreeLinkPartBlocks(ObjectLinkRecord *link);
// An action's 1000-byte block: a new copy with its own sound name / release with its name.
HGLOBAL DuplicateLinkBlock(HGLOBAL block);
void FreeLinkBlock(HGLOBAL block);
// The program (kind 6000, the path at +504) or sound (kind 7000, a copy of the sound at +28
// with its own name, the name also at +504) block of a click action, in place of the block
// the record owned. 1; 0 when memory is short, the record then owning no block. The action
// word itself is the caller's.
int SetLinkProgramBlock(ObjectLinkRecord *link, const char *path);
int SetLinkSoundBlock(ObjectLinkRecord *link, const SoundRecord *sound);

// ---- Characters -------------------------------------------------------------------------------
void InitCharAttrRecord(CharAttrRecord *record);
void InitCharFormatDefaults(CharFormat *format);
void CopyCharRecord(CharAttrRecord *target, const CharAttrRecord *source);
void CopyCharFormat(CharAttrRecord *target, const CharAttrRecord *source);
int FreeCharAttrSounds(CharAttrRecord *record);
int LogFontsDiffer(const LOGFONTA *a, const LOGFONTA *b);
// A new chain of copies in the same order; 0 for 0 or when memory is short.
HGLOBAL DuplicateCharChain(HGLOBAL first);
void FreeCharChain(HGLOBAL first);

// ---- Fills ------------------------------------------------------------------------------------
void InitColorDescriptor(ColorFillRecord *fill);
void InitBevelRecord(BevelRecord *bevel);
void InitImageObjectParams(ImageObjectParams *params);
void InitTextureFillRecord(ImageFillRecord *fill);
int ImageFillRecordsEqual(const ImageFillRecord *a, const ImageFillRecord *b);

// ---- Objects ----------------------------------------------------------------------------------
// A new object pushed at the head of CurrentPage's chain; 0 when memory is short.
HGLOBAL CreateObjectRecord(int16_t kind);
HGLOBAL DuplicateObjectRecord(HGLOBAL object);
// Deep copy; the target's previous contents are overwritten, not released. 1.
int CopyObjectRecord(ObjectRecord *target, const ObjectRecord *source);
// Deep copy that keeps the target's own character chain and chain link.
void CopyObjectKeepLinks(ObjectRecord *target, const ObjectRecord *source);
// Releases what the object owns, not the record; 0 for a null record, else 1.
int FreeObjectRecordData(ObjectRecord *object);
// 1 when the two records differ in kind, place and size, effect and link sets, characters or
// kind data (names, blocks and posters by content; flags and run-time words not compared);
// 0 when equal. A handle that does not lock as an object differs from everything else.
int ObjectRecordsDiffer(HGLOBAL a, HGLOBAL b);
// Frees the object and its block and zeroes the handle, unless it is the panel object.
void DeleteObjectRecord(HGLOBAL *object);
// Zeroes the run-time part of a video block, keeping the poster size.
void ClearObjectVideoState(VideoBlock *block);
// Inclusive bounding rectangle by kind; (0, 0, 0, 0) for a null object.
void GetObjectRect(const ObjectRecord *object, RECT *out);

// ---- Object chains (linked through ObjectRecord::next) ---------------------------------------
int CountObjectChain(HGLOBAL head);
// The handles of a chain in order. A broken link ends the walk.
std::vector<HGLOBAL> ChainHandles(HGLOBAL head);
// Links the handles in the order given and returns the head (0 for none); the last one's
// next becomes 0.
HGLOBAL LinkChainInOrder(const std::vector<HGLOBAL> &chain);
// Each handle of a chain with its 1-based position, so a followed object's place is found in
// one step (a handle listed twice keeps its first place).
std::unordered_map<HGLOBAL, uint32_t> ChainPositions(const std::vector<HGLOBAL> &chain);
int GetChainNumberOfObject(HGLOBAL head, HGLOBAL object);
HGLOBAL GetObjectByChainNumber(HGLOBAL head, int n);
// Mode 1: followed-object handles become 1-based chain positions; any other mode: positions
// become handles.
void ConvertFollowedObjectRefs(HGLOBAL head, int mode);
int DuplicateObjectChain(HGLOBAL *target, const HGLOBAL *source);
void RemapFollowedObjects(HGLOBAL newChain, HGLOBAL oldChain);
void FreeObjectChain(HGLOBAL head);

// ---- Pages and play settings -----------------------------------------------------------------
// Defaults at the current page size, effects from the document's default set; in animation
// mode the page is marked as an animation page.
void InitPageRecord(PageRecord *page);
void MarkAnimationPage(PageRecord *page);
void ClearPageAnimationState(PageRecord *page);
void InitDocPlaySettings(DocPlaySettings *settings);
// Releases the animation path, effect sounds, thumbnail and object chain; empties the
// background picture path; the released handles become 0.
void FreePageContents(PageRecord *page);
HGLOBAL DuplicatePageThumbnail(HGLOBAL thumbnail);
// Deep copy (the target's contents are released first); followed objects are re-pointed to
// the copies.
void CopyPageRecord(PageRecord *target, const PageRecord *source);
void CopyPageRecordNoThumbnail(PageRecord *target, const PageRecord *source);

// Followed-object values up to this are chain positions; real handles are always above it.
constexpr uint32_t kMaxChainPositionValue = 1024;

// ---- Global character records -------------------------------------------------------------
// The format new characters copy, and a working record.
extern CharAttrRecord CharFormatTemplate;
extern CharAttrRecord WorkingCharRecord;
// Prepares the template once at start-up: default effects, the font list's first face unless
// it has Arial (that face also becomes the list's default), default format.
void InitCharFormatTemplate();
