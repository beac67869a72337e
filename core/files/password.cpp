/*
 * Sets, checks, changes and removes the password kept in a document's header, and asks for it
 * before a document is opened. The dialogs work on the path in PasswordTarget, which must be
 * filled first; when it names the open document, changes go into OpenDocumentHeader in memory,
 * otherwise the file's header is rewritten on disk. The select dialog leads to the set dialog
 * directly, or through the confirm dialog for change and remove. Two stored forms are read, a
 * scrambled text and an Argon2id digest, while the dialogs write only the digest.
 */
#include "core/files/password.h"

#include <sodium.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/files/dialog_template.h"
#include "core/document/doc_file_format.h"
#include "core/files/file_commands.h"
#include "core/shell/folders.h"
#include "core/shell/main_window.h"
#include "core/shell/message_table.h"
#include "core/document/page_store.h"
#include "core/settings/config.h"
#include "core/shell/startup.h"
#include "platform/commdlg/commdlg.h"
#include "platform/controls/control.h"
#include "platform/kernel/file.h"
#include "core/files/whole_file.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

char PasswordTarget[256] = {};
// While non-zero, a confirm dialog in open mode that ends without a match makes
// RunConfirmPasswordDialog start a new document.
int OpeningStartupDocument = 0;

namespace {

// The leading zero byte keeps the two stored forms apart: UnscramblePassword counts characters up
// to the first zero, so it finds a length of 0 here and refuses the field.
constexpr char kDigestMarker[8] = {0, 'T', 'V', 'X', 'P', 'W', 'D', 1};
constexpr size_t kDigestBytes = 32;
constexpr size_t kSaltBytes = 16;
static_assert(crypto_pwhash_SALTBYTES == kSaltBytes);
// Offsets inside the header's bytes from +60.
constexpr size_t kPassesAt = 0;
constexpr size_t kMemoryAt = 4;
constexpr size_t kAlgorithmAt = 8;
constexpr size_t kSaltAt = 9;
// The salt covers bytes 9 to 24, so the digest starts at 25 and ends before 57, which the unused
// field must have room for. Moving an offset makes digests already stored in files unreadable.
constexpr size_t kDigestAt = kSaltAt + kSaltBytes;
static_assert(kDigestAt + kDigestBytes <= sizeof(DocFileHeader::unused));

// What a file may ask of the check: at most libsodium's "sensitive" passes and its
// "moderate" memory (256 MB).
constexpr unsigned long long kMaxPasses = crypto_pwhash_OPSLIMIT_SENSITIVE;
// The cost is read from the file, so without a ceiling a damaged header could make one check run
// very long or ask for gigabytes.
constexpr size_t kMaxMemoryBytes = crypto_pwhash_MEMLIMIT_MODERATE;

// Zero here and in g_memory selects libsodium's interactive limits. Only new digests take their
// cost from these; a check uses the cost stored beside the digest.
unsigned long long g_passes = 0;
size_t g_memory = 0;

bool SodiumReady() {
    // sodium_init runs once, at the first call, and returns 1 when the library was already
    // initialised, so only a negative result is a failure. The outcome is kept for the rest of the
    // run.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

unsigned long long Passes() {
    return g_passes ? g_passes : crypto_pwhash_OPSLIMIT_INTERACTIVE;
}
size_t MemoryBytes() {
    return g_memory ? g_memory : crypto_pwhash_MEMLIMIT_INTERACTIVE;
}

// The digest of password under the given cost; false when libsodium refused.
bool MakeDigest(const char *password, const uint8_t *salt, unsigned long long passes, size_t memory,
                uint8_t out[kDigestBytes]) {
    if (!SodiumReady())
        return false;
    // The algorithm is named instead of taking the library's default, because the stored algorithm
    // byte and ParseStoredPasswordDigest both expect Argon2id. The usual cause of a non-zero
    // result is that the memory could not be had.
    return crypto_pwhash(out, kDigestBytes, password, std::strlen(password), salt, passes, memory,
                         crypto_pwhash_ALG_ARGON2ID13) == 0;
}

// A password that can be stored: valid and no longer than the fields take.
bool IsStorablePassword(const char *text) {
    // The length test is needed as well, because ValidatePassword looks at no more than 8
    // characters and would accept a longer text.
    return ValidatePassword(text) && std::strlen(text) <= static_cast<size_t>(kPasswordMaxChars);
}

bool IsOpenDocument(const char *path) {
    return path && path[0] && SameDocumentPath(path, DocumentPath);
}

// The first three characters, "..", and the tail: max characters in all.
std::string ShortenedForDisplay(const char *text, size_t max) {
    std::string s = text ? text : "";
    if (s.size() <= max || max < 5)
        return s;
    // With max 32 and a text of 40 characters, 3 + 2 leaves 27 for the tail, so it is copied from
    // index 13 and the result is exactly 32 long. The test above keeps max - 5 from wrapping below
    // zero.
    return s.substr(0, 3) + ".." + s.substr(s.size() - (max - 5));
}

void CentreOnScreen(HWND window) {
    RECT r;
    if (!GetWindowRect(window, &r))
        return;
    const int w = r.right - r.left, h = r.bottom - r.top;
    MoveWindow(window, (GetScreenWidth() - w) / 2, (GetScreenHeight() - h) / 2, w, h, TRUE);
}

void ReportPasswordMismatch(HWND dialog) {
    ShowMessageEntry(dialog, 236, 237, MB_OK);
}

// ---- Dialog templates ----------------------------------------------------------------------------
constexpr DWORD kModalStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kPasswordEditStyle = kDialogEditStyle | ES_PASSWORD;

const DialogItemTemplate kSetupItems[] = {
    {"STATIC", "Password :", SS_LEFT, 0, 8, 6, 40, 8, -1},
    {"STATIC", "", SS_LEFT, 0, 50, 6, 150, 8, IDC_PASSWORD_SETUP_STATE},
    {"BUTTON", "&Password", WS_TABSTOP | BS_PUSHBUTTON, 0, 206, 3, 56, 14, IDC_PASSWORD_SETUP_BUTTON},
};
// A child template with DS_CONTROL, since SetPasswordCommand embeds it in the file-open dialog and
// does not run it as a dialog of its own.
const DialogTemplateDef kSetupTemplate =
    ProgramDialogTemplate(kSetupPasswordTemplate, WS_CHILD | DWORD{DS_CONTROL} | DWORD{DS_SETFONT}, 270, 22, "", kSetupItems);

const DialogItemTemplate kSelectItems[] = {
    {"BUTTON", "Option", BS_GROUPBOX, 0, 7, 4, 130, 62, -1},
    {"BUTTON", "&Set Password", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 16, 16, 110, 10, IDC_PASSWORD_SET},
    {"BUTTON", "C&hange Password", BS_AUTORADIOBUTTON, 0, 16, 31, 110, 10, IDC_PASSWORD_CHANGE},
    {"BUTTON", "&Remove Password", BS_AUTORADIOBUTTON, 0, 16, 46, 110, 10, IDC_PASSWORD_REMOVE},
    {"BUTTON", "OK", WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 146, 8, 50, 14, IDOK},
    {"BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, 146, 26, 50, 14, IDCANCEL},
};
const DialogTemplateDef kSelectTemplate =
    ProgramDialogTemplate(kSelectPasswordTemplate, kModalStyle, 204, 72, "Password Setup", kSelectItems);

const DialogItemTemplate kSetItems[] = {
    {"STATIC", "Enter to set password", SS_LEFT, 0, 8, 6, 150, 8, -1},
    {"STATIC", "&Password :", SS_LEFT, 0, 8, 22, 44, 8, -1},
    {"EDIT", "", kPasswordEditStyle, 0, 56, 20, 80, 12, IDC_PASSWORD_ENTRY},
    {"STATIC", "&Verify :", SS_LEFT, 0, 8, 40, 44, 8, -1},
    {"EDIT", "", kPasswordEditStyle, 0, 56, 38, 80, 12, IDC_PASSWORD_VERIFY},
    {"BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 146, 18, 50, 14, IDOK},
    {"BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, 146, 36, 50, 14, IDCANCEL},
};
const DialogTemplateDef kSetTemplate =
    ProgramDialogTemplate(kSetPasswordTemplate, kModalStyle, 204, 60, "Set Password", kSetItems);

const DialogItemTemplate kConfirmItems[] = {
    {"STATIC", "Enter password.", SS_LEFT, 0, 8, 6, 150, 8, -1},
    {"STATIC", "Filename :", SS_LEFT, 0, 8, 20, 44, 8, -1},
    {"STATIC", "", SS_LEFT, 0, 56, 20, 150, 8, IDC_PASSWORD_TARGET_NAME},
    {"STATIC", "&Password :", SS_LEFT, 0, 8, 38, 44, 8, -1},
    {"EDIT", "", kPasswordEditStyle, 0, 56, 36, 80, 12, IDC_PASSWORD_CONFIRM_ENTRY},
    {"BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 56, 56, 50, 14, IDOK},
    {"BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 0, 112, 56, 50, 14, IDCANCEL},
};
const DialogTemplateDef kConfirmTemplate =
    ProgramDialogTemplate(kConfirmPasswordTemplate, kModalStyle, 214, 76, "Verify Password", kConfirmItems);

void ReturnFocus(HWND owner) {
    if (owner && IsWindow(owner))
        SetFocus(owner);
}

// The stored password of the target: from the open document's state or from the file.
bool TargetHeader(DocFileHeader *header, bool preferOpenDocument) {
    // The open document may carry a password change that its file does not have yet, so its state
    // in memory goes first when the caller wants it.
    if (preferOpenDocument && IsOpenDocument(PasswordTarget)) {
        *header = OpenDocumentHeader;
        return true;
    }
    return ReadFileHeaderOf(PasswordTarget, header) == 1;
}

// ---- Set dialog ----------------------------------------------------------------------------------
INT_PTR SetPasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CenterWindowOnParent(dialog);
        SendDlgItemMessageA(dialog, IDC_PASSWORD_ENTRY, EM_LIMITTEXT, kPasswordMaxChars, 0);
        SendDlgItemMessageA(dialog, IDC_PASSWORD_VERIFY, EM_LIMITTEXT, kPasswordMaxChars, 0);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            char first[16] = {}, second[16] = {};
            GetDlgItemTextA(dialog, IDC_PASSWORD_ENTRY, first, sizeof first);
            GetDlgItemTextA(dialog, IDC_PASSWORD_VERIFY, second, sizeof second);
            const bool ok = std::strcmp(first, second) == 0 && IsStorablePassword(first);
            if (!ok) {
                SetDlgItemTextA(dialog, IDC_PASSWORD_ENTRY, "");
                SetDlgItemTextA(dialog, IDC_PASSWORD_VERIFY, "");
                SetFocus(GetDlgItem(dialog, IDC_PASSWORD_ENTRY));
                ReportPasswordMismatch(dialog);
                sodium_memzero(first, sizeof first);
                sodium_memzero(second, sizeof second);
                return TRUE;
            }
            // For the open document only the header in memory changes; nothing is written to its
            // file here.
            if (IsOpenDocument(PasswordTarget)) {
                if (StorePasswordDigest(&OpenDocumentHeader, first) && GetPageCount() >= 1)
                    DocumentModified = 1;
            } else {
                DocFileHeader header{};
                // A file that does not exist yet gets the open document first.
                if (!PathExists(PasswordTarget))
                    SaveDocument(dialog, PasswordTarget);
                // The header is read from the file first so that its other fields survive, and the
                // && chain leaves the file alone when reading or making the digest fails.
                bool written = ReadFileHeaderOf(PasswordTarget, &header) == 1 &&
                               StorePasswordDigest(&header, first) &&
                               RewriteFileHeaderOf(PasswordTarget, &header) == 1;
                if (!written)
                    ShowMessageEntry(dialog, 238, 238, MB_OK);
            }
            // sodium_memzero is used because an optimiser may drop a plain memset on arrays that
            // are about to go out of scope.
            sodium_memzero(first, sizeof first);
            sodium_memzero(second, sizeof second);
            EndDialog(dialog, 1);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// ---- Confirm dialog ------------------------------------------------------------------------------
INT_PTR ConfirmPasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        // The mode arrives as the last argument of DialogBoxParamA and is kept in the window,
        // because the later IDOK command does not carry it.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        CenterWindowOnParent(dialog);
        SetDlgItemTextA(dialog, IDC_PASSWORD_TARGET_NAME,
                        ShortenedForDisplay(PathForDisplay(PasswordTarget).c_str(), 32).c_str());
        HWND field = GetDlgItem(dialog, IDC_PASSWORD_CONFIRM_ENTRY);
        SendMessageA(field, EM_LIMITTEXT, kPasswordMaxChars, 0);
        SetFocus(field);
        SendMessageA(field, EM_SETSEL, 0, -1);
        // FALSE tells the dialog manager that the focus has been set here; TRUE would let it
        // choose the control itself.
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            const int mode = static_cast<int>(GetWindowLongPtrA(dialog, DWLP_USER));
            char typed[16] = {};
            GetDlgItemTextA(dialog, IDC_PASSWORD_CONFIRM_ENTRY, typed, sizeof typed);
            // Opening checks the file that is about to be read; changing and removing
            // check the open document's own state when it is the target.
            DocFileHeader stored{};
            const bool have = TargetHeader(&stored, mode != kConfirmOpen);
            const bool match = have && StoredPasswordMatches(&stored, typed);
            sodium_memzero(typed, sizeof typed);
            if (!match) {
                ReportPasswordMismatch(dialog);
                HWND field = GetDlgItem(dialog, IDC_PASSWORD_CONFIRM_ENTRY);
                SetFocus(field);
                SendMessageA(field, EM_SETSEL, 0, -1);
                return TRUE;
            }
            // Reached only after the typed password matched. For another file, stored still holds
            // the fields TargetHeader read from it, so those outside the password go back
            // unchanged.
            if (mode == kConfirmRemove) {
                if (IsOpenDocument(PasswordTarget)) {
                    ClearStoredPassword(&OpenDocumentHeader);
                    if (GetPageCount() >= 1)
                        DocumentModified = 1;
                } else {
                    ClearStoredPassword(&stored);
                    if (RewriteFileHeaderOf(PasswordTarget, &stored) != 1)
                        ShowMessageEntry(dialog, 238, 238, MB_OK);
                }
            }
            EndDialog(dialog, 1);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// ---- Select dialog -------------------------------------------------------------------------------
INT_PTR SelectPasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        CenterWindowOnParent(dialog);
        const bool protectedTarget = IsPasswordTargetProtected() != 0;
        EnableWindow(GetDlgItem(dialog, IDC_PASSWORD_SET), protectedTarget ? FALSE : TRUE);
        EnableWindow(GetDlgItem(dialog, IDC_PASSWORD_CHANGE), protectedTarget ? TRUE : FALSE);
        EnableWindow(GetDlgItem(dialog, IDC_PASSWORD_REMOVE), protectedTarget ? TRUE : FALSE);
        // The mark goes on a button that was just enabled. CheckRadioButton clears the ids from
        // IDC_PASSWORD_SET to IDC_PASSWORD_REMOVE, so the id of the change button must lie between
        // them.
        CheckRadioButton(dialog, IDC_PASSWORD_SET, IDC_PASSWORD_REMOVE,
                         protectedTarget ? IDC_PASSWORD_CHANGE : IDC_PASSWORD_SET);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            int choice = IDC_PASSWORD_SET;
            if (IsDlgButtonChecked(dialog, IDC_PASSWORD_CHANGE) == BST_CHECKED)
                choice = IDC_PASSWORD_CHANGE;
            else if (IsDlgButtonChecked(dialog, IDC_PASSWORD_REMOVE) == BST_CHECKED)
                choice = IDC_PASSWORD_REMOVE;
            // The chosen control's id is the dialog's result, which RunSelectPasswordDialog
            // switches on.
            EndDialog(dialog, choice);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// ---- Set-up dialog (hook of the open dialog) -----------------------------------------------------
int g_setupSelectWanted = 0;

void ShowSetupState(HWND hook) {
    SetDlgItemTextA(hook, IDC_PASSWORD_SETUP_STATE, MessageEntry(IsPasswordTargetProtected() ? 241 : 242));
}

void TakeSelectedPath(HWND hook) {
    char path[MAX_PATH] = {};
    // CDM_GETFILEPATH returns the length with its terminator, or a negative value on error. A
    // result above the 256 bytes of PasswordTarget is ignored, and the previous target stays.
    LRESULT n = SendMessageA(GetParent(hook), CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
    if (n > 0 && static_cast<size_t>(n) <= sizeof PasswordTarget) {
        std::memcpy(PasswordTarget, path, static_cast<size_t>(n));
        PasswordTarget[sizeof PasswordTarget - 1] = 0;
    }
}

// There are two ways to the select dialog: the embedded button runs it at once and then cancels
// the open dialog, while the open dialog's own OK only sets g_setupSelectWanted, and
// SetPasswordCommand runs it afterwards. The hook's window is a child of the open dialog, so
// messages for that dialog go to GetParent(hook).
UINT_PTR SetupPasswordHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        ShowSetupState(hook);
        return TRUE;
    case WM_NOTIFY: {
        const auto *notify = reinterpret_cast<const OFNOTIFYA *>(lParam);
        if (!notify)
            break;
        switch (notify->hdr.code) {
        case CDN_INITDONE:
            CentreOnScreen(GetParent(hook));
            SendMessageA(GetParent(hook), CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>(MessageEntry(243)));
            ShowSetupState(hook);
            break;
        case CDN_SELCHANGE:
            TakeSelectedPath(hook);
            ShowSetupState(hook);
            break;
        case CDN_FILEOK:
            if (notify->pszFile) {
                std::snprintf(PasswordTarget, sizeof PasswordTarget, "%s", notify->pszFile);
            }
            g_setupSelectWanted = 1;
            break;
        }
        break;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_PASSWORD_SETUP_BUTTON) {
            TakeSelectedPath(hook);
            RunSelectPasswordDialog(hook);
            // The open dialog closes after the button's dialogs.
            PostMessageA(GetParent(hook), WM_COMMAND, IDCANCEL, 0);
            return TRUE;
        }
        break;
    }
    // FALSE after CDN_FILEOK lets the open dialog accept the file and close.
    return FALSE;
}

} // namespace

// ---- Stored forms --------------------------------------------------------------------------------
int ValidatePassword(const char *text) {
    if (!text || !text[0])
        return 0;
    // Only ASCII letters and digits pass. They are tested by range and not with isalnum, so the
    // answer does not depend on the locale.
    for (int i = 0; i < 8 && text[i]; i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum)
            return 0;
    }
    return 1;
}

// The flags field is compared as a whole, so any value other than kDocFlagPassword means no
// password. The marker is tested before the scrambled form is tried. A header with the flag but
// without a valid form is damaged, and StoredPasswordMatches then refuses whatever is typed.
StoredPasswordForm StoredPasswordFormOf(const DocFileHeader *header) {
    if (!header || header->flags != kDocFlagPassword)
        return kPasswordNone;
    if (std::memcmp(header->password, kDigestMarker, sizeof kDigestMarker) == 0) {
        StoredPasswordDigest d;
        return ParseStoredPasswordDigest(header, &d) ? kPasswordDigest : kPasswordDamaged;
    }
    char plain[kPasswordMaxChars + 1];
    return UnscramblePassword(header, plain) ? kPasswordScrambled : kPasswordDamaged;
}

// Writes to out only when the whole record passes, so the caller's struct is untouched on 0. A
// null out just tests the header.
int ParseStoredPasswordDigest(const DocFileHeader *header, StoredPasswordDigest *out) {
    if (!header || header->flags != kDocFlagPassword ||
        std::memcmp(header->password, kDigestMarker, sizeof kDigestMarker) != 0)
        return 0;
    StoredPasswordDigest d{};
    const uint8_t *p = header->unused;
    std::memcpy(&d.passes, p + kPassesAt, 4);
    std::memcpy(&d.memoryKiB, p + kMemoryAt, 4);
    d.algorithm = p[kAlgorithmAt];
    std::memcpy(d.salt, p + kSaltAt, kSaltBytes);
    std::memcpy(d.digest, p + kDigestAt, kDigestBytes);
    // The product is formed in 64 bits, because 4194304 KiB times 1024 would wrap to 0 in 32. The
    // ceiling of 256 MB is 262144 KiB, so a stored 262145 is refused.
    const unsigned long long memory = static_cast<unsigned long long>(d.memoryKiB) * 1024u;
    if (d.algorithm != crypto_pwhash_ALG_ARGON2ID13 || d.passes < crypto_pwhash_OPSLIMIT_MIN ||
        d.passes > kMaxPasses || memory < crypto_pwhash_MEMLIMIT_MIN || memory > kMaxMemoryBytes)
        return 0;
    if (out)
        *out = d;
    return 1;
}

// Adds back the offset that StoreScrambledPassword subtracted. The result is cleared first and
// left empty on refusal, so out is a valid string whatever is returned.
int UnscramblePassword(const DocFileHeader *header, char out[kPasswordMaxChars + 1]) {
    std::memset(out, 0, kPasswordMaxChars + 1);
    if (!header)
        return 0;
    int n = 0;
    while (n < 8 && header->password[n])
        n++;
    if (n == 0 || n > kPasswordMaxChars)
        return 0;
    // Bytes behind the text must be zero, as StoreScrambledPassword leaves them: three characters,
    // a zero and then a stray byte count as damaged.
    for (int i = n; i < 8; i++)
        if (header->password[i])
            return 0;
    for (int i = 0; i < n; i++)
        out[i] = static_cast<char>(static_cast<unsigned char>(header->password[i]) + kPasswordScrambleOffset);
    if (!ValidatePassword(out)) {
        sodium_memzero(out, kPasswordMaxChars + 1);
        return 0;
    }
    return 1;
}

// Clearing first leaves zeros behind the text, which UnscramblePassword insists on, and removes an
// earlier digest. The header and the password must not be null.
void StoreScrambledPassword(DocFileHeader *header, const char *password) {
    ClearStoredPassword(header);
    header->flags = kDocFlagPassword;
    for (int i = 0; i < kPasswordMaxChars && password[i]; i++)
        header->password[i] = static_cast<char>(static_cast<unsigned char>(password[i]) - kPasswordScrambleOffset);
}

int StorePasswordDigest(DocFileHeader *header, const char *password) {
    if (!header || !IsStorablePassword(password) || !SodiumReady())
        return 0;
    uint8_t salt[kSaltBytes];
    // A fresh salt each time gives the same password a different digest in each header.
    randombytes_buf(salt, sizeof salt);
    uint8_t digest[kDigestBytes];
    const unsigned long long passes = Passes();
    const size_t memory = MemoryBytes();
    if (!MakeDigest(password, salt, passes, memory, digest))
        return 0;
    // The header is touched only now that the digest exists, so after any return of 0 above it
    // still holds its old password.
    ClearStoredPassword(header);
    header->flags = kDocFlagPassword;
    std::memcpy(header->password, kDigestMarker, sizeof kDigestMarker);
    uint8_t *p = header->unused;
    const uint32_t passes32 = static_cast<uint32_t>(passes);
    // Kept in KiB so that it fits 32 bits: the interactive 64 MB are 67108864 bytes, stored as
    // 65536, and the check multiplies by 1024 again.
    const uint32_t memoryKiB = static_cast<uint32_t>(memory / 1024u);
    std::memcpy(p + kPassesAt, &passes32, 4);
    std::memcpy(p + kMemoryAt, &memoryKiB, 4);
    p[kAlgorithmAt] = static_cast<uint8_t>(crypto_pwhash_ALG_ARGON2ID13);
    std::memcpy(p + kSaltAt, salt, kSaltBytes);
    std::memcpy(p + kDigestAt, digest, kDigestBytes);
    sodium_memzero(digest, sizeof digest);
    return 1;
}

// Removes both forms at once. The flags field is zeroed as a whole, so no other flag value
// outlives this call.
void ClearStoredPassword(DocFileHeader *header) {
    if (!header)
        return;
    header->flags = 0;
    std::memset(header->password, 0, sizeof header->password);
    std::memset(header->unused, 0, sizeof header->unused);
}

int StoredPasswordMatches(const DocFileHeader *header, const char *typed) {
    if (!header || !IsStorablePassword(typed))
        return 0;
    switch (StoredPasswordFormOf(header)) {
    case kPasswordScrambled: {
        char plain[kPasswordMaxChars + 1];
        UnscramblePassword(header, plain);
        const bool same = std::strcmp(plain, typed) == 0;
        sodium_memzero(plain, sizeof plain);
        return same ? 1 : 0;
    }
    case kPasswordDigest: {
        StoredPasswordDigest d;
        if (!ParseStoredPasswordDigest(header, &d))
            return 0;
        uint8_t digest[kDigestBytes];
        // The digest is made again with the salt and cost from the header, not the current
        // defaults, so older documents still match after the defaults change.
        if (!MakeDigest(typed, d.salt, d.passes, static_cast<size_t>(d.memoryKiB) * 1024u, digest))
            return 0;
        // sodium_memcmp takes the same time wherever the first difference lies, which memcmp does
        // not promise.
        const bool same = sodium_memcmp(digest, d.digest, kDigestBytes) == 0;
        sodium_memzero(digest, sizeof digest);
        return same ? 1 : 0;
    }
    default:
        return 0;
    }
}

// Turns a scrambled password into a digest in the header only; writing it to a file is left to the
// caller. On 0 the header is unchanged, whether there was nothing to convert or the digest could
// not be made.
int UpgradeStoredPassword(DocFileHeader *header) {
    if (StoredPasswordFormOf(header) != kPasswordScrambled)
        return 0;
    char plain[kPasswordMaxChars + 1];
    UnscramblePassword(header, plain);
    const int changed = StorePasswordDigest(header, plain);
    sodium_memzero(plain, sizeof plain);
    return changed;
}

// Zero restores the default for that value. A pass count above kMaxPasses would be stored but then
// read back as damaged.
void SetPasswordDigestCostForTests(unsigned long long passes, size_t memoryBytes) {
    g_passes = passes;
    g_memory = memoryBytes;
}

// ---- Files ---------------------------------------------------------------------------------------
int ReadFileHeaderOf(const char *path, DocFileHeader *header) {
    if (!path || !path[0] || !header)
        return 0;
    FILE *f = FileOpen(path, "rb");
    if (!f)
        return 0;
    // Read into a local first, so the caller's header changes only when a complete one was there;
    // a shorter file gives 0.
    DocFileHeader read{};
    const size_t got = std::fread(&read, 1, sizeof read, f);
    std::fclose(f);
    if (got != sizeof read)
        return 0;
    *header = read;
    return 1;
}

// Builds a complete copy beside the file, named with .NEW added, and moves it over the original. A
// failure before the move leaves the original as it was, and the copy is deleted.
int RewriteFileHeaderOf(const char *path, const DocFileHeader *header) {
    if (!path || !path[0] || !header)
        return 0;
    if (!PathExists(path))
        SaveDocument(EditCanvasWindow, path);
    HWND owner = EditCanvasWindow;
    if (PathExists(path) && !IsDocumentFile(path)) {
        // Only documents of this program have a header to rewrite; anything else would
        // lose its first bytes.
        ShowMessageEntry(owner, 22, 246, MB_OK);
        return 0;
    }
    FILE *in = FileOpen(path, "rb");
    const std::string fresh = std::string(path) + ".NEW";
    FILE *out = in ? FileOpen(fresh.c_str(), "wb") : nullptr;
    // Mode 2 asks _access for write permission, so a read-only document is refused before anything
    // is copied.
    if (!in || !out || _access(path, 2) != 0) {
        if (in)
            std::fclose(in);
        if (out) {
            std::fclose(out);
            DeleteFileA(fresh.c_str());
        }
        MessageBoxA(owner, PathForDisplay(path).c_str(), MessageEntry(246), MB_OK);
        return 0;
    }
    // The new header takes the place of the old one at the same size, so everything behind it
    // keeps its offset.
    bool ok = std::fseek(in, static_cast<long>(sizeof(DocFileHeader)), SEEK_SET) == 0 &&
              std::fwrite(header, 1, sizeof *header, out) == sizeof *header;
    char buffer[65536];
    while (ok) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, in);
        // fread returns 0 at the end of the file and also on an error. Only ferror tells them
        // apart, and a copy cut short by an error must not replace the document.
        if (n == 0) {
            ok = !std::ferror(in);
            break;
        }
        ok = std::fwrite(buffer, 1, n, out) == n;
    }
    std::fclose(in);
    // Each call stands left of the && so that it runs even after an earlier failure; out has to be
    // closed before the copy can be moved or deleted. _commit pushes the data to disk before the
    // move gives it the document's name.
    ok = std::fflush(out) == 0 && ok;
    ok = _commit(fileno(out)) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (!ok || !MoveFileExA(fresh.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(fresh.c_str());
        MessageBoxA(owner, PathForDisplay(path).c_str(), MessageEntry(246), MB_OK);
        return 0;
    }
    return 1;
}

// ---- Commands and dialogs ------------------------------------------------------------------------
void RegisterPasswordDialogs() {
    RegisterDialogTemplate(&kSetupTemplate);
    RegisterDialogTemplate(&kSelectTemplate);
    RegisterDialogTemplate(&kSetTemplate);
    RegisterDialogTemplate(&kConfirmTemplate);
}

int IsPasswordTargetProtected() {
    DocFileHeader header{};
    if (!TargetHeader(&header, true))
        return 0;
    // Only the flag counts here, so a damaged password still shows the document as protected.
    return header.flags == kDocFlagPassword ? 1 : 0;
}

int RunSetPasswordDialog(HWND owner) {
    RegisterPasswordDialogs();
    const INT_PTR r = DialogBoxParamA(ProgramInstance, kSetPasswordTemplate, owner, SetPasswordDialogProc, 0);
    ReturnFocus(owner);
    return r == 1 ? 1 : 0;
}

int RunConfirmPasswordDialog(HWND owner, int mode) {
    RegisterPasswordDialogs();
    const INT_PTR r =
        DialogBoxParamA(ProgramInstance, kConfirmPasswordTemplate, owner, ConfirmPasswordDialogProc, mode);
    ReturnFocus(owner);
    // Covers Cancel as well as the -1 that DialogBoxParamA returns when the dialog could not be
    // created.
    if (r != 1) {
        if (OpeningStartupDocument && mode == kConfirmOpen)
            NewDocument();
        return 0;
    }
    // The old password has been confirmed, so the new one is asked for. The result stays 1 even
    // when that second dialog is cancelled.
    if (mode == kConfirmChange)
        RunSetPasswordDialog(owner);
    return 1;
}

int RunSelectPasswordDialog(HWND owner) {
    RegisterPasswordDialogs();
    const INT_PTR choice =
        DialogBoxParamA(ProgramInstance, kSelectPasswordTemplate, owner, SelectPasswordDialogProc, 0);
    ReturnFocus(owner);
    switch (choice) {
    case IDC_PASSWORD_SET:
        RunSetPasswordDialog(owner);
        return 1;
    case IDC_PASSWORD_CHANGE:
        RunConfirmPasswordDialog(owner, kConfirmChange);
        return 1;
    case IDC_PASSWORD_REMOVE:
        RunConfirmPasswordDialog(owner, kConfirmRemove);
        return 1;
    default:
        return 0;
    }
}

// Returns 1 when the document has no password or the right one was typed. A header that cannot be
// read gives 0 without a dialog, just like a cancelled one.
int AskDocumentPassword(HWND owner) {
    DocFileHeader header{};
    if (!ReadFileHeaderOf(PasswordTarget, &header))
        return 0;
    if (header.flags != kDocFlagPassword)
        return 1;
    return RunConfirmPasswordDialog(owner, kConfirmOpen);
}

int CheckPasswordBeforeOpen(HWND owner) {
    return AskDocumentPassword(owner);
}

void SetPasswordCommand() {
    // The templates must be registered before the open dialog is shown, because it finds its
    // embedded part by name.
    RegisterPasswordDialogs();
    std::snprintf(PasswordTarget, sizeof PasswordTarget, "%s", DocumentPath);
    char file[MAX_PATH] = {};
    char filter[] = "EDT Files|*.EDT|";
    FilterFromPipes(filter);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = EditCanvasWindow;
    ofn.hInstance = ProgramInstance;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = GetDocumentEditFolder();
    ofn.lpstrTitle = MessageEntry(244);
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY |
                OFN_PATHMUSTEXIST;
    ofn.lpstrDefExt = "EDT";
    ofn.lpfnHook = SetupPasswordHook;
    ofn.lpTemplateName = kSetupPasswordTemplate;
    g_setupSelectWanted = 0;
    const BOOL chosen = GetOpenFileNameA(&ofn);
    // After the embedded button the open dialog ends with Cancel, so chosen is 0 and the select
    // dialog does not come up a second time.
    if (chosen && g_setupSelectWanted)
        RunSelectPasswordDialog(EditCanvasWindow);
    g_setupSelectWanted = 0;
    if (EditCanvasWindow)
        SetTimer(EditCanvasWindow, kCanvasRefocusTimer, 10, nullptr);
}
