// The whole contents of a stream the play files were written to.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

inline std::string StreamBytes(FILE *f) {
    std::fflush(f);
    std::fseek(f, 0, SEEK_END);
    std::string bytes(static_cast<size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    if (!bytes.empty()) {
        EXPECT_EQ(std::fread(&bytes[0], 1, bytes.size(), f), bytes.size());
    }
    return bytes;
}
