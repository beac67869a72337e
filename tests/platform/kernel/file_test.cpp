/*
 * Runs the Windows-style file calls against real files in temporary folders: path mapping, text
 * and binary streams, descriptors, handles, wildcard searches and whole-file operations. A typical
 * test writes known bytes with a raw helper, reaches the file through the layer under a different
 * spelling, then compares the result or the raw bytes on disk. This shows case-insensitive lookup
 * and newline translation together with the operation itself. The last error is shared state that
 * a later call may overwrite, so it is read right after the call it belongs to. The drive
 * variable, the config variable and the current directory are process-wide, so tests that change
 * them hold a scoped guard.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/file.h"
#include "platform/kernel/path_map.h"
#include "tests/platform/kernel/file_reads.h"
#include "tests/platform/sys_test_util.h"

using systest::ReadRaw;
using systest::ScopedCwd;
using systest::ScopedEnv;
using systest::TempDir;
using systest::WriteRaw;

namespace {

// A drive C fixture with mixed-case names, as the program's folders have them.
struct DriveFixture {
    // Declared before the environment guard, so it is built first and destroyed last: the variable
    // is released before the folder it names goes away.
    TempDir dir;
    // Takes hold of the variable with no value. The constructor body runs after the members are
    // built and then points the variable at the new folder.
    ScopedEnv drive{"TAVIREX_DRIVE_C", nullptr};
    DriveFixture() {
        setenv("TAVIREX_DRIVE_C", dir.path.c_str(), 1);
        mkdir((dir / "SYS").c_str(), 0777);
        mkdir((dir / "SYS/MenuRes").c_str(), 0777);
        mkdir((dir / "Sub").c_str(), 0777);
        WriteRaw(dir / "SYS/SysMsg.txt", "hello");
        WriteRaw(dir / "SYS/MenuRes/Pic.Bmp", "BM");
        WriteRaw(dir / "SYS/ToolTip.TXT", "tip");
        WriteRaw(dir / "SYS/a.bmp", "");
        WriteRaw(dir / "SYS/README", "");
        // Seven bytes, the size the search test reads back. The .tx extension shows that *.tx does
        // not also match .txt.
        WriteRaw(dir / "SYS/data.tx", "1234567");
        mkdir((dir / "SYS/Graph").c_str(), 0777);
        // Two spellings of one name: the exact one wins, else the first in byte order.
        WriteRaw(dir / "Twin.txt", "mixed");
        // Needs a file system that distinguishes case; elsewhere this write would replace Twin.txt
        // and the twin checks would fail.
        WriteRaw(dir / "TWIN.TXT", "upper");
    }
};

// Collects the names a pattern matches, in the order they are delivered. A failed first call gives
// an empty list, so a missing folder and a pattern without matches look alike here; the search
// test tells them apart by error code.
std::vector<std::string> FindAll(const std::string &pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    // FindFirstFileA has already filled fd with the first match, so the name is stored before the
    // next one is asked for.
    do
        names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    // Read before FindClose, which could change the last error. It proves the loop stopped at the
    // end of the list and not on a failure.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return names;
}

} // namespace

TEST(FilePaths, MapperResolvesDrivesSeparatorsCaseAndDots) {
    DriveFixture fx;
    const std::string r = fx.dir.path;
    // Existing components take their spelling from the disk, missing ones keep the one given. Dots
    // cannot climb above the root, so C:\..\..\sys is still /SYS. For network paths, server and
    // share form the root once both are known: \\server\share\..\..\x keeps both names. Before
    // that, dots can still drop a name, so \\srv\..\..\x\y becomes /UNC/x/y, and \\..\..\x is left
    // with one name and maps to nothing.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"C:\\sys\\SYSMSG.TXT", r + "/SYS/SysMsg.txt"},
        {"c:/Sys/sysmsg.txt", r + "/SYS/SysMsg.txt"},
        {"C:\\SYS/menures\\PIC.BMP", r + "/SYS/MenuRes/Pic.Bmp"},
        {"C:\\SYS\\NEW.TXT", r + "/SYS/NEW.TXT"},
        {"C:\\NoDir\\Sub\\X.txt", r + "/NoDir/Sub/X.txt"},
        {"C:\\sub\\..\\sys\\.\\sysmsg.txt", r + "/SYS/SysMsg.txt"},
        {"C:\\..\\..\\sys", r + "/SYS"},
        {"C:\\sys\\", r + "/SYS"},
        {"C:", r},
        {"C:\\", r},
        {"C:sys", r + "/SYS"},
        {r + "\\sys\\SysMsg.TXT", r + "/SYS/SysMsg.txt"},
        {"C:\\twin.txt", r + "/TWIN.TXT"},
        {"C:\\Twin.txt", r + "/Twin.txt"},
        {"\\\\server\\share\\dir\\x", r + "/UNC/server/share/dir/x"},
        {"\\\\server\\share\\..\\..\\x", r + "/UNC/server/share/x"},
        {"\\\\..\\..\\x", ""},
        {"\\\\..\\..\\..\\srv\\shr\\x", r + "/UNC/srv/shr/x"},
        {"\\\\..\\.\\srv\\.\\shr\\..\\..\\x", r + "/UNC/srv/shr/x"},
        {"\\\\srv\\..\\..\\x\\y", r + "/UNC/x/y"},
        {"\\\\.\\COM1", ""},
        {"\\\\?\\C:\\x", ""},
        {"", ""},
    };
    for (auto &c : cases)
        EXPECT_EQ(plat::MapPath(c.in.c_str()), c.out) << c.in;
    EXPECT_EQ(plat::MapPath(nullptr), "");
}

TEST(FilePaths, RelativePathsFollowTheCurrentDirectory) {
    DriveFixture fx;
    // Declared after the fixture and so destroyed before it, which ends the directory guard while
    // the temporary folder still exists.
    ScopedCwd keep;
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\sys"));
    char buf[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(sizeof(buf), buf), 0u);
    // The directory comes back as a native path in the disk's spelling, not as the C:\sys that was
    // passed in.
    EXPECT_EQ(std::string(buf), fx.dir / "SYS");
    EXPECT_EQ(plat::MapPath("menures\\pic.bmp"), fx.dir / "SYS/MenuRes/Pic.Bmp");
    EXPECT_EQ(plat::MapPath(".\\SYSMSG.TXT"), fx.dir / "SYS/SysMsg.txt");
    EXPECT_EQ(plat::MapPath("..\\sub"), fx.dir / "Sub");
    EXPECT_EQ(plat::MapPath("."), fx.dir / "SYS");
    EXPECT_FALSE(SetCurrentDirectoryA("C:\\missing"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(FileStreams, TextModeReadsCrLfAsOneLineEnd) {
    TempDir t;
    // The file has 7 + 9 + 2 + 4 = 22 bytes, the count the binary read expects. The CR before X
    // has no LF behind it, so text mode must pass it through.
    WriteRaw(t / "in.txt", "line1\r\nline2\rX\r\n\r\nlast");
    FILE *f = FileOpen((t / "IN.TXT").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[64];
    const char *expect[] = {"line1\n", "line2\rX\n", "\n", "last"};
    for (const char *e : expect) {
        ASSERT_NE(std::fgets(line, sizeof(line), f), nullptr);
        EXPECT_STREQ(line, e);
    }
    // The last line has no line end, so the end of the file is met by this extra read.
    EXPECT_EQ(std::fgets(line, sizeof(line), f), nullptr);
    EXPECT_TRUE(std::feof(f));
    std::fclose(f);

    // Binary mode passes the bytes unchanged.
    f = FileOpen((t / "in.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char raw[64] = {};
    EXPECT_EQ(std::fread(raw, 1, sizeof(raw), f), 22u);
    EXPECT_EQ(std::string(raw, 22), "line1\r\nline2\rX\r\n\r\nlast");
    std::fclose(f);
}

TEST(FileStreams, TextModeJoinsCrLfAcrossReadAheadBoundaries) {
    TempDir t;
    // CR LF pairs straddling the 4096-byte read-ahead, and a lone CR at the very end.
    std::string disk, want;
    // A line takes 4097 bytes on disk. The first CR is at offset 4095, the last byte of a
    // 4096-byte block, and its LF at 4096 starts the next block. A reader that looks for pairs
    // inside one block would leave that CR in. Different letters per line expose swapped or
    // repeated blocks.
    for (int i = 0; i < 3; i++) {
        disk += std::string(4095, 'a' + i) + "\r\n";
        want += std::string(4095, 'a' + i) + "\n";
    }
    // The reader must look past this CR for an LF, find the end of the file, and still deliver the
    // CR.
    disk += "tail\r";
    want += "tail\r";
    WriteRaw(t / "big.txt", disk);
    FILE *f = FileOpen((t / "big.txt").c_str(), "rt");
    ASSERT_NE(f, nullptr);
    std::string got;
    // 4096 is no multiple of 1000, so the caller's reads end at other places than the read-ahead
    // does.
    char buf[1000];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
        got.append(buf, n);
    std::fclose(f);
    EXPECT_EQ(got, want);
}

TEST(FileStreams, FscanfReadsTokensOfCrLfFiles) {
    TempDir t;
    WriteRaw(t / "edl.txt", "clip1 12 34\r\nclip2 56 78\r\n");
    FILE *f = FileOpen((t / "edl.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char name[32];
    int a = 0, b = 0;
    // The width 31 leaves room for the terminator in the 32-byte name.
    ASSERT_EQ(std::fscanf(f, "%31s %d %d", name, &a, &b), 3);
    EXPECT_STREQ(name, "clip1");
    EXPECT_EQ(a + b, 46);
    ASSERT_EQ(std::fscanf(f, "%31s %d %d", name, &a, &b), 3);
    EXPECT_STREQ(name, "clip2");
    EXPECT_EQ(b, 78);
    // After the second record just a line end is left. The scan skips it as white space and
    // reports the end of the file.
    EXPECT_EQ(std::fscanf(f, "%31s", name), EOF);
    std::fclose(f);
}

TEST(FileStreams, TextModeWritesLfAsCrLfAndBinaryDoesNot) {
    TempDir t;
    FILE *f = FileOpen((t / "out.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "a\nb\n");
    std::fputc('\n', f);
    std::fclose(f);
    // Three LFs went in, two through fprintf and one through fputc. Both routes must translate,
    // giving 3 + 3 + 2 = 8 bytes.
    EXPECT_EQ(ReadRaw(t / "out.txt"), "a\r\nb\r\n\r\n");

    // The other spelling must find the existing out.txt and append to it; a second file would
    // leave the contents checked below unchanged.
    f = FileOpen((t / "OUT.txt").c_str(), "a");
    ASSERT_NE(f, nullptr);
    std::fputs("1: error\n", f);
    std::fclose(f);
    EXPECT_EQ(ReadRaw(t / "out.txt"), "a\r\nb\r\n\r\n1: error\r\n");

    f = FileOpen((t / "bin.dat").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The five bytes hold a lone LF and a CR LF pair. Translation would add a CR to the first and
    // double the CR of the second.
    std::fwrite("a\nb\r\n", 1, 5, f);
    std::fclose(f);
    EXPECT_EQ(ReadRaw(t / "bin.dat"), "a\nb\r\n");
}

TEST(FileStreams, TextModeTellAndSeekUseDiskOffsets) {
    TempDir t;
    WriteRaw(t / "s.txt", "one\r\ntwo\r\nthree\r\n");
    FILE *f = FileOpen((t / "s.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[32];
    ASSERT_NE(std::fgets(line, sizeof(line), f), nullptr);
    // The position counts disk bytes: "one" plus CR LF is 5, although fgets delivered four
    // characters. Bytes read ahead but not yet delivered must not be counted either.
    long pos = std::ftell(f);
    EXPECT_EQ(pos, 5);
    ASSERT_NE(std::fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "two\n");
    EXPECT_EQ(std::ftell(f), 10);
    // A position from ftell must work as a seek target, and the seek has to discard what was read
    // ahead, so "two" is read a second time.
    ASSERT_EQ(std::fseek(f, pos, SEEK_SET), 0);
    ASSERT_NE(std::fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "two\n");
    ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
    // The three lines take 5 + 5 + 7 bytes on disk.
    EXPECT_EQ(std::ftell(f), 17);
    EXPECT_EQ(std::fgetc(f), EOF);
    std::rewind(f);
    ASSERT_NE(std::fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "one\n");
    std::fclose(f);

    // Update mode: overwrite in place after a seek, then read on.
    f = FileOpen((t / "s.txt").c_str(), "r+");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(std::fgets(line, sizeof(line), f), nullptr);
    // C requires a seek between reading and writing on an update stream. Seeking to the reported
    // position, 5, puts the three new bytes exactly over "two".
    ASSERT_EQ(std::fseek(f, std::ftell(f), SEEK_SET), 0);
    std::fputs("TWO", f);
    // Seeking by zero moves nothing but allows the switch back to reading. What remains of the
    // line is its CR LF, read as a single LF.
    ASSERT_EQ(std::fseek(f, 0, SEEK_CUR), 0);
    ASSERT_NE(std::fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "\n");
    std::fclose(f);
    EXPECT_EQ(ReadRaw(t / "s.txt"), "one\r\nTWO\r\nthree\r\n");
}

TEST(FileStreams, OpenRefusesDirectoriesMissingFilesAndBadModes) {
    TempDir t;
    mkdir((t / "Folder").c_str(), 0777);
    // On Linux a plain fopen for reading succeeds on a folder and fails at the first read, so the
    // layer has to refuse folders itself.
    EXPECT_EQ(FileOpen((t / "folder").c_str(), "r"), nullptr);
    EXPECT_EQ(FileOpen((t / "folder").c_str(), "rb"), nullptr);
    EXPECT_EQ(FileOpen((t / "missing.txt").c_str(), "r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(FileOpen((t / "x.txt").c_str(), "q"), nullptr);
    EXPECT_EQ(FileOpen((t / "x.txt").c_str(), nullptr), nullptr);
    EXPECT_EQ(FileOpen(nullptr, "r"), nullptr);
    // Opening for writing creates the file but not the folders above it.
    EXPECT_EQ(FileOpen((t / "nodir/x.txt").c_str(), "w"), nullptr);
}

TEST(FileStreams, ReadableMeansAFileThatOpensForReading) {
    DriveFixture fx;
    const struct {
        const char *path;
        bool readable;
    } cases[] = {
        {"C:\\sys\\SYSMSG.TXT", true}, // any spelling of an existing file
        {"C:\\SYS\\a.bmp", true},      // empty files too
        {"C:\\SYS\\Graph", false},     // a folder is no file
        {"C:\\SYS\\none.txt", false},
        {"C:\\NoDir\\x.txt", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileReadable(c.path), c.readable) << c.path;
    EXPECT_FALSE(FileReadable(nullptr));
    // A file nobody may read is there but not readable (root reads everything).
    if (geteuid() != 0) {
        // The temporary folder can still be cleaned up, since deleting a file needs rights on its
        // folder, not on the file.
        chmod((fx.dir / "SYS/README").c_str(), 0);
        EXPECT_FALSE(FileReadable((fx.dir / "SYS/README").c_str()));
    }
}

// The counter the "read once" tests rely on: a check that a file is there is no reading, and
// every opening that reads is one.
TEST(FileStreams, ReadCounterCountsEachReadingButNotAReadableCheck) {
    TempDir t;
    WriteRaw(t / "f.bin", std::string(10000, 'x'));
    // The watch starts after the file is written, so those events are not counted, and before the
    // opens that are to be counted.
    systest::FileReadCounter counter(t / "f.bin");
    if (!counter.Available())
        GTEST_SKIP() << "no file events here";
    // This causes no read event, so the call below finds no reading to count.
    EXPECT_TRUE(FileReadable((t / "F.BIN").c_str()));
    EXPECT_EQ(counter.Take(), 0);
    for (int i = 0; i < 2; ++i) {
        FILE *f = FileOpen((t / "f.bin").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buffer[1000];
        // Reading 10000 bytes takes several freads, yet they form one run. The fclose below ends
        // the run, so the two passes count as two.
        while (std::fread(buffer, 1, sizeof buffer, f) > 0) {
        }
        std::fclose(f);
    }
    EXPECT_EQ(counter.Take(), 2);
    // The call above emptied the event queue, so the same readings are not reported twice.
    EXPECT_EQ(counter.Take(), 0);
}

TEST(FileDescriptors, OpenReadWriteSeekAccessMkdirUnlink) {
    TempDir t;
    std::string doc = t / "Doc.EDT";
    // The file is created as doc.edt, while doc spells it Doc.EDT. The later calls through doc
    // therefore depend on the lookup ignoring case.
    int fd = _open((t / "doc.edt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, _S_IWRITE);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(_write(fd, "abc\ndef", 7), 7);
    EXPECT_EQ(_close(fd), 0);
    // Created with the given spelling, and writable again (the pmode gives no read-only bit).
    EXPECT_EQ(ReadRaw(t / "doc.edt"), "abc\ndef");
    // Mode 6 asks for reading and writing together.
    EXPECT_EQ(_access(doc.c_str(), 6), 0);

    fd = _open(doc.c_str(), O_RDONLY | O_BINARY);
    ASSERT_GE(fd, 0);
    // Offset 4 is just past "abc" and its LF, so three bytes are left and the read of 8 returns 3.
    EXPECT_EQ(_lseek(fd, 4, SEEK_SET), 4);
    char buf[8] = {};
    EXPECT_EQ(_read(fd, buf, sizeof(buf)), 3);
    EXPECT_STREQ(buf, "def");
    EXPECT_EQ(_read(fd, nullptr, 4), -1);
    EXPECT_EQ(_close(fd), 0);

    EXPECT_EQ(_access(doc.c_str(), 0), 0);
    EXPECT_EQ(_access((t / "none").c_str(), 0), -1);
    EXPECT_EQ(_access(doc.c_str(), 1), -1); // no such mode
    EXPECT_EQ(_open((t / "none").c_str(), O_RDONLY), -1);
    EXPECT_EQ(_open(t.path.c_str(), O_RDONLY), -1); // a folder

    EXPECT_EQ(_mkdir((t / "New").c_str()), 0);
    // A case-sensitive disk would allow a second folder here, so the layer must find New itself
    // and report that it exists.
    EXPECT_EQ(_mkdir((t / "NEW").c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(_unlink((t / "DOC.edt").c_str()), 0);
    EXPECT_FALSE(systest::Exists(t / "doc.edt"));
    // This finds the folder New, and unlinking a folder is refused.
    EXPECT_EQ(_unlink((t / "new").c_str()), -1);
}

TEST(FileHandles, CreateFileDispositions) {
    TempDir t;
    WriteRaw(t / "Have.dat", "0123456789");
    // The rows share one folder and run in order: have.dat keeps existing for the rows that need
    // it, and the row that empties it comes last. OPEN_ALWAYS and CREATE_ALWAYS succeed on an
    // existing file but still report ERROR_ALREADY_EXISTS, so the error value alone does not mean
    // failure.
    struct Case {
        const char *name;
        DWORD disposition;
        bool ok;
        DWORD error;
    } cases[] = {
        {"have.dat", CREATE_NEW, false, ERROR_FILE_EXISTS},
        {"have.dat", OPEN_EXISTING, true, ERROR_SUCCESS},
        {"have.dat", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {"new1.dat", OPEN_ALWAYS, true, ERROR_SUCCESS},
        {"new2.dat", CREATE_NEW, true, ERROR_SUCCESS},
        {"new3.dat", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {"nodir\\x.dat", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND},
        {"have.dat", 99, false, ERROR_INVALID_PARAMETER},
        {"have.dat", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS},
    };
    for (auto &c : cases) {
        // A value no row expects, so a row with ERROR_SUCCESS proves that the call resets the last
        // error on success.
        SetLastError(12345);
        HANDLE h = CreateFileA((t.path + "\\" + c.name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               c.disposition, FILE_ATTRIBUTE_NORMAL, 0);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.ok) << c.name << " " << c.disposition;
        EXPECT_EQ(GetLastError(), c.error) << c.name << " " << c.disposition;
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_GT(h, 1024u);
            EXPECT_TRUE(CloseHandle(h));
            // A closed handle must be refused, not closed a second time.
            EXPECT_FALSE(CloseHandle(h));
            EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        }
    }
    // CREATE_ALWAYS emptied the file.
    EXPECT_EQ(ReadRaw(t / "Have.dat"), "");
    EXPECT_EQ(CreateFileA((t / "").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0), INVALID_HANDLE_VALUE);
}

TEST(FileHandles, ReadWriteSeekAndSize) {
    TempDir t;
    HANDLE h =
        CreateFileA((t / "cap.avi").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "RIFF....data", 12, &n, nullptr));
    EXPECT_EQ(n, 12u);
    // Starts nonzero to prove that the call writes the high half even when it is 0.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 12u);
    EXPECT_EQ(high, 0u);
    // The four dots at offsets 4 to 7 are a placeholder that is overwritten once the data behind
    // it exists.
    EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
    ASSERT_TRUE(WriteFile(h, "SIZE", 4, &n, nullptr));
    // Four back from the end of 12 bytes is 8, where "data" starts.
    EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 8u);
    char buf[16] = {};
    ASSERT_TRUE(ReadFile(h, buf, sizeof(buf), &n, nullptr));
    EXPECT_EQ(n, 4u);
    EXPECT_STREQ(buf, "data");
    ASSERT_TRUE(ReadFile(h, buf, sizeof(buf), &n, nullptr)); // at the end: TRUE, nothing read
    EXPECT_EQ(n, 0u);
    // The pointer stands at 12, so moving back 100 would go below zero. The query two calls
    // further on still gives 12, so the failed move left it in place.
    EXPECT_EQ(SetFilePointer(h, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    LONG hi = 0;
    // Moving by zero from the current position reads the pointer. With a high half given, the
    // distance is a 64-bit value, so hi must be 0 as well.
    EXPECT_EQ(SetFilePointer(h, 0, &hi, FILE_CURRENT), 12u);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(ReadRaw(t / "cap.avi"), "RIFFSIZEdata");

    // Stale, zero and wrong-kind handles are refused.
    EXPECT_FALSE(ReadFile(h, buf, 4, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(WriteFile(0, buf, 4, &n, nullptr));
    EXPECT_EQ(GetFileSize(0, nullptr), INVALID_FILE_SIZE);
    EXPECT_FALSE(CloseHandle(0));

    // A read-only handle cannot write.
    h = CreateFileA((t / "cap.avi").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The refusal comes from the access asked for when opening; the file itself was writable a
    // moment ago.
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(h);
}

TEST(FileSearch, WildcardsMatchWithoutCaseInSortedOrder) {
    DriveFixture fx;
    // *.* also matches names without a dot, such as README, and *.tx does not match .txt. A
    // question mark needs a character, so *.tx? leaves out data.tx. Sorting ignores case, which
    // puts data.tx before Graph, and the twins, equal without case, follow byte order. The drive
    // root lists no dot entries, unlike a folder below it.
    struct Case {
        std::string pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"C:\\sys\\*.*",
         {".", "..", "a.bmp", "data.tx", "Graph", "MenuRes", "README", "SysMsg.txt", "ToolTip.TXT"}},
        {"C:\\sys\\*",
         {".", "..", "a.bmp", "data.tx", "Graph", "MenuRes", "README", "SysMsg.txt", "ToolTip.TXT"}},
        {"c:/SYS/*.txt", {"SysMsg.txt", "ToolTip.TXT"}},
        {"C:\\SYS\\?.BMP", {"a.bmp"}},
        {"C:\\SYS\\s*", {"SysMsg.txt"}},
        {"C:\\SYS\\*.tx", {"data.tx"}},
        {"C:\\SYS\\*.tx?", {"SysMsg.txt", "ToolTip.TXT"}},
        {"C:\\SYS\\*G*", {"Graph", "SysMsg.txt"}},
        {"C:\\SYS\\sysmsg.txt", {"SysMsg.txt"}},
        {"C:\\SYS\\none*", {}},
        {"C:\\*.*", {"Sub", "SYS", "TWIN.TXT", "Twin.txt"}},
        {"C:\\missing\\*.*", {}},
    };
    for (auto &c : cases)
        EXPECT_EQ(FindAll(c.pattern), c.names) << c.pattern;

    WIN32_FIND_DATAA fd;
    // An existing folder without a match gives ERROR_FILE_NOT_FOUND, a missing folder
    // ERROR_PATH_NOT_FOUND. Callers can tell the two apart by the error alone.
    EXPECT_EQ(FindFirstFileA("C:\\SYS\\none*", &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA("C:\\missing\\*.*", &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA(nullptr, &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFileA("C:\\SYS\\*", nullptr), INVALID_HANDLE_VALUE);

    HANDLE h = FindFirstFileA("C:\\SYS\\DATA.TX", &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(fd.nFileSizeLow, 7u);
    EXPECT_EQ(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // File times count 100-nanosecond steps from 1601, so a present-day time has a nonzero high
    // half; zero would mean the field was not filled.
    EXPECT_NE(fd.ftLastWriteTime.dwHighDateTime, 0u);
    EXPECT_TRUE(FindClose(h));
    EXPECT_FALSE(FindNextFileA(h, &fd));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindClose(h));

    // A folder's name without a wildcard finds the folder itself, not what is in it.
    h = FindFirstFileA("C:\\sys\\graph", &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_NE(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_TRUE(CloseHandle(h)); // CloseHandle takes find handles too
}

TEST(FileOps, CreateAndRemoveDirectory) {
    TempDir t;
    EXPECT_TRUE(CreateDirectoryA((t / "TempClip").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA((t / "TEMPCLIP").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // One level is created per call, so a missing parent is an error and is not made on the way.
    EXPECT_FALSE(CreateDirectoryA((t / "a/b").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA((t / "tempclip").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    // This file keeps the folder from being removed until it is deleted further down.
    WriteRaw(t / "TempClip/x", "");
    EXPECT_FALSE(RemoveDirectoryA((t / "tempclip").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(DeleteFileA((t / "tempclip").c_str())); // not a file
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(DeleteFileA((t / "TEMPCLIP/X").c_str()));
    // The folder still exists and the file is gone, hence ERROR_FILE_NOT_FOUND; a missing folder
    // in the path gives ERROR_PATH_NOT_FOUND, as the last check shows.
    EXPECT_FALSE(DeleteFileA((t / "TEMPCLIP/X").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(RemoveDirectoryA((t / "tempclip").c_str()));
    EXPECT_EQ(GetFileAttributesA((t / "tempclip").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA((t / "nodir/x").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(FileOps, AttributesReadOnlyBit) {
    TempDir t;
    WriteRaw(t / "f.txt", "x");
    DWORD a = GetFileAttributesA((t / "F.TXT").c_str());
    EXPECT_EQ(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY), 0u);
    EXPECT_NE(a, INVALID_FILE_ATTRIBUTES);
    // The bit is set under one spelling and read under another, so both must reach the same file.
    EXPECT_TRUE(SetFileAttributesA((t / "F.TXT").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(GetFileAttributesA((t / "f.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    // NORMAL carries no read-only bit, so setting it clears the one set before.
    EXPECT_TRUE(SetFileAttributesA((t / "F.TXT").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA((t / "f.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_FALSE(SetFileAttributesA((t / "none").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA(nullptr), INVALID_FILE_ATTRIBUTES);
}

TEST(FileOps, CopyFileHonoursFailIfExists) {
    TempDir t;
    WriteRaw(t / "Src.bin", "source");
    WriteRaw(t / "dst.bin", "old");
    // TRUE forbids replacing. The target is found under another case, and its old contents must
    // survive the refusal.
    EXPECT_FALSE(CopyFileA((t / "src.bin").c_str(), (t / "DST.BIN").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(ReadRaw(t / "dst.bin"), "old");
    EXPECT_TRUE(CopyFileA((t / "src.bin").c_str(), (t / "DST.BIN").c_str(), FALSE));
    EXPECT_EQ(ReadRaw(t / "dst.bin"), "source");
    // Nothing has the target's name yet, so TRUE does not stop this copy.
    EXPECT_TRUE(CopyFileA((t / "src.bin").c_str(), (t / "New.bin").c_str(), TRUE));
    EXPECT_EQ(ReadRaw(t / "New.bin"), "source");
    // Copying a file onto itself (under another case) must not empty it.
    EXPECT_FALSE(CopyFileA((t / "src.bin").c_str(), (t / "SRC.BIN").c_str(), FALSE));
    EXPECT_EQ(ReadRaw(t / "Src.bin"), "source");
    EXPECT_FALSE(CopyFileA((t / "none").c_str(), (t / "x").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(CopyFileA((t / "src.bin").c_str(), (t / "nodir/x").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(FileOps, MoveFileNeverReplaces) {
    TempDir t;
    WriteRaw(t / "Doc.EDT", "doc");
    WriteRaw(t / "Doc.BAK", "bak");
    EXPECT_FALSE(MoveFileA((t / "doc.edt").c_str(), (t / "doc.bak").c_str()));
    // A move onto an existing name reports ERROR_ALREADY_EXISTS, while the copy reports
    // ERROR_FILE_EXISTS.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileExA((t / "doc.edt").c_str(), (t / "doc.bak").c_str(), MOVEFILE_REPLACE_EXISTING));
    // The replaced file keeps its spelling on disk, Doc.BAK, although the call said doc.bak.
    EXPECT_EQ(ReadRaw(t / "Doc.BAK"), "doc");
    EXPECT_FALSE(systest::Exists(t / "Doc.EDT"));
    // Renaming to another case of the same name takes the new spelling.
    EXPECT_TRUE(MoveFileA((t / "doc.bak").c_str(), (t / "DOC.bak").c_str()));
    EXPECT_TRUE(systest::Exists(t / "DOC.bak"));
    EXPECT_FALSE(systest::Exists(t / "Doc.BAK"));
    EXPECT_FALSE(MoveFileA((t / "none").c_str(), (t / "x").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(FileOps, TempFileNamesAreUniqueReservedFiles) {
    TempDir t;
    char a[MAX_PATH], b[MAX_PATH];
    // Number 0 asks the call to pick a free number and create the file, which reserves the name.
    // The number is returned, and 0 means failure.
    UINT na = GetTempFileNameA(t.path.c_str(), "Image", 0, a);
    UINT nb = GetTempFileNameA(t.path.c_str(), "Img", 0, b);
    ASSERT_NE(na, 0u);
    ASSERT_NE(nb, 0u);
    EXPECT_STRNE(a, b);
    // The first three characters of the prefix are used.
    EXPECT_EQ(std::string(a).compare(0, t.path.size() + 4, t.path + "/Ima"), 0) << a;
    EXPECT_EQ(std::string(b).compare(0, t.path.size() + 4, t.path + "/Img"), 0) << b;
    for (const char *p : {a, b}) {
        std::string s(p);
        EXPECT_EQ(s.substr(s.size() - 4), ".TMP");
        EXPECT_EQ(ReadRaw(s), ""); // exists, empty
    }
    char hex[16];
    // The name is the prefix plus the returned number in upper-case hex without leading zeros, so
    // it can be rebuilt from the result.
    std::snprintf(hex, sizeof(hex), "Ima%X.TMP", na);
    EXPECT_EQ(std::string(a), t / hex);

    // A given number only builds the name.
    char c[MAX_PATH];
    EXPECT_EQ(GetTempFileNameA(t.path.c_str(), "Vid", 0x1A2B, c), 0x1A2Bu);
    EXPECT_EQ(std::string(c), t / "Vid1A2B.TMP");
    EXPECT_FALSE(systest::Exists(c));

    // With number 0 a file has to be created, which fails in a missing folder.
    EXPECT_EQ(GetTempFileNameA((t / "nodir").c_str(), "Pgo", 0, c), 0u);
    EXPECT_EQ(GetTempFileNameA(t.path.c_str(), "Pgo", 0, nullptr), 0u);
}

TEST(FileOps, DiskFreeSpace) {
    TempDir t;
    DWORD spc = 0, bps = 0, freeC = 0, totalC = 0;
    ASSERT_TRUE(GetDiskFreeSpaceA(t.path.c_str(), &spc, &bps, &freeC, &totalC));
    // Widened before multiplying, because a 32-bit product would overflow from 4 GiB of free space
    // on.
    uint64_t freeBytes = uint64_t(spc) * bps * freeC;
    EXPECT_GT(freeBytes, 0u);
    EXPECT_GE(totalC, freeC);
    EXPECT_EQ(bps, 512u);
    EXPECT_FALSE(GetDiskFreeSpaceA((t / "missing").c_str(), &spc, &bps, &freeC, &totalC));
    // A null path is accepted, and the outputs are optional.
    EXPECT_TRUE(GetDiskFreeSpaceA(nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST(FileOps, BuffersTooSmallGetTheNeededSizeAndNoWrite) {
    TempDir t;
    // Declared after the folder, so this guard ends first, while the folder still exists.
    ScopedCwd keep;
    ASSERT_TRUE(SetCurrentDirectoryA(t.path.c_str()));
    char buf[8];
    std::memset(buf, '#', sizeof(buf));
    // A buffer that is too small gives the size to allocate, terminator included; on success the
    // result leaves the terminator out. The fill character shows that nothing was written.
    EXPECT_EQ(GetCurrentDirectoryA(4, buf), t.path.size() + 1);
    EXPECT_EQ(buf[0], '#');
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), t.path.size() + 1);

    char full[MAX_PATH];
    LPSTR part = nullptr;
    // The path is built from the current directory and the name alone; neither sub nor the file
    // exists.
    EXPECT_EQ(GetFullPathNameA("sub\\File.txt", sizeof(full), full, &part), (t / "sub/File.txt").size());
    EXPECT_EQ(std::string(full), t / "sub/File.txt");
    ASSERT_NE(part, nullptr);
    // part points into full, at the last component, so it is valid no longer than that buffer.
    EXPECT_STREQ(part, "File.txt");
    // This call has to clear part, which still points into full from the call before.
    EXPECT_EQ(GetFullPathNameA("sub\\File.txt", 4, buf, &part), (t / "sub/File.txt").size() + 1);
    EXPECT_EQ(buf[0], '#');
    EXPECT_EQ(part, nullptr);

    char tmp[MAX_PATH];
    DWORD n = GetTempPathA(sizeof(tmp), tmp);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(tmp[n - 1], '/');
    EXPECT_EQ(GetTempPathA(1, buf), n + 1);

    char exe[MAX_PATH];
    n = GetModuleFileNameA(0, exe, sizeof(exe));
    ASSERT_GT(n, 0u);
    EXPECT_EQ(exe[0], '/');
    // Unlike the calls above, this one truncates: with 4 bytes it stores three characters and a
    // terminator and returns the buffer size. The last error is what tells a cut path from a full
    // one.
    EXPECT_EQ(GetModuleFileNameA(0, buf, 4), 4u);
    EXPECT_EQ(std::string(buf), std::string(exe, 3));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(FileOps, WindowsDirectoryIsCreatedInTheConfigFolder) {
    TempDir t;
    // Points the config folder at the temporary one, so the test does not create folders in the
    // user's own configuration.
    ScopedEnv xdg("XDG_CONFIG_HOME", t.path.c_str());
    char buf[MAX_PATH];
    UINT n = GetWindowsDirectoryA(buf, sizeof(buf));
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::string(buf), t / "OrvaneTavirex/Windows");
    // The call creates the folder as well as naming it; nothing in the test made it beforehand.
    EXPECT_TRUE(systest::IsDir(buf));
    // The program appends its own names with backslashes.
    EXPECT_TRUE(CreateDirectoryA((std::string(buf) + "\\MEDIA").c_str(), nullptr));
    EXPECT_TRUE(systest::IsDir(t / "OrvaneTavirex/Windows/MEDIA"));
    // The folder exists by now, and a short buffer still gets the needed size with the terminator.
    EXPECT_EQ(GetWindowsDirectoryA(buf, 3), n + 1);
}
