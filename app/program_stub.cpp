// Placeholder so the program library exists before its first subsystem lands.
namespace tavirex {
int ProgramLibraryVersion() { return 1; }
} // namespace tavirex
