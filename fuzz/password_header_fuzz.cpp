// The password part of a document's header: the flags word, the stored password field and
// the digest record after it, as the open commands read them from a file.
#include <cstdint>
#include <cstring>

#include "core/document/doc_file_format.h"
#include "core/files/password.h"
#include "fuzz/fuzz_input.h"

#include <sodium.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *path = FuzzInputFile(data, size);
    DocFileHeader header;
    std::memset(&header, 0xAB, sizeof header);
    const int read = ReadFileHeaderOf(path, &header);
    if (read != (size >= sizeof header ? 1 : 0))
        __builtin_trap();
    if (!read) {
        // A short file leaves the caller's record as it was.
        for (size_t i = 0; i < sizeof header; i++)
            if (reinterpret_cast<const uint8_t *>(&header)[i] != 0xAB)
                __builtin_trap();
        return 0;
    }
    IsDocumentHeader(&header);
    const StoredPasswordForm form = StoredPasswordFormOf(&header);
    StoredPasswordDigest digest;
    if (ParseStoredPasswordDigest(&header, &digest)) {
        // The cost a file may ask of the check is bounded.
        if (form != kPasswordDigest || digest.passes > crypto_pwhash_OPSLIMIT_SENSITIVE ||
            static_cast<uint64_t>(digest.memoryKiB) * 1024u > crypto_pwhash_MEMLIMIT_MODERATE)
            __builtin_trap();
        return 0; // checking a digest costs what the file says; the bounds are what matter
    }
    char plain[kPasswordMaxChars + 1];
    if (UnscramblePassword(&header, plain)) {
        if (!ValidatePassword(plain) || std::strlen(plain) > static_cast<size_t>(kPasswordMaxChars))
            __builtin_trap();
        if (form == kPasswordScrambled && !StoredPasswordMatches(&header, plain))
            __builtin_trap(); // the password a scrambled field holds opens it
        DocFileHeader upgraded = header;
        SetPasswordDigestCostForTests(1, 8192);
        if (form == kPasswordScrambled &&
            (!UpgradeStoredPassword(&upgraded) || !StoredPasswordMatches(&upgraded, plain)))
            __builtin_trap();
    }
    return 0;
}
