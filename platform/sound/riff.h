// Buffered RIFF files in the shape of the multimedia file functions: open with an I/O
// buffer, descend into and ascend out of chunks, create chunks, read and write through the
// buffer, and direct access to the buffer (GetInfo / SetInfo / Advance).
//
// Chunk sizes are checked against the file and the parent chunk, so a descent never
// leaves the bytes it was given: a chunk search stops at the end of the parent (or of the
// file), a chunk found inside a parent that runs past the parent's end is refused, and
// reads stop at the end of the file. Sizes are corrected and odd chunks padded on ascent
// from a chunk made with mmioCreateChunk.
#pragma once

#include <cstdint>

#include "platform/types.h"

typedef DWORD FOURCC;
typedef UINT MMRESULT;
typedef struct MmioFile *HMMIO;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
    return static_cast<FOURCC>(static_cast<uint8_t>(a)) | (static_cast<FOURCC>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<FOURCC>(static_cast<uint8_t>(c)) << 16) | (static_cast<FOURCC>(static_cast<uint8_t>(d)) << 24);
}
constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');

enum : DWORD {
    MMIO_READ = 0x00000000u,
    MMIO_WRITE = 0x00000001u,
    MMIO_READWRITE = 0x00000002u,
    MMIO_CREATE = 0x00001000u,
    MMIO_ALLOCBUF = 0x00010000u,
    MMIO_DIRTY = 0x10000000u, // MMIOINFO: the buffer holds written bytes; MMCKINFO: size to fix
    MMIO_FINDCHUNK = 0x0010u,
    MMIO_FINDRIFF = 0x0020u,
    MMIO_FINDLIST = 0x0040u,
    MMIO_CREATERIFF = 0x0020u,
    MMIO_CREATELIST = 0x0040u,
};

enum : MMRESULT {
    MMSYSERR_NOERROR = 0,
    MMIOERR_FILENOTFOUND = 257,
    MMIOERR_OUTOFMEMORY = 258,
    MMIOERR_CANNOTOPEN = 259,
    MMIOERR_CANNOTCLOSE = 260,
    MMIOERR_CANNOTREAD = 261,
    MMIOERR_CANNOTWRITE = 262,
    MMIOERR_CANNOTSEEK = 263,
    MMIOERR_CANNOTEXPAND = 264,
    MMIOERR_CHUNKNOTFOUND = 265,
    MMIOERR_UNBUFFERED = 266,
};

struct MMCKINFO {
    FOURCC ckid;
    DWORD cksize;
    FOURCC fccType;      // RIFF and LIST chunks
    DWORD dwDataOffset;  // file offset of the chunk's data (of the form type for RIFF/LIST)
    DWORD dwFlags;       // MMIO_DIRTY after mmioCreateChunk
};

// The buffer state of an open file. pchNext is the next byte to read or write;
// pchEndRead ends the bytes read into the buffer, pchEndWrite the buffer itself.
struct MMIOINFO {
    DWORD dwFlags;
    DWORD cchBuffer;
    char *pchBuffer;
    char *pchNext;
    char *pchEndRead;
    char *pchEndWrite;
    LONG lBufOffset;  // file offset of pchBuffer
    LONG lDiskOffset; // file offset after the last disk transfer
    UINT wErrorRet;   // mmioOpen's failure
};

// path: the program's own path form. flags: MMIO_READ, MMIO_WRITE or MMIO_READWRITE with
// MMIO_CREATE (truncates) and MMIO_ALLOCBUF. info may be null; its wErrorRet takes the
// failure. Returns 0 on failure.
HMMIO mmioOpenA(const char *path, MMIOINFO *info, DWORD flags);
#define mmioOpen mmioOpenA
// Writes what the buffer holds; MMIOERR_CANNOTWRITE when that fails (the file is closed).
MMRESULT mmioClose(HMMIO file, UINT flags);
// Bytes read (0 at the end), or -1.
LONG mmioRead(HMMIO file, char *buffer, LONG count);
// Bytes written, or -1.
LONG mmioWrite(HMMIO file, const char *buffer, LONG count);
// SEEK_SET, SEEK_CUR or SEEK_END; the new offset or -1.
LONG mmioSeek(HMMIO file, LONG offset, int origin);
// flags 0: the chunk at the current position; MMIO_FINDCHUNK / MMIO_FINDRIFF /
// MMIO_FINDLIST: the first chunk with ck->ckid (and ck->fccType for RIFF and LIST) from
// the current position to the end of parent (or of the file). Leaves the file at the
// chunk's data (behind the form type for RIFF and LIST). With a parent, a chunk whose
// size runs past the parent's end is MMIOERR_CHUNKNOTFOUND.
MMRESULT mmioDescend(HMMIO file, MMCKINFO *ck, const MMCKINFO *parent, UINT flags);
// Leaves the chunk: a chunk made by mmioCreateChunk gets its size written and a pad byte
// when odd; the file is placed behind the chunk (and its pad byte).
MMRESULT mmioAscend(HMMIO file, MMCKINFO *ck, UINT flags);
// Writes the chunk header (ckid, cksize, and fccType with MMIO_CREATERIFF/LIST).
MMRESULT mmioCreateChunk(HMMIO file, MMCKINFO *ck, UINT flags);
MMRESULT mmioGetInfo(HMMIO file, MMIOINFO *info, UINT flags);
// Takes pchNext (and MMIO_DIRTY: the bytes up to pchNext were written) back from info.
MMRESULT mmioSetInfo(HMMIO file, const MMIOINFO *info, UINT flags);
// MMIO_WRITE: writes the buffer up to pchNext and hands over an empty one behind it;
// MMIO_READ: fills the buffer from pchNext on. info is updated; a read at the end leaves
// pchNext == pchEndRead.
MMRESULT mmioAdvance(HMMIO file, MMIOINFO *info, UINT flags);
