// The page flow control panel ("PgctWnd"): the flow words of one effect-mode page copy (mode,
// back-to page, repeat count, next page) edited over the effect editor, which opens it with
// OpenPgctWnd (pages/pages.h). Apply keeps the edits in the copy; Cancel and Esc put back the
// whole record as it was on opening. User-interface thread only.
#pragma once

#include "core/document/records.h"
#include "platform/types.h"

struct ButtonEntry;

// Flow modes of PageRecord::flowMode.
enum FlowMode : int { kFlowSkip = 0, kFlowRepeat = 1, kFlowJump = 2, kFlowMove = 3 };
// What follows a Repeat's last round: kFlowMove or kFlowJump; 0 until Repeat is first chosen.
// The panel's own choice, kept between openings; the page keeps its effect in the next-page word.
extern int RepeatFollowUp;

// The panel's buttons (ids of its rows) and fields.
enum PgctButton : int { kPgctSkip = 1, kPgctRepeat, kPgctJump, kPgctMove, kPgctApply, kPgctCancel };
constexpr int kPgctButtonCount = 6;
constexpr int kPgctFieldCount = 3; // 0 repeat count, 1 back-to page, 2 next page
// Button looks: normal, hover and pressed pictures.
enum PgctLook : int { kPgctNormal = 0, kPgctHover, kPgctPressed };

// Field 0 (repeat count, 1..999), 1 (back-to page) or 2 (next page; pages 1..the effect-mode
// page count): clamps the value, stores it in the edited record and, unless it comes from
// typing (KeepTypedText, cleared here), shows it in the field. The clamped value.
int SetFlowValue(int field, int value);
// Enables the fields (and their up-downs) the mode uses: the count and back-to page in Repeat,
// the next page in Jump and in Repeat followed by a Jump; none in Skip and Move.
void EnableFlowFields();
// Close the panel keeping the edits (the editor redraws its flow cells), or putting back the
// record taken on opening (the editor gets the keyboard).
void ApplyFlowControl();
void CancelFlowControl();

// What tests see: the window, its tooltip control, its fields and up-downs, whether it is open, the edited
// record, each button's last drawn look, a button's row and the hit test (panel coordinates).
HWND PgctWindow();
HWND PgctTooltip();
HWND PgctField(int field);
HWND PgctUpDown(int field);
int PgctIsOpen();
PageRecord *PgctEditedRecord();
int PgctButtonLook(int id);
const ButtonEntry *PgctButtonRow(int id);
int PgctHitTest(int x, int y);
