// The configuration (SYS\KELMORA.CFG) with its Preferences dialog, the open document's
// settings, the recent files, the tooltip table and the default data files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/document/records.h"
#include "platform/types.h"

// ---- Configuration and document settings ---------------------------------------------------
// The configuration as SYS\KELMORA.CFG holds it (its document part is what new documents
// start from), the Preferences dialog's copy to restore on Cancel, and the open document's
// settings (its default effect set is defaultPage.effects).
extern ProgramConfigRecord ProgramConfig;
extern ProgramConfigRecord ProgramConfigCopy;
extern DocSettingsRecord DocumentSettings;

// 1 when SYS\KELMORA.CFG was read, 0 when defaults were built. A file that exists but is
// damaged is kept as SYS\KELMORA.BAD before the defaults are written.
int LoadProgramConfig();
// 1 when the file was written whole (it replaces the old one only then), else 0.
int SaveProgramConfig();
// The configuration's defaults, the menu-background path included; the old sounds are
// released first. Nothing is written.
void BuildDefaultProgramConfig();
// Zero-fills the configuration, its Preferences copy and the document settings.
void ClearConfigurationRecords();
// Releases the effect sounds of the three default effect sets.
void FreeConfigurationSounds();
// The file's bytes for the configuration and path given; the reader's twin.
void FormatProgramConfigFile(const ProgramConfigRecord *config, const char *menuBackgroundPath,
                             uint8_t **bytes, size_t *size);
// Parses a whole file image: 1 and *config filled (with fresh sound names), *pathRead 1
// when the menu-background path was there; 0 when the image is short or damaged
// (nothing is allocated and *config is unchanged).
int ParseProgramConfigFile(const uint8_t *bytes, size_t size, ProgramConfigRecord *config,
                           char *menuBackgroundPath, int *pathRead);

// Preferences (DLG_SETPROGCONFIG) and the RS-232C settings (DLG_RS232C_SETTING).
void RegisterProgramConfigDialogs();
void OpenProgramConfigDialog(HWND owner);
INT_PTR ProgramConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterSerialSettingsDialog();
void OpenSerialSettingsDialog(HWND parent);
INT_PTR SerialSettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
enum : int {
    IDC_CONFIG_EDIT_FOLDER = 400,
    IDC_CONFIG_BACKGROUND_FOLDER = 401,
    IDC_CONFIG_TEXTURE_FOLDER = 402,
    IDC_CONFIG_EFFECTS_FOLDER = 403,
    IDC_CONFIG_CLIPART_FOLDER = 404,
    IDC_CONFIG_SOUND_FOLDER = 405,
    IDC_CONFIG_VIDEO_FOLDER = 406,
    IDC_CONFIG_PLAY_WORD28 = 409,
    IDC_CONFIG_PLAY_WORD32 = 410,
    IDC_CONFIG_PLAY_WORD30 = 411,
    IDC_CONFIG_PLAY_WORD34 = 412,
    IDC_CONFIG_OPTION36 = 413,
    IDC_CONFIG_OPTION38 = 414,
    IDC_CONFIG_RIGHT_TO_LEFT = 415,
    IDC_CONFIG_LOAD = 416,
    IDC_CONFIG_SAVE = 417,
    IDC_CONFIG_SERIAL_ON = 418,
    IDC_CONFIG_SERIAL_SETTINGS = 419,
    IDC_CONFIG_UNIT_MM = 421,
    IDC_CONFIG_UNIT_INCH = 422,
    IDC_CONFIG_MENU_BACKGROUND = 423,
    IDC_SERIAL_ADDRESS = 800,
    IDC_SERIAL_IRQ = 801,
    IDC_SERIAL_BAUD = 802,
    IDC_SERIAL_PARITY_NONE = 803,
    IDC_SERIAL_PARITY_ODD = 804,
    IDC_SERIAL_PARITY_EVEN = 805,
    IDC_SERIAL_STOP_1 = 806,
    IDC_SERIAL_STOP_2 = 807,
    IDC_SERIAL_DATA_7 = 808,
    IDC_SERIAL_DATA_8 = 809,
};

// The configuration's folders for the open document.
const char *GetDocumentEditFolder();
const char *GetDocumentVideoFolder();
// The file name of path in the document's EDIT folder, into out (kPathBufferSize bytes);
// false, out holding what fitted, when path has no file name or the result does not fit.
bool PathInDocumentEditFolder(const char *path, char *out);

// ---- Serial port ---------------------------------------------------------------------------
// The serial layer's codes for the configured values.
uint16_t SerialBaudCode(uint16_t baud);
uint16_t SerialParityCode(uint16_t parity);
uint16_t SerialDataBitsCode(uint16_t dataBits);
uint16_t SerialStopBitsCode(uint16_t stopBits);
// Closes an open port, hands the settings to the serial layer and opens the port when the
// configuration says on (a failure is reported over the canvas).
void ApplySerialSettings();
// Polls until everything sent has left the port, at most kSerialDrainPolls times.
constexpr int kSerialDrainPolls = 65535;
void DrainSerialPort();
// Drains and closes the port when it is open (the canvas, at exit).
void CloseSerialPortDrained();

// ---- Play resolution (SYS\System.PSI) -----------------------------------------------------
constexpr size_t kPlayResolutionFileBytes = 572;
// The header's defaults: all zero but width 640, window -1/-1 and page-sized, background 1.
void SetDefaultPlayResolution(DocFileHeader *header);
// 1 when the file was written whole.
int WriteDefaultPlayResolutionInfo(const char *path);
// Fills *header from the file (writing the default file first when there is none); a file
// that cannot be read, or one of the wrong size or with a play size no screen has, leaves
// *header untouched; 1 when read.
int ReadPlayResolutionInfo(DocFileHeader *header);
int WritePlayResolutionInfo(const DocFileHeader *header);
// The reader's check of a whole file image: 1 and *header filled, or 0 with it untouched.
int ParsePlayResolutionFile(const uint8_t *bytes, size_t size, DocFileHeader *header);

// ---- Recent files and tooltips -------------------------------------------------------------
constexpr int kRecentFileCount = 4;
constexpr size_t kRecentFileRecordBytes = 256;
// Longest path RCNT.LST keeps; longer ones stay in the menu for the run only.
constexpr size_t kRecentFilePathMax = 128;
// The list file's records, oldest first (an empty text for an empty record); 0 when the
// image is not four whole records, or a record's text is not terminated inside it.
int ParseRecentFilesList(const uint8_t *bytes, size_t size,
                         char paths[kRecentFileCount][kRecentFileRecordBytes]);
void LoadRecentFilesMenu(HWND mainWindow);
void SaveRecentFilesList();
void UpdateRecentFilesMenu(HWND mainWindow, const char *path);
void EnsureRecentFilesList();
void OpenRecentFileCommand(UINT id);
// The File menu's "Recent Files" submenu.
HMENU GetRecentFilesMenu(HWND mainWindow);
void LoadTooltipTexts();
// The text of slot (0-based) of tooltip section (1..58, in the file's section table); an
// empty text for a slot or section out of range. The texts stay in place for the whole run.
const char *TooltipSlotText(int section, int slot);

// ---- Default data files --------------------------------------------------------------------
void CreateMissingDataFiles(HWND mainWindow, HDC dc);
void ClearDataCreationNotice();
extern int DataCreationNoticeX;      // left edge of the notice picture
extern int DataCreationNoticeBottom; // its bottom edge
