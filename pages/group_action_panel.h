// The group action panel ("ObjListWnd"): the group fields of the click action GRP in the link
// record the link panel has open (LinkPanelRecord): the target group (picked now or made
// current at run time), the step, the visibility operation (the popup list
// "ObjListDropBtnWnd") and the numbers of the played runs. Only the link panel's GRP button
// shows it; Cancel puts the whole record back from the link panel's snapshot.
// User-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "core/frame/panel_frame.h"
#include "platform/types.h"

constexpr int kObjListButtonCount = 13;
constexpr int kObjListFieldCount = 9;

// Number fields: go-to (0), play-sequentially repeat (1), X (2), Y (3), start (4), end (5),
// play-all repeat (6), distance (7), the picked group's number (8, display only).
enum ObjListField : int {
    kObjListGoTo = 0,
    kObjListSeqRepeat,
    kObjListMoveX,
    kObjListMoveY,
    kObjListStart,
    kObjListEnd,
    kObjListAllRepeat,
    kObjListDistance,
    kObjListGroupNumber,
};

// The value limited for the field (edit-mode limits while the record's cmd is 1; the byte
// fields never above 255), stored into its record field and, unless KeepTypedText is set (the
// field's own typing), written back into the field and its spin button. Returns the value.
int SetObjListValue(int field, int value);
// The limit alone, for the record as it is now.
int LimitObjListValue(int field, int value);
// Apply's store: the run fields reset, then those of the chosen step read from the fields.
void StoreGroupPlayValues();
// The fields show the record's values for its step.
void ObjListShowValues();

// ---- What tests see -------------------------------------------------------------------------
HWND ObjListWindow();
HWND ObjListFieldWindow(int field);
// The spin button of fields 0..7 (none for field 8).
HWND ObjListSpin(int field);
// The open visibility list, or 0.
HWND ObjListDropList();
// Row id (1..13) of the button table.
const ButtonEntry *ObjListButtonRow(int id);
// The button under a panel point (0 none).
int ObjListHitTest(int x, int y);
// The field that has the focus (-1 none).
int ObjListFocusedField();
// Every picture the panel and its list draw (names inside the menu-resource folder).
std::vector<std::string> ObjListPictureNames();
