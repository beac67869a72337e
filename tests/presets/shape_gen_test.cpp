// Our 90 shape definitions: every row passes the table's checks, reads back as written, builds,
// draws inside its bounds at two sizes and has handles with real ranges; the thumbnails of the
// set built from them are pinned as one hash.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/document/records.h"
#include "panels/panels.h"
#include "panels/shape_definition_text.h"
#include "platform/gdi/gdi.h"
#include "presets/presets.h"
#include "render/composite_shapes.h"
#include "tests/presets/shape_set_fixture.h"
#include "tests/render/dc_target.h"
#include "tools/shape_table.h"

namespace {

// Takes the table of shape definitions through each step a definition goes through: the table's
// own check, the text writer and reader, the instance builders, the drawing calls and the shape
// set file. Most tests loop over one shared copy of the table and pick the A or B function by the
// row's kind, while the type id comes from the row and its index. The writer is first pinned line
// by line on a handmade record, and its text then serves to compare records in the round trip. The
// drawing tests rest on the folder fixture, which prepares the render engine and a scratch program
// folder.
const std::vector<shape_table::Row> &Table() {
    static const std::vector<shape_table::Row> rows = shape_table::Rows();
    return rows;
}

bool KindB(const shape_table::Row &row) {
    return row.shape.kind() == shape_table::kKindB;
}

// The definition text of a record, from line 3 on, one string per line.
std::vector<std::string> TextFromLine3(const ShapeDefinition &d, int typeId, bool kindB) {
    // The temporary file is unnamed and vanishes on fclose, so no test folder is needed here. The
    // rewind is required because the writer leaves the position at the end.
    FILE *f = std::tmpfile();
    WriteShapeDefinitionFile(f, &d, typeId, kindB ? kShapePointsB : kShapePointsA);
    std::rewind(f);
    std::vector<std::string> lines;
    char line[512];
    while (std::fgets(line, sizeof line, f))
        lines.emplace_back(line);
    std::fclose(f);
    // Drops the header line and the type id line, so that texts written under different ids can be
    // compared. A text of two lines or fewer comes back whole instead of as an invalid iterator
    // range.
    return lines.size() > 2 ? std::vector<std::string>(lines.begin() + 2, lines.end()) : lines;
}

TEST(ShapeTable, HoldsNinetyRowsThatPassTheirChecks) {
    ASSERT_EQ(Table().size(), 90u);
    int kindA = 0, kindB = 0, handles = 0;
    for (size_t i = 0; i < Table().size(); i++) {
        const shape_table::Row &row = Table()[i];
        EXPECT_EQ(shape_table::CheckRow(row), "");
        (KindB(row) ? kindB : kindA)++;
        // Summed over the table only to prove below that some row has a handle; without one the
        // handle range test would loop over nothing and still pass.
        handles += row.shape.definition().totAdjust;
        const int id = shape_table::TypeIdOf(row, int(i));
        // The id's class must agree with the row's kind, since readers of a set have only the id
        // to go by. Row 0 gets id 1, class 1; a kind-B row at index 70 gets 10071, class 2.
        EXPECT_EQ(ClassifyShapeTypeId(id), KindB(row) ? 2 : 1) << row.name;
    }
    EXPECT_GT(kindA, 0);
    EXPECT_GT(kindB, 0);
    EXPECT_GT(handles, 0);
}

TEST(ShapeTable, ChecksCatchBrokenRows) {
    // Each case adds a single defect to the same small shape, and CheckRow must answer with a
    // non-empty message. The spoil functions capture nothing, so they convert to plain function
    // pointers.
    struct Case {
        const char *name;
        void (*spoil)(shape_table::Shape &);
    } cases[] = {
        {"handle naming a missing part", [](shape_table::Shape &s) { s.Handle(-5, -1, 0, 10); }},
        {"handle naming a missing point", [](shape_table::Shape &s) { s.Handle(9, 1, 0, 10); }},
        {"point with a part selector", [](shape_table::Shape &s) { s.Handle(1, -1, 0, 10); }},
        {"empty range", [](shape_table::Shape &s) { s.Handle(-1, -1, 10, 10); }},
        {"link naming nothing",
         [](shape_table::Shape &s) {
             s.Handle(-1, -1, 0, 10, {{-7, -2, 1}});
         }},
        {"program without paint",
         [](shape_table::Shape &s) {
             s.Program({1, 9, 0});
         }},
    };
    for (const Case &c : cases) {
        // The common base has one rectangle, one triangle and a program that ends in a paint
        // value. Against it, part selector -5 and point index 9 both name something that is not
        // there, as the triangle has only three points.
        shape_table::Shape s(shape_table::kKindA, 100, 100, 100, 100);
        s.Rect(shape_table::kOr, 0, 0, 100, 100);
        s.Polygon({{0, 0}, {100, 0}, {50, 100}});
        s.Program({1, 9, shape_table::kFill1});
        c.spoil(s);
        EXPECT_NE(shape_table::CheckRow({c.name, s}), "") << c.name;
    }
}

TEST(ShapeDefinitionText, WriterLinesAndFillRule) {
    // The record is zeroed first, so the lines not checked come from known values, and each field
    // set below has its own number to show up a swapped or shifted line.
    ShapeDefinition d{};
    d.orgW = 100, d.orgH = 50, d.totAdjust = 1;
    d.handles[0] = ShapeAdjustHandle{-1, -3, 5, 95, {{2, 1, -1, 7}}};
    d.body.ID = 12;
    d.body.opr[0] = 1, d.body.opr[1] = -1003;
    d.body.parts[0] = ShapePart{2, 4, 10, 20, 1, 2, 3, 4};
    // Two points are counted in the first polygon, so exactly two point lines follow the counts
    // line.
    d.body.pointCounts[0] = 2;
    d.body.tail.points[0] = {5, 6};
    d.body.tail.points[1] = {-7, 8};
    // Only a stored 1 is written as 0; 2, 0 and 5 are all written as 1. The text therefore does
    // not keep the stored number, which matters when a record is compared with its own text.
    const struct { int stored, written; } rules[] = {{1, 0}, {2, 1}, {0, 1}, {5, 1}};
    for (const auto &rule : rules) {
        d.body.fillMode = int16_t(rule.stored);
        const std::vector<std::string> lines = TextFromLine3(d, 1, false);
        ASSERT_EQ(lines.size(), 110u); // 108 from line 3 and the two points
        EXPECT_EQ(lines[0], "100\t// orgW\n");
        EXPECT_EQ(lines[6], "-1\t// adjIdx0\n");
        EXPECT_EQ(lines[7], "-3\t// adjXY0\n");
        EXPECT_EQ(lines[10], "2,1,-1,7\t// link1-1\n");
        EXPECT_EQ(lines[50], "12\t// ID\n");
        EXPECT_EQ(lines[52], "-1003\t// opr2\n");
        EXPECT_EQ(lines[63], "2\t// type1\n");
        EXPECT_EQ(lines[67], "1,2,3,4\t// rc1\n");
        EXPECT_EQ(lines[106], std::to_string(rule.written) + "\t// fillMode\n");
        EXPECT_EQ(lines[107], "2,0,0,0\n");
        EXPECT_EQ(lines[109], "-7,8\n");
    }
}

TEST(ShapeDefinitionText, WriterNeverReadsPastTheRecordsPoints) {
    ShapeDefinition d{};
    // A count far above the room in the record must be cut to the kind's limit: 28 point lines for
    // kind A and 19 for kind B. The negative count beside it must neither add lines nor take any
    // away.
    d.body.pointCounts[0] = 1000;
    d.body.pointCounts[1] = -5;
    EXPECT_EQ(TextFromLine3(d, 1, false).size(), 108u + 28u);
    EXPECT_EQ(TextFromLine3(d, 10001, true).size(), 108u + 19u);
}

TEST(ShapeDefinitionText, DumpsWriteTheirFilesInTheCurrentFolder) {
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the string
    // holds the real folder name afterwards.
    std::string pattern = "/tmp/shapedump_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // The dump functions take no path and write under fixed names, so the current folder is moved
    // to the scratch folder before they are called.
    ASSERT_EQ(chdir(pattern.c_str()), 0);
    // One record serves both kinds of dump; the A and B files then differ in name and in the type
    // id line, 1 against 10001.
    const ShapeDefinition &d = Table()[0].shape.definition();
    EXPECT_EQ(DumpShapeDefinitionA(&d), 1);
    EXPECT_EQ(DumpShapeDefinitionB(&d), 1);
    EXPECT_EQ(DumpShapeInstanceA(&d.body), 1);
    EXPECT_EQ(DumpShapeInstanceB(&d.body), 1);
    // A definition dump has 110 lines: two at the top and the 108 fixed ones, with no point lines
    // for this row. An instance dump starts at the ID line, which leaves out 50 lines and gives
    // 60.
    const struct {
        const char *file, *line1, *line2;
        size_t lines;
    } cases[] = {
        {"SHAPE1AA.TXT", "Orvane Tavirex Shape Definition File V1.0\n", "1\t\t// Shape Type ID\n", 110},
        {"SHAPE1BB.TXT", "Orvane Tavirex Shape Definition File V1.0\n", "10001\t// Shape Type ID\n", 110},
        {"SHAPE1A.TXT", "Orvane Tavirex Shape File V1.0\n", "1\t\t// Shape Type ID\n", 60},
        {"SHAPE1B.TXT", "Orvane Tavirex Shape File V1.0\n", "10001\t// Shape Type ID\n", 60}};
    for (const auto &c : cases) {
        FILE *f = std::fopen(c.file, "r");
        ASSERT_NE(f, nullptr) << c.file;
        std::vector<std::string> lines;
        char line[512];
        // The program writes its text files with the system's line ends.
        while (std::fgets(line, sizeof line, f)) {
            std::string text = line;
            // Removes only the carriage return and keeps the newline, so "60\r\n" becomes "60\n"
            // and the same expected strings serve for either line end.
            if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
                text.erase(text.size() - 2, 1);
            lines.push_back(text);
        }
        std::fclose(f);
        ASSERT_EQ(lines.size(), c.lines) << c.file;
        EXPECT_EQ(lines[0], c.line1);
        EXPECT_EQ(lines[1], c.line2);
    }
    // A null record is refused with 0, where a written file gives 1.
    EXPECT_EQ(DumpShapeDefinitionA(nullptr), 0);
    // The old folder is restored before the scratch folder is deleted, so that later tests do not
    // run in a folder that is gone.
    ASSERT_EQ(chdir(here), 0);
    std::filesystem::remove_all(pattern);
}

// The build wrote every row into the program folder, as the table has it.
TEST(ShapeTable, ProgramFolderHoldsEveryRowsText) {
    for (size_t i = 0; i < Table().size(); i++) {
        const shape_table::Row &row = Table()[i];
        // Here the whole text is compared, header and type id included, so the expected side is
        // written straight to a file and not through TextFromLine3.
        FILE *expected = std::tmpfile();
        WriteShapeDefinitionFile(expected, &row.shape.definition(), shape_table::TypeIdOf(row, int(i)),
                                 KindB(row) ? kShapePointsB : kShapePointsA);
        std::rewind(expected);
        std::string want, got;
        // The character is held in an int so that EOF stays distinct from every byte value.
        for (int c; (c = std::fgetc(expected)) != EOF;)
            want += char(c);
        std::fclose(expected);
        // File numbers start at 1 and table indexes at 0: row 0 is 1.TXT and row 89 is 90.TXT.
        const std::string path =
            std::string(TAVIREX_PROGRAM_FOLDER "/SYS/SHAPE/") + std::to_string(i + 1) + ".TXT";
        FILE *shipped = std::fopen(path.c_str(), "r");
        ASSERT_NE(shipped, nullptr) << path;
        for (int c; (c = std::fgetc(shipped)) != EOF;)
            got += char(c);
        std::fclose(shipped);
        EXPECT_EQ(got, want) << path;
    }
}

// Written, read back and written again: the same text from line 3 on.
TEST(ShapeTableRoundTrip, EveryRowReadsBackAsWritten) {
    for (size_t i = 0; i < Table().size(); i++) {
        const shape_table::Row &row = Table()[i];
        const int id = shape_table::TypeIdOf(row, int(i));
        // Texts are compared instead of record bytes, because the writer folds several stored fill
        // modes into one number, and padding or unused points need not match.
        const std::vector<std::string> written = TextFromLine3(row.shape.definition(), id, KindB(row));
        FILE *f = std::tmpfile();
        WriteShapeDefinitionFile(f, &row.shape.definition(), id, KindB(row) ? kShapePointsB : kShapePointsA);
        std::rewind(f);
        // Reading the type id comes first and leaves the file just past it. The definition reader
        // carries on from there without a rewind, so the two calls cannot change places.
        EXPECT_EQ(ReadShapeDefinitionTypeId(f), id) << row.name;
        // Zeroed so that a field the reader fails to fill shows as a difference from the written
        // text, not as a chance match.
        ShapeDefinition read{};
        const int ok = KindB(row) ? ReadShapeDefinitionTextB(f, &read) : ReadShapeDefinitionTextA(f, &read);
        std::fclose(f);
        EXPECT_EQ(ok, 1) << row.name;
        EXPECT_EQ(TextFromLine3(read, id, KindB(row)), written) << row.name;
    }
}

// An empty subclass gives these tests a suite name of their own while they keep the fixture's
// folder and render settings.
class ShapeTableDrawing : public ShapeSetFolderTest {};

// Pixels of a target larger than the shape that differ from the background, inside and outside
// the shape's w x h area.
struct Coverage {
    int inside = 0, outside = 0;
};

Coverage Draw(const shape_table::Row &row, int w, int h) {
    const ShapeDefinition &d = row.shape.definition();
    ShapeObjectData data{};
    if (KindB(row)) {
        // The instance is built at 0 x 0 and then again at w x h, so the second call decides the
        // size that is drawn.
        BuildShapeInstanceB(&d, &data.instance, 0, 0);
        BuildShapeInstanceB(&d, &data.instance, w, h);
        // The two kinds keep their first colour in different places: kind B in the tail of the
        // instance, with the second in fill2, and kind A in fill2 itself. The colours are set
        // after the builds, so no build can overwrite them.
        data.instance.tail.kindB.fill1 = kShapeSetDefaultColor1;
        data.fill2 = kShapeSetDefaultColor2;
    } else {
        BuildShapeInstanceA(&d, &data.instance, 0, 0);
        BuildShapeInstanceA(&d, &data.instance, w, h);
        data.fill2 = kShapeSetDefaultColor1;
    }
    const uint32_t background = 0x00FFFFFF;
    // The target is 16 pixels wider and taller than the shape, which leaves a strip on the right
    // and below to catch paint past w or h. A 40 x 40 shape gets a 56 x 56 target.
    DcTarget target(32, w + 16, h + 16, background);
    if (KindB(row))
        DrawCompositeShapeTwoFill(target.dc(), w, h, &data);
    else
        DrawCompositeShape(target.dc(), w, h, &data);
    const std::vector<uint8_t> bytes = target.Snapshot();
    Coverage c;
    for (int y = 0; y < h + 16; y++)
        for (int x = 0; x < w + 16; x++) {
            const auto p = target.At(bytes, x, y);
            // A pixel counts as painted when one of its three colour bytes is not 255. The fourth
            // byte is ignored, and paint in pure white would count as background.
            if (p[0] != 255 || p[1] != 255 || p[2] != 255)
                (x < w && y < h ? c.inside : c.outside)++;
        }
    return c;
}

TEST_F(ShapeTableDrawing, EveryRowDrawsInsideItsBoundsAtTwoSizes) {
    // The second size is both larger and not square, so a mix-up of width and height while scaling
    // can show as paint outside.
    const int sizes[][2] = {{40, 40}, {400, 200}};
    for (const shape_table::Row &row : Table())
        for (const auto &size : sizes) {
            const Coverage c = Draw(row, size[0], size[1]);
            EXPECT_GT(c.inside, 0) << row.name << " at " << size[0] << " x " << size[1];
            EXPECT_EQ(c.outside, 0) << row.name << " at " << size[0] << " x " << size[1];
        }
}

TEST_F(ShapeTableDrawing, EveryHandleHasARangeAtEverySize) {
    const int sizes[][2] = {{0, 0}, {40, 40}, {400, 200}};
    for (const shape_table::Row &row : Table()) {
        const ShapeDefinition &d = row.shape.definition();
        for (int a = 0; a < d.totAdjust; a++)
            for (const auto &size : sizes) {
                // A size of 0 stands for the definition's own orgW and orgH, at which nothing is
                // scaled.
                const int w = size[0] ? size[0] : d.orgW, h = size[1] ? size[1] : d.orgH;
                // The start values make an untouched output fail: equal limits break the first
                // check, and -99999 lies below any likely minimum.
                int minimum = 0, maximum = 0, value = -99999;
                if (KindB(row))
                    GetAdjustHandleRangeB(w, h, &d, a, &minimum, &maximum, &value);
                else
                    GetAdjustHandleRangeA(w, h, &d, a, &minimum, &maximum, &value);
                EXPECT_LT(minimum, maximum) << row.name << " handle " << a << " at " << w << " x " << h;
                EXPECT_GE(value, minimum) << row.name << " handle " << a;
                EXPECT_LE(value, maximum) << row.name << " handle " << a;
                // At the original size the limits must be exactly those of the definition; at
                // other sizes only their order and the position of the value are checked.
                if (!size[0]) {
                    EXPECT_EQ(minimum, d.handles[a].adjMin) << row.name;
                    EXPECT_EQ(maximum, d.handles[a].adjMax) << row.name;
                }
            }
    }
}

// FNV-1a over every thumbnail of the set built from our 90 texts.
uint64_t ThumbnailHash(const std::vector<uint8_t> &set) {
    uint64_t hash = 1469598103934665603ull;
    for (int slot = 0; slot < 90; slot++) {
        int32_t id = 0;
        // The id decides where the thumbnail starts, as the definition before it is longer or
        // shorter by kind. For slot 1 the id is at 4 + 13356 = 13360, the definition at 13364 and
        // the thumbnail right after it.
        std::memcpy(&id, set.data() + 4 + kShapeSetSlotBytes * size_t(slot), 4);
        const size_t at = 4 + kShapeSetSlotBytes * size_t(slot) + 4 +
                          (ClassifyShapeTypeId(id) == 2 ? kShapeDefinitionBytesB : kShapeDefinitionBytesA);
        for (size_t i = 0; i < kShapeSetThumbBytes; i++)
            hash = (hash ^ set[at + i]) * 1099511628211ull;
    }
    return hash;
}

TEST_F(ShapeTableDrawing, ThumbnailsOfTheSetAreAsPinned) {
    WriteAllRows();
    BuildShapeSetFile(0);
    const std::vector<uint8_t> set = ReadAll(SetFile());
    // ThumbnailHash indexes without bounds checks, so a set of the wrong size has to end the test
    // here.
    ASSERT_EQ(set.size(), kShapeSetBytes);
    for (int slot = 0; slot < 90; slot++)
        EXPECT_EQ(I32At(set, SlotAt(slot)), shape_table::TypeIdOf(Table()[size_t(slot)], slot));
    // Pinned once the thumbnails were looked at (32 bits, the program's SHAP\BACK.BMP); a
    // change of a shape, the backdrop or the drawing shows here.
    EXPECT_EQ(ThumbnailHash(set), 6632484620707003136ull);
}

} // namespace
