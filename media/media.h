// Media and devices: what the rest of the program may call. Answered by media/pending.cpp
// until the sound engine, the players and the devices are built.
#pragma once

#include "core/document/records.h"
#include "core/files/image_file.h"
#include "platform/types.h"

// ---- Windows -------------------------------------------------------------------------------
void RegisterVideoWnd(HINSTANCE instance);
HWND CreateVideoWnd(HINSTANCE instance, HWND mainWindow);
void RegisterBsndWnd(HINSTANCE instance);
HWND CreateBsndWnd(HINSTANCE instance, HWND mainWindow);
void RegisterGifAdjWnd(HINSTANCE instance);
HWND CreateGifAdjWnd(HINSTANCE instance, HWND mainWindow);

// ---- Sound ---------------------------------------------------------------------------------
// The engine itself, its worker and queries: media/sound_engine.h.
// The start-up probe of the sound device: 1 when a primary buffer could be made.
int ProbeSoundDevice(HWND window);
// Sets the sound engine up on the main window; negative when it cannot.
int InitDirectSound(HWND mainWindow);
void StartSoundWorker();
// Tells the worker to leave its loop; WaitSoundWorkerEnded returns once its thread ended.
void StopSoundWorker();
void WaitSoundWorkerEnded();
// Stops the slot's sound when it plays, releases its name (+32 becomes 0) and clears its
// loaded flag; a slot without a name is accepted.
void FreeSound(SoundRecord *slot);
// The background music's MCI notification.
void HandleMciNotify(WPARAM code);

// ---- Sound attachment panel ("SoundWnd") and the sound file dialog -------------------------
// The record the panel and the dialog edit; its owner sets it before creating the panel.
extern SoundRecord *EditedSoundRecord;
// Registers the class and creates the 282 x 90 panel at (x, y) inside owner, shown on top.
HWND CreateSoundWnd(HWND owner, HINSTANCE instance, int x, int y);
// All three buttons enabled (non-zero) or not; Play and Delete by whether a file is attached.
void SetSoundWndButtonStates(int state);
void SoundWndSetHasSound(int flag);
// Runs the "Open Sound File" dialog on EditedSoundRecord: non-zero when a sound was chosen.
int OpenSoundFileDialog(HWND owner, HINSTANCE instance);
// The end of a sound started by the sound popup "SoundWnd" (its Play button shows Play
// again) or by the sound options dialog (the dialog is told; the parameter is not used).
void SoundWndResetPlayButton(int button);
// Button n shows Stop and is drawn.
void SoundWndShowStopButton(int button);
// The panel's file field: the sound file dialog on EditedSoundRecord, then the field and the
// buttons follow the record.
void ChooseSoundFileForPanel();
// Unregisters the class and destroys the panel (its WM_CLOSE).
void CloseSoundWnd();
// Stores the three values in the record and, when it has a buffer, sets them on it at once.
void ApplySoundBufferSettings(SoundRecord *record, int frequency, int pan, int volume);
void NotifySoundDialogPlayEnd(int parameter);

// ---- Background sound popup ("BsndWnd") ------------------------------------------------------
// Opens the popup 44 pixels under the effect editor's clicked background-sound cell, editing
// that page's background sound (its first word is the page's BackgroundSoundMode).
void ShowBsndWnd();
// Cancel: the record goes back to its state at opening (file name included) and the popup
// closes. Also Esc in the popup and in its sound panel.
void BsndWndCancel();
// The popup's buttons in their resting looks: the current mode's (START while a file is being
// chosen for it) selected, the others normal.
void DrawBsndButtons(HWND popup);
// Raised while a sound file is being chosen for the background sound popup's record.
extern int BackgroundSoundDialogFlag;

// ---- Scanning ------------------------------------------------------------------------------
// The scanner's own calls (L_TwainSelect, L_TwainAcquireExt) are the imaging kit's.
// The last scan's file name, with the extension of its last save; empty until the first
// scan, and emptied when its Save dialog is cancelled.
extern char ScanFileName[260];
// Set while the scanner acquires.
extern int32_t ScanRunning;
// Asks for the file name and format, then scans every page into that file.
void ScanImagesToFiles(HWND canvas);
// The per-page callback of the scan: saves the page, frees it, hands the file to the
// picture panel; 1 (go on).
int SaveScannedPage(KitBitmap *bitmap, void *userData);

// ---- Video and animated pictures -----------------------------------------------------------
// COM serves only the video graph.
void InitializeCom();
void UninitializeCom();
// A new copy of a video poster block (an ImageRecord with its picture).
HGLOBAL CopyVideoPoster(HGLOBAL poster);
int OpenVideoClip(HWND window, ObjectRecord *object);
// A clip's notification to its owner window; lParam is the video object's handle (a page
// may be freed before the message arrives, so no address is carried).
constexpr UINT kVideoGraphNotifyMessage = 2025;
constexpr long kVideoEventComplete = 1; // the clip played to its end
// Reads the next event of the clip, waiting at most timeoutMs: 1 with its code and
// parameters, 0 when none is left or the clip has no event interface.
int GetVideoClipEvent(ObjectRecord *object, long *code, long *param1, long *param2, DWORD timeoutMs);
// Hands an event read back to the clip.
void FreeVideoClipEventParams(ObjectRecord *object, long code, long param1, long param2);
// Releases everything the clip holds (its poster stays); state 0. 1 when one was open.
int CloseVideoClip(ObjectRecord *object);
// The video panel's play button takes this state (its preview ended).
void VideoWndSetPlayButton(int state);
// Makes the object's poster once: opens the clip on the window, runs it for its poster time
// and grabs the object's rectangle of the screen. 1 when a new poster was made.
int CaptureVideoPoster(HWND window, ObjectRecord *object);
// Sets the object's x, y, width and height from the clip's native picture; 1 or 0.
int GetVideoNativeSize(ObjectRecord *object);
// Runs an open clip for its poster time (or until its picture first moves) and stops it.
int RunVideoClipForPoster(ObjectRecord *object);
// Starts a player for a picture object of two or more frames just shown with its in-effect:
// its frames are drawn into window over what backgroundDc holds at (0, 0), the object's size
// (copied; the caller frees its DC). 1 when a player runs; 0 when the picture's frames cannot
// be played (it stays still). More in media/gif_player.h.
int StartAnimatedGifPlayer(HWND window, HDC backgroundDc, ObjectRecord *object, ImageRecord *picture);
// Stops every running animated-picture player and waits about three seconds for them: 1 when
// all ended. A player still running then ends at its next check.
int StopAnimatedGifPlayers();
// Lets animated pictures play again after a stop (a page was entered).
void ClearGifPlayerStopFlag();

// ---- GIF settings panel --------------------------------------------------------------------
// Field 0 (loop count) or 1 (frame delay) of the picture panel's working parameters takes the
// value clamped to 0..1000; the field shows it unless the author is typing in it. Returns the
// clamped value.
int SetGifAdjValue(int field, int value);
// The three fields show the working frame count, loop count and frame delay.
void RefreshGifAdjFields();
// Closes the panel, gives the focus to the picture panel and puts back the picture-fill part
// the picture panel kept; the loop count and frame delay edits stay.
void CancelGifAdjWnd();
// The panel's loop count (0) and frame delay (1) edit fields and its frame count field (2).
HWND GifAdjWndField(int field);

// ---- RS-232C port --------------------------------------------------------------------------
// One port (the serial kit's port 0), opened from the held settings. Kit results are
// passed through: 0 is success. Calls come from the user-interface thread only.
// 0 when the port is open and configured; otherwise the failing kit call's result, after a
// box "Check RS232C H/W options" (it could not be opened) or "Check RS232C S/W options"
// (the line format was refused), caption "Operation failed!", and the port is released.
int SerialOpenPort();
// Clears the open flag, then closes the port; the kit's result.
int SerialClosePort();
int SerialIsPortOpen();
// Non-zero when everything sent has left the port. Closers poll it first (at most 65535
// times).
int SerialIsAllDataOut();
// The setters keep the value for the next SerialOpenPort and touch no open port. The codes
// are the kit's (platform/serial/serial.h).
void SerialSetAddress(int ioAddress);
void SerialSetIrq(int irq);
void SerialSetBaudCode(WORD code);
void SerialSetParityCode(int code);
void SerialSetDataBitsCode(int code);
void SerialSetStopBitsCode(int code);
int SerialGetIoAddress();
int SerialGetIrq();
WORD SerialGetBaudCode();
int SerialGetParity();
int SerialGetDataLength();
int SerialGetStopBits();
// Return the size stored.
int SerialSetReceiveBufferSize(int size);
int SerialSetTransmitBufferSize(int size);
int SerialGetReceiveBufferSize();
int SerialGetTransmitBufferSize();
// Transfers on the open port. SerialChangeBaud keeps the code only when the kit took it;
// SerialPutString on a closed port returns 0 without reaching the kit;
// SerialFlushReceiveBuffer returns how many received bytes it dropped.
int SerialChangeBaud(WORD code);
int SerialPeekChar();
int SerialPutByte(BYTE value);
int SerialPutString(const char *text);
int SerialIsReceiveBufferEmpty();
int SerialBytesInReceiveBuffer();
int SerialGetByte();
int SerialGetString(int maxCount, char *buffer);
int SerialFlushReceiveBuffer();

// ---- What the task bar and the panel framework call ---------------------------------------
// Stops every sound channel (all non-zero) or only the non-looping ones (the sound engine).
void StopAllSounds(int all);
// Stops the video panel's preview when it runs.
void StopVideoWndPreview();
// Whether in- and out-animations are allowed for the video panel (first and last frame).
void VideoWndSetAnimSlotsAllowed(int first, int last);
void VideoWndApply();
void VideoWndCancel(HWND videoPanel);
// The video panel's Apply area in state 201 (normal), 202 (hover) or 203 (pressed).
void VideoWndDrawBottomStrip(HWND videoPanel, int state);

// ---- What the canvas's panel opening calls -------------------------------------------------
// The video panel's working record and its Cancel snapshot; each owns its data (poster,
// sounds, link data).
extern ObjectRecord VideoWndWorkRecord;
extern ObjectRecord VideoWndSnapshotRecord;
// Full redraw of the video panel.
void DrawVideoWnd(HWND videoPanel);
// The edit buttons when a panel object is open, else the insert buttons.
void VideoWndUpdateButtons();

// ---- The video panel ("VideoWnd"): what the galleries, popups and capture window call ------
// Takes the file named by SharedVideoFileName into the working record (its native size, with
// a panel object the object's rectangle kept, and its poster); 0 when no file is there.
int LoadVideoFile(HWND videoPanel);
// Field 0 poster time (0..1000), 1 width (4..1024), 2 height (4..768), the sizes reduced to
// multiples of 4; stores the value in the working record and shows it (unless it was typed).
// Returns the value as stored.
int SetVideoWndValue(int field, int value);
// Fits the record's rectangle into the 100 x 100 preview frame at (46, 14), keeping its
// aspect; every value a multiple of 4.
void FitVideoIntoPreviewFrame(ObjectRecord *record);
// Entry n (5 or 7: the in or out sound's button) shows Play, or Stop, and is drawn. The
// sound engine's end notification 601 carries n.
void VideoWndResetPlayButton(int n);
void VideoWndSetStopButton(int n);
// The two animation delay cells and the two animation thumbnails redrawn.
void VideoWndDrawAnimValues(HWND videoPanel);
void VideoWndDrawAnimThumbs(HWND videoPanel);
// Stops all sounds and empties the in (in = 1) or out animation's sound.
void VideoWndClearAnimSound(HWND videoPanel, int in);
// The two sound buttons of the in (1) or out (0) animation erased to the menu background.
void VideoWndRefreshSoundButtons(int in);
// The panel's window, its edit fields (0 poster time, 1 width, 2 height), the up-downs of
// fields 1 and 2, the poster-time bar, and whether entry id (1..22) is enabled.
HWND VideoWndWindow();
HWND VideoWndField(int field);
HWND VideoWndUpDown(int field);
HWND VideoWndPosterBar();
int VideoWndEntryEnabled(int id);
// Set while a file is being chosen and for 100 ms after; Apply does nothing meanwhile.
int VideoWndFileChoicePending();

// ---- Video capture window ------------------------------------------------------------------
// The file the capture window records into (256 bytes); the video panel proposes its file.
extern char CaptureFileName[256];
// Opens the capture window (the main window is hidden meanwhile); 0 on success.
int ShowCaptureWindow();
