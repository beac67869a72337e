// Poster frame files of the video library, as the library code sees them. Internal to presets/.
#pragma once

// 1 when path names a poster frame file this program made: a file named Vid*.vid directly in
// the VIDEOSTAMP folder of the SYS folder, with no ".." anywhere in the path.
int IsVideoStampFile(const char *path);
// Deletes the file when IsVideoStampFile says it is one; 1 when deleted. Any other path a
// library names (a foreign or damaged file) is left alone.
int DeleteVideoStampFile(const char *path);

// The numbered files the preset libraries keep beside them (posters, template pages).
// 1 when path names an existing file directly in folder whose name starts with prefix and ends
// with "." extension (case ignored), with no ".." anywhere in the path.
int IsNumberedFileOfFolder(const char *path, const char *folder, const char *prefix, const char *extension);
// path (256 bytes) := "<folder><prefix><hex>.<extension>" that no file holds yet, numbered by the
// layer's unique-name service (the empty file it makes deleted); the folder is made when missing.
// Empty when no name could be had.
void MakeNumberedFilePath(const char *folder, const char *prefix, const char *extension, char *path);
