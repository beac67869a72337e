// Password protection of edit documents.
//
// A protected document has the flags word 256 at +16 of its DocFileHeader and its password
// in stored form in the 8-byte field at +52 and, for our digest, in the bytes +60..+315.
// Two stored forms exist:
//   scrambled  the older form: the password's characters, each lowered by a fixed offset,
//              then zeros (8 bytes). Still read; never written again: a document opened
//              with it is saved with the digest.
//   digest     written by this program: the field starts with a zero byte followed by the
//              marker "TVXPWD" and the form's version; +60 holds the Argon2id cost (u32
//              passes, u32 memory in KiB, one algorithm byte), the 16-byte salt and the
//              32-byte digest (libsodium crypto_pwhash), then zeros.
// A password has 1 to 7 characters, each a-z, A-Z or 0-9, and is compared exactly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/document/records.h"
#include "platform/types.h"

constexpr int kPasswordMaxChars = 7;
constexpr int kPasswordScrambleOffset = 16;

// ---- Stored forms --------------------------------------------------------------------------------
enum StoredPasswordForm : int {
    kPasswordNone = 0,      // flags word not 256: not protected
    kPasswordScrambled = 1, // the older reversible form
    kPasswordDigest = 2,    // our salted digest
    kPasswordDamaged = 3,   // protected, but the stored form is neither (never opens)
};

// The digest record at +60 as the reader takes it.
struct StoredPasswordDigest {
    uint32_t passes;
    uint32_t memoryKiB;
    uint8_t algorithm;
    uint8_t salt[16];
    uint8_t digest[32];
};

// 0 for an empty or null text and for one with a character that is not a letter or digit
// among its first eight; else 1. (Length is limited by the fields, which take 7.)
int ValidatePassword(const char *text);

StoredPasswordForm StoredPasswordFormOf(const DocFileHeader *header);
// 1 and *out filled when the header carries a digest whose cost lies within the limits the
// reader accepts (so a file cannot make the check allocate or run without bound).
int ParseStoredPasswordDigest(const DocFileHeader *header, StoredPasswordDigest *out);
// The password a scrambled field holds (up to 7 characters and a zero); 0 when the field is
// not a valid scrambled password.
int UnscramblePassword(const DocFileHeader *header, char out[kPasswordMaxChars + 1]);
// Writes the older scrambled form (for reading tests and fixtures only; the program itself
// always stores the digest). Sets the flags word to 256.
void StoreScrambledPassword(DocFileHeader *header, const char *password);
// Flags 256 and the digest of a valid password with a fresh salt. 0 (header unchanged) when
// the password is not valid or the digest could not be made.
int StorePasswordDigest(DocFileHeader *header, const char *password);
// Flags 0, the field and +60..+315 zero.
void ClearStoredPassword(DocFileHeader *header);
// 1 when the typed text is the stored password (exact comparison); 0 for a header that is
// not protected, a damaged stored form or any other text.
int StoredPasswordMatches(const DocFileHeader *header, const char *typed);
// Turns a scrambled password into the digest form; 1 when the header changed. Used on the
// open document's state before each save.
int UpgradeStoredPassword(DocFileHeader *header);

// Test hook: the digest cost used for new digests (passes, memory in bytes); 0, 0 restores
// the program's own (libsodium's interactive limits).
void SetPasswordDigestCostForTests(unsigned long long passes, size_t memoryBytes);

// ---- Files ------------------------------------------------------------------------------------------
// The path whose password is being asked for or changed.
extern char PasswordTarget[256];

// 1 when the first 316 bytes of the file were read into *header.
int ReadFileHeaderOf(const char *path, DocFileHeader *header);
// Writes the header over the first 316 bytes of the document at path. A path that does not
// exist first gets the open document saved there. A file that is not a document of this
// program is refused (message 22 with caption 246), and so is one that cannot be updated
// (the path with caption 246). The file is rewritten through a new file beside it that
// replaces it only when complete. 1 when written.
int RewriteFileHeaderOf(const char *path, const DocFileHeader *header);

// ---- Commands and dialogs ---------------------------------------------------------------------
// The gate of the open commands for PasswordTarget: 1 to open, 0 not to.
int CheckPasswordBeforeOpen(HWND owner);
// 0 when the target's header cannot be read; 1 when it is not protected; otherwise the
// confirm dialog's verdict in open mode.
int AskDocumentPassword(HWND owner);
// File > Set Password (menu 116).
void SetPasswordCommand();

// Modes of the confirm dialog.
enum ConfirmPasswordMode : int { kConfirmOpen = 0, kConfirmChange = 1, kConfirmRemove = 2 };
// Each runs its dialog modally and gives the focus back to the owner. The set and select
// dialogs return 1 after OK, 0 after Cancel; the confirm dialog 1 when the password matched.
int RunSelectPasswordDialog(HWND owner);
int RunSetPasswordDialog(HWND owner);
int RunConfirmPasswordDialog(HWND owner, int mode = kConfirmOpen);
// The set-up dialog's 1 when the target is protected (from the open document's state when
// the target is the open document, else from the file), else 0.
int IsPasswordTargetProtected();

// Set while DEFAULT.EDT is opened at start-up: Cancel in the confirm dialog then starts a new
// untitled document.
extern int OpeningStartupDocument;

void RegisterPasswordDialogs();

// Dialog templates and control ids.
enum : int {
    IDC_PASSWORD_SET = 3002,
    IDC_PASSWORD_CHANGE = 3003,
    IDC_PASSWORD_ENTRY = 3004,
    IDC_PASSWORD_REMOVE = 3005,
    IDC_PASSWORD_CONFIRM_ENTRY = 3006,
    IDC_PASSWORD_VERIFY = 3007,
    IDC_PASSWORD_TARGET_NAME = 3021,
    IDC_PASSWORD_SETUP_BUTTON = 3022,
    IDC_PASSWORD_SETUP_STATE = 3023,
};
inline constexpr const char *kSetupPasswordTemplate = "IDD_DLG_SETUP_PASSWORD";
inline constexpr const char *kSelectPasswordTemplate = "IDD_DLG_SELECT_PASSWORD";
inline constexpr const char *kSetPasswordTemplate = "IDD_DLG_SET_PASSWORD";
inline constexpr const char *kConfirmPasswordTemplate = "IDD_DLG_CONFIRM_PASSWORD";
