// Poster frame files of the video library, as the library code sees them. Internal to presets/.
#pragma once

// 1 when path names a poster frame file this program made: a file named Vid*.vid directly in
// the VIDEOSTAMP folder of the SYS folder, with no ".." anywhere in the path.
int IsVideoStampFile(const char *path);
// Deletes the file when IsVideoStampFile says it is one; 1 when deleted. Any other path a
// library names (a foreign or damaged file) is left alone.
int DeleteVideoStampFile(const char *path);
