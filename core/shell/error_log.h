// The error log KELMORA.ERR: one numbered line per failure of the render engine's start
// or of the play-file reader. Nothing in the program reads it back.
#pragma once

#include <cstdint>

// The render engine's state: 0 before its start, 1 while starting (and after a failed
// start), 2 when ready. The log is written only once the start has begun.
extern int32_t RenderEngineState;

// Removes KELMORA.ERR from the current directory when it exists, waiting 200 ms before
// and after the removal. The line counter is not reset.
void DeleteErrorLog();
// Appends "<n>: <text>" and a line end to KELMORA.ERR in the current directory, n being
// the line counter (1 for the first line of the run), then waits 20 ms. Does nothing
// while RenderEngineState is 0 or when the file cannot be opened (the counter then
// stays).
void AppendErrorLog(const char *text);
// The number the next line will carry.
int32_t ErrorLogNextLineNumber();
