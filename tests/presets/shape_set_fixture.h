// A program folder of its own for the shape set tests: SYS\SHAPE for the definition texts, the
// render engine ready at 32 bits and the built program's panel pictures for the backdrop.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/shell/display_mode.h"
#include "core/shell/error_log.h"
#include "core/shell/folders.h"
#include "core/shell/tasks.h"
#include "panels/shape_definition_text.h"
#include "presets/presets.h"
#include "tests/platform/headless_fixture.h"
#include "tools/shape_table.h"

// Gives each test a scratch program folder and puts the process back afterwards. Set-up saves the
// display depth, render state and current folder, fixes the first two, moves into a new temporary
// folder and then has the program folders worked out again; tear-down restores the saved values
// and deletes the folder. The helpers write numbered definition texts where the set builder looks
// for them and read the resulting set file back as raw bytes. Texts must be written before a
// build, and file n fills slot n - 1.
class ShapeSetFolderTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        savedDepth_ = DisplayDepth;
        savedState_ = RenderEngineState;
        DisplayDepth = {32, 4};
        RenderEngineState = 2;
        std::string pattern = "/tmp/shapeset_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        std::filesystem::create_directories(folder_ + "/SYS/SHAPE");
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        savedCwd_ = here;
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        // This follows the chdir on purpose: folders remembered from an earlier test are dropped
        // first, then found afresh with the scratch folder as the current one.
        ForgetProgramFoldersForTests();
        InitProgramFolders();
        // The scratch folder has no panel pictures, so these are taken from the built program.
        SetMenuResourceFolder(TAVIREX_PROGRAM_FOLDER "/SYS/MENURES/");
        // With the path left empty, a build in these tests goes to SYSTEM0.SET in the scratch SYS
        // folder.
        ShapeSetPath[0] = 0;
    }
    void TearDown() override {
        ShapeSetPath[0] = 0;
        SetMenuResourceFolder("");
        DisplayDepth = savedDepth_;
        RenderEngineState = savedState_;
        // The process leaves the folder before it is deleted. A failure is recorded without
        // returning, so the rest of the clean-up still runs.
        if (chdir(savedCwd_.c_str()) != 0)
            ADD_FAILURE() << "cannot go back to " << savedCwd_;
        ForgetProgramFoldersForTests();
        std::filesystem::remove_all(folder_);
        HeadlessTest::TearDown();
    }

    std::string ShapeText(int number) const {
        return folder_ + "/SYS/SHAPE/" + std::to_string(number) + ".TXT";
    }
    std::string SetFile(const char *name = "SYSTEM0.SET") const { return folder_ + "/SYS/" + name; }

    // Row `row` of our table written as n.TXT, with its own type id unless one is given.
    void WriteRow(int number, int row, int typeId = -1) const {
        const std::vector<shape_table::Row> rows = shape_table::Rows();
        // The row index is checked by at(), which throws when it is out of range.
        const shape_table::Row &r = rows.at(size_t(row));
        FILE *f = std::fopen(ShapeText(number).c_str(), "w");
        ASSERT_NE(f, nullptr);
        const bool kindB = r.shape.kind() == shape_table::kKindB;
        // A given type id changes only the id line; the point limit still follows the row's kind.
        // Row 0 under id 25000 is thus a kind-A text with an id that is no shape.
        WriteShapeDefinitionFile(f, &r.shape.definition(),
                                 typeId >= 0 ? typeId : shape_table::TypeIdOf(r, row),
                                 kindB ? kShapePointsB : kShapePointsA);
        std::fclose(f);
    }
    void WriteAllRows() const {
        for (int i = 0; i < 90; i++)
            WriteRow(i + 1, i);
    }

    static std::vector<uint8_t> ReadAll(const std::string &path) {
        // A file that cannot be opened gives an empty vector, so callers check the size before
        // they index.
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static int32_t I32At(const std::vector<uint8_t> &bytes, size_t offset) {
        int32_t v = 0;
        // The copy avoids a misaligned read, as the offset can be any byte. The bytes are taken in
        // the machine's own order and the offset is not checked.
        std::memcpy(&v, bytes.data() + offset, sizeof v);
        return v;
    }
    static int16_t I16At(const std::vector<uint8_t> &bytes, size_t offset) {
        int16_t v = 0;
        std::memcpy(&v, bytes.data() + offset, sizeof v);
        return v;
    }
    // A 4-byte value heads the file, and the slots after it all have the same size whatever they
    // hold. Slot 2 starts at 4 + 2 x 13356 = 26716.
    static size_t SlotAt(int slot) { return 4 + kShapeSetSlotBytes * size_t(slot); }

    std::string folder_;

  private:
    std::string savedCwd_;
    DisplayDepthWords savedDepth_{};
    int32_t savedState_ = 0;
};
