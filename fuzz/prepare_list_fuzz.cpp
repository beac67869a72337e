// Play-list preparation: the input is a document that a one-line play list names with the
// range 1..1000. It is counted and written as the list preparation reads it (its head, then
// page by page), and whatever it holds the preparation ends with whole play files or none.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/document/page_store.h"
#include "core/files/file_commands.h"
#include "core/files/password.h"
#include "fuzz/fuzz_input.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "playout/playout.h"
#include "playout/prepare.h"

namespace {

void SetPath(char *target, const std::string &path) {
    std::snprintf(target, 256, "%s", path.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzStartLayerOnce();
    static FuzzTempFile list, dump, index;
    const std::string document = FuzzInputFile(data, size);
    FILE *f = std::fopen(list.path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fprintf(f, "%s 1 1000\r\n", document.c_str());
    std::fclose(f);
    SetPath(PlayListPath, list.path);
    SetPath(PlayListDumpPath, dump.path);
    SetPath(PlayListIndexPath, index.path);
    PlayRangeFrom = 1;
    PlayRangeTo = 1000;
    PageModified = DocumentModified = 0;
    // Every box and a password question are answered at once.
    TestResetDialogHooks();
    for (int i = 0; i < 4; i++)
        TestQueueMessageBoxAnswer(IDOK);
    TestQueueDialogAnswer(kConfirmPasswordTemplate, 0);
    const int written = PreparePlayFilesFromList();
    TestResetDialogHooks();
    // A preparation that did not succeed leaves no play files.
    if (!written && (access(dump.path.c_str(), F_OK) == 0 || access(index.path.c_str(), F_OK) == 0))
        __builtin_trap();
    return 0;
}
