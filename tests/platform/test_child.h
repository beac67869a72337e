// Children the tests start from this same test program: with TAVIREX_TEST_CHILD=<name>
// in its environment the program runs that child instead of the tests (test_main.cpp).
#pragma once

// The child's exit status; 2 for an unknown name.
int RunTestChild(const char *name);
