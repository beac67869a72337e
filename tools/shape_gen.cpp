// Writes our shape definitions SYS\SHAPE\1.TXT .. 90.TXT from the table in shape_table.h with
// the program's own definition writer. The build runs it into the program folder:
//   shape_gen <program folder>/SYS/SHAPE
// A row that fails the table's checks stops the build: the program never ships a definition
// its readers would refuse.
#include <cstdio>
#include <filesystem>
#include <string>

#include "panels/shape_definition_text.h"
#include "tools/shape_table.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: shape_gen <folder>\n");
        return 2;
    }
    const std::vector<shape_table::Row> rows = shape_table::Rows();
    std::string problems;
    for (const shape_table::Row &row : rows)
        problems += shape_table::CheckRow(row);
    if (!problems.empty()) {
        std::fprintf(stderr, "shape_gen: the table has faults:\n%s", problems.c_str());
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (size_t i = 0; i < rows.size(); i++) {
        const std::filesystem::path path = folder / (std::to_string(i + 1) + ".TXT");
        FILE *stream = std::fopen(path.c_str(), "w");
        if (!stream) {
            std::fprintf(stderr, "shape_gen: cannot write %s\n", path.c_str());
            return 1;
        }
        const shape_table::Row &row = rows[i];
        const bool kindB = row.shape.kind() == shape_table::kKindB;
        WriteShapeDefinitionFile(stream, &row.shape.definition(), shape_table::TypeIdOf(row, int(i)),
                                 kindB ? kShapePointsB : kShapePointsA);
        if (std::fclose(stream) != 0) {
            std::fprintf(stderr, "shape_gen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
