// Replays the kept inputs of every fuzz entry through it, without libFuzzer: first the
// inputs that once crashed it (fuzz/crashes/<name>/), then its seeds (fuzz/corpus/<name>/).
// The build compiles each entry with its function renamed after it and lists them all in
// fuzz_entries.inc; each entry is one test suite named after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

struct FuzzEntry {
    const char *name;
    int (*run)(const uint8_t *data, size_t size);
};

// The entries' functions and the table kFuzzEntries.
#include "fuzz_entries.inc"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> KeptInputs(const char *kind, const char *entry) {
    std::vector<fs::path> files;
    const fs::path dir = fs::path(TAVIREX_FUZZ_INPUTS) / kind / entry;
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return files;
    for (const auto &e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.')
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

class KeptInputsReplay : public ::testing::Test {
public:
    explicit KeptInputsReplay(const FuzzEntry &entry) : entry_(entry) {}
    void TestBody() override;

private:
    const FuzzEntry &entry_;
};

void KeptInputsReplay::TestBody() {
    size_t seeds = 0;
    for (const char *kind : {"crashes", "corpus"}) {
        for (const fs::path &file : KeptInputs(kind, entry_.name)) {
            std::ifstream in(file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // A copy of exactly the input's size, as libFuzzer hands it over, so a read
            // past its end is caught.
            std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
            std::copy(bytes.begin(), bytes.end(), copy.get());
            // Named before the run: a sanitizer stops the program without a test result.
            std::fprintf(stderr, "replaying %s\n", file.c_str());
            SCOPED_TRACE(file.string());
            EXPECT_EQ(entry_.run(copy.get(), bytes.size()), 0);
            if (std::string(kind) == "corpus")
                seeds++;
        }
    }
    EXPECT_GT(seeds, 0u) << "the entry " << entry_.name << " has no seeds in fuzz/corpus/";
}

} // namespace

int main(int argc, char **argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const FuzzEntry &entry : kFuzzEntries)
        ::testing::RegisterTest(entry.name, "KeptCrashInputsAndSeedsRunWithoutFault", nullptr, nullptr, __FILE__,
                                __LINE__, [&entry]() -> ::testing::Test * { return new KeptInputsReplay(entry); });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
