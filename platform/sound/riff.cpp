// Buffered RIFF files over the layer's C streams.
#include "platform/sound/riff.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/kernel/file.h"

// One window onto the file: buf holds the bytes from bufOff on, and bufOff + next is the position
// the public calls work at. The C stream's own position carries no meaning between calls, because
// Flush, Rebase and FileLength seek before they use the stream. buf gets its size at open and
// keeps it, so the pointers handed out by FillInfo stay good until the file is closed.
struct MmioFile {
    FILE *fp = nullptr;
    bool writable = false;
    std::vector<char> buf;
    int64_t bufOff = 0; // file offset of buf[0]
    size_t valid = 0;   // bytes of buf that hold the file's (or written) bytes
    size_t next = 0;    // cursor in buf
    // The bytes from buf[0] up to here still have to go to disk; 0 means nothing is waiting. Bytes
    // in front of a change are written back along with it.
    size_t dirtyEnd = 0;
    int64_t diskOff = 0;
};

namespace {

constexpr size_t kDefaultBuffer = 8192;
constexpr int64_t kMaxOffset = 0x7fffffff;

// Writes the waiting bytes at bufOff and leaves the cursor and the valid bytes alone. The seek is
// needed because the stream may stand elsewhere, and because C streams want a positioning call
// between a read and a write.
bool Flush(MmioFile *f) {
    if (f->dirtyEnd == 0)
        return true;
    if (!f->writable || std::fseek(f->fp, static_cast<long>(f->bufOff), SEEK_SET) != 0)
        return false;
    size_t n = f->dirtyEnd;
    bool ok = std::fwrite(f->buf.data(), 1, n, f->fp) == n;
    f->diskOff = f->bufOff + static_cast<int64_t>(n);
    f->dirtyEnd = 0;
    return ok;
}

// Moves the buffer to start at the cursor's file offset; fills it when asked.
bool Rebase(MmioFile *f, bool fill) {
    // The waiting bytes belong to the old bufOff, so they go out before it changes.
    if (!Flush(f))
        return false;
    f->bufOff += static_cast<int64_t>(f->next);
    f->next = 0;
    f->valid = 0;
    if (!fill)
        return true;
    if (std::fseek(f->fp, static_cast<long>(f->bufOff), SEEK_SET) != 0)
        return false;
    f->valid = std::fread(f->buf.data(), 1, f->buf.size(), f->fp);
    f->diskOff = f->bufOff + static_cast<int64_t>(f->valid);
    std::clearerr(f->fp);
    return true;
}

int64_t Position(const MmioFile *f) { return f->bufOff + static_cast<int64_t>(f->next); }

// Moves the cursor without reading. With bufOff 8192 and valid 100, targets from 8192 to 8292 only
// change next, and unwritten bytes stay in the buffer. Other targets flush and leave an empty
// window at pos, which mmioRead fills when it needs bytes.
bool SeekTo(MmioFile *f, int64_t pos) {
    if (pos < 0 || pos > kMaxOffset)
        return false;
    if (pos >= f->bufOff && pos <= f->bufOff + static_cast<int64_t>(f->valid)) {
        f->next = static_cast<size_t>(pos - f->bufOff);
        return true;
    }
    if (!Flush(f))
        return false;
    f->bufOff = pos;
    f->next = 0;
    f->valid = 0;
    return true;
}

// Flushes first so that the stream's end takes in bytes still in the buffer. Moving the stream to
// its end does not move the cursor, which lives in bufOff and next.
int64_t FileLength(MmioFile *f) {
    if (!Flush(f))
        return -1;
    if (std::fseek(f->fp, 0, SEEK_END) != 0)
        return -1;
    long end = std::ftell(f->fp);
    return std::max<int64_t>(end, f->bufOff + static_cast<int64_t>(f->valid));
}

bool ReadExact(MmioFile *f, void *dst, LONG n) { return mmioRead(f, static_cast<char *>(dst), n) == n; }

uint32_t Le32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void PutLe32(uint8_t *p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void FillInfo(const MmioFile *f, MMIOINFO *info) {
    std::memset(info, 0, sizeof *info);
    info->dwFlags = f->dirtyEnd ? static_cast<DWORD>(MMIO_DIRTY) : 0u;
    info->cchBuffer = static_cast<DWORD>(f->buf.size());
    char *base = const_cast<char *>(f->buf.data());
    info->pchBuffer = base;
    info->pchNext = base + f->next;
    info->pchEndRead = base + f->valid;
    info->pchEndWrite = base + f->buf.size();
    info->lBufOffset = static_cast<LONG>(f->bufOff);
    info->lDiskOffset = static_cast<LONG>(f->diskOff);
}

// Accepts pchNext from the start of buf up to one past its last byte, and otherwise changes
// nothing. dirtyEnd and valid only grow here, so stepping pchNext back does not drop bytes already
// marked as written.
bool TakeInfo(MmioFile *f, const MMIOINFO *info) {
    char *base = f->buf.data();
    if (info->pchNext < base || info->pchNext > base + f->buf.size())
        return false;
    f->next = static_cast<size_t>(info->pchNext - base);
    if (info->dwFlags & MMIO_DIRTY) {
        f->dirtyEnd = std::max(f->dirtyEnd, f->next);
        f->valid = std::max(f->valid, f->next);
    }
    return true;
}

} // namespace

HMMIO mmioOpenA(const char *path, MMIOINFO *info, DWORD flags) {
    auto fail = [&](UINT code) -> HMMIO {
        if (info)
            info->wErrorRet = code;
        return nullptr;
    };
    if (!path || !*path)
        return fail(MMIOERR_CANNOTOPEN);
    const char *mode = "rb";
    bool writable = (flags & (MMIO_WRITE | MMIO_READWRITE)) != 0;
    if (flags & MMIO_CREATE)
        mode = "w+b";
    else if (writable)
        mode = "r+b";
    FILE *fp = FileOpen(path, mode);
    if (!fp)
        return fail((flags & MMIO_CREATE) ? MMIOERR_CANNOTOPEN : MMIOERR_FILENOTFOUND);
    auto *f = new (std::nothrow) MmioFile;
    if (!f) {
        std::fclose(fp);
        return fail(MMIOERR_OUTOFMEMORY);
    }
    f->fp = fp;
    f->writable = writable || (flags & MMIO_CREATE);
    size_t size = (info && info->cchBuffer) ? info->cchBuffer : kDefaultBuffer;
    f->buf.assign(size, 0);
    if (info)
        info->wErrorRet = 0;
    return f;
}

// The handle is gone whatever the result, so it must not be closed again after
// MMIOERR_CANNOTWRITE. The result of fclose counts too, because the C stream may hold bytes of its
// own until then.
MMRESULT mmioClose(HMMIO f, UINT) {
    if (!f)
        return MMIOERR_CANNOTCLOSE;
    bool ok = Flush(f);
    if (std::fclose(f->fp) != 0)
        ok = false;
    delete f;
    return ok ? MMSYSERR_NOERROR : MMIOERR_CANNOTWRITE;
}

// Copies out of the buffer and refills it as needed: 10000 bytes from the start of a long file
// with an 8192-byte buffer come as 8192 and then 1808. A shorter count means the end was reached.
LONG mmioRead(HMMIO f, char *buffer, LONG count) {
    if (!f || count < 0 || (!buffer && count))
        return -1;
    LONG done = 0;
    while (done < count) {
        if (f->next >= f->valid) {
            if (!Rebase(f, true))
                return -1;
            if (f->valid == 0)
                break;
        }
        size_t n = std::min<size_t>(f->valid - f->next, static_cast<size_t>(count - done));
        std::memcpy(buffer + done, f->buf.data() + f->next, n);
        f->next += n;
        done += static_cast<LONG>(n);
    }
    return done;
}

// Stores into the buffer; the bytes reach the disk when a full buffer moves on or through a later
// Flush.
LONG mmioWrite(HMMIO f, const char *buffer, LONG count) {
    if (!f || !f->writable || count < 0 || (!buffer && count))
        return -1;
    if (Position(f) + count > kMaxOffset)
        return -1;
    LONG done = 0;
    while (done < count) {
        if (f->next >= f->buf.size()) {
            // Keep the bytes behind the cursor that were read: only a full buffer moves on.
            if (!Rebase(f, false))
                return done ? done : -1;
        }
        size_t n = std::min<size_t>(f->buf.size() - f->next, static_cast<size_t>(count - done));
        std::memcpy(f->buf.data() + f->next, buffer + done, n);
        f->next += n;
        f->dirtyEnd = std::max(f->dirtyEnd, f->next);
        f->valid = std::max(f->valid, f->next);
        done += static_cast<LONG>(n);
    }
    return done;
}

LONG mmioSeek(HMMIO f, LONG offset, int origin) {
    if (!f)
        return -1;
    int64_t base = 0;
    if (origin == SEEK_CUR)
        base = Position(f);
    else if (origin == SEEK_END) {
        base = FileLength(f);
        if (base < 0)
            return -1;
    } else if (origin != SEEK_SET)
        return -1;
    int64_t pos = base + offset;
    if (!SeekTo(f, pos))
        return -1;
    return static_cast<LONG>(pos);
}

// Walks the chunk headers from the cursor on. ck is both request and result: the wanted ids are
// read from it first, and it is overwritten only on a match. A failed search does not put the
// cursor back, so seek before searching again.
MMRESULT mmioDescend(HMMIO f, MMCKINFO *ck, const MMCKINFO *parent, UINT flags) {
    if (!f || !ck)
        return MMIOERR_CHUNKNOTFOUND;
    int64_t end = FileLength(f);
    if (end < 0)
        return MMIOERR_CANNOTSEEK;
    int64_t parentEnd = 0;
    if (parent) {
        parentEnd = static_cast<int64_t>(parent->dwDataOffset) + parent->cksize;
        end = std::min(end, parentEnd);
    }
    FOURCC wantId = ck->ckid;
    FOURCC wantType = ck->fccType;
    if (flags & MMIO_FINDRIFF)
        wantId = FOURCC_RIFF;
    else if (flags & MMIO_FINDLIST)
        wantId = FOURCC_LIST;
    bool search = (flags & (MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST)) != 0;
    for (;;) {
        int64_t at = Position(f);
        if (at + 8 > end)
            return MMIOERR_CHUNKNOTFOUND;
        uint8_t head[8];
        if (!ReadExact(f, head, 8))
            return MMIOERR_CHUNKNOTFOUND;
        MMCKINFO found{};
        found.ckid = Le32(head);
        found.cksize = Le32(head + 4);
        found.dwDataOffset = static_cast<DWORD>(at + 8);
        bool hasType = found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST;
        if (hasType) {
            uint8_t type[4];
            if (at + 12 > end || found.cksize < 4 || !ReadExact(f, type, 4))
                return MMIOERR_CHUNKNOTFOUND;
            found.fccType = Le32(type);
        }
        bool match = !search || (found.ckid == wantId && (!(flags & (MMIO_FINDRIFF | MMIO_FINDLIST)) ||
                                                          found.fccType == wantType));
        if (match) {
            // A chunk running past its parent is refused, as the WAVE reader refuses a data
            // chunk running past the end of the file: its size is not to be trusted.
            if (parent && static_cast<int64_t>(found.dwDataOffset) + found.cksize > parentEnd)
                return MMIOERR_CHUNKNOTFOUND;
            *ck = found;
            return MMSYSERR_NOERROR;
        }
        // A chunk of odd size is followed by a pad byte: data at 44 with size 5 puts the next
        // header at 50. The sum is 64-bit, so a huge cksize cannot wrap round to an earlier
        // offset.
        int64_t skip = static_cast<int64_t>(found.dwDataOffset) + found.cksize + (found.cksize & 1);
        if (skip >= end || !SeekTo(f, skip))
            return MMIOERR_CHUNKNOTFOUND;
    }
}

MMRESULT mmioAscend(HMMIO f, MMCKINFO *ck, UINT) {
    if (!f || !ck)
        return MMIOERR_CANNOTSEEK;
    // A chunk made by mmioCreateChunk ends where the cursor stands, so the cursor must be at the
    // end of its data. Ascend inner chunks before the one around them, or the outer size would
    // miss their pad bytes.
    if (ck->dwFlags & MMIO_DIRTY) {
        int64_t endPos = Position(f);
        int64_t size = endPos - static_cast<int64_t>(ck->dwDataOffset);
        if (size < 0 || size > kMaxOffset)
            return MMIOERR_CANNOTSEEK;
        // The pad byte is written but not counted: 5 bytes of data give cksize 5 and leave the
        // cursor 6 bytes behind dwDataOffset.
        if (size & 1) {
            char pad = 0;
            if (mmioWrite(f, &pad, 1) != 1)
                return MMIOERR_CANNOTWRITE;
        }
        if (static_cast<DWORD>(size) != ck->cksize) {
            ck->cksize = static_cast<DWORD>(size);
            uint8_t le[4];
            PutLe32(le, ck->cksize);
            int64_t back = Position(f);
            if (!SeekTo(f, static_cast<int64_t>(ck->dwDataOffset) - 4) ||
                mmioWrite(f, reinterpret_cast<char *>(le), 4) != 4 || !SeekTo(f, back))
                return MMIOERR_CANNOTWRITE;
        }
        ck->dwFlags &= ~MMIO_DIRTY;
        return MMSYSERR_NOERROR;
    }
    int64_t after = static_cast<int64_t>(ck->dwDataOffset) + ck->cksize + (ck->cksize & 1);
    return SeekTo(f, after) ? MMSYSERR_NOERROR : MMIOERR_CANNOTSEEK;
}

// cksize goes out as the caller set it; mmioAscend rewrites it when the real size differs.
MMRESULT mmioCreateChunk(HMMIO f, MMCKINFO *ck, UINT flags) {
    if (!f || !ck)
        return MMIOERR_CANNOTWRITE;
    if (flags & MMIO_CREATERIFF)
        ck->ckid = FOURCC_RIFF;
    else if (flags & MMIO_CREATELIST)
        ck->ckid = FOURCC_LIST;
    uint8_t head[12];
    PutLe32(head, ck->ckid);
    PutLe32(head + 4, ck->cksize);
    LONG n = 8;
    if (flags & (MMIO_CREATERIFF | MMIO_CREATELIST)) {
        PutLe32(head + 8, ck->fccType);
        n = 12;
    }
    int64_t at = Position(f);
    if (mmioWrite(f, reinterpret_cast<char *>(head), n) != n)
        return MMIOERR_CANNOTWRITE;
    // In a RIFF or LIST chunk this points at the form type, so the size worked out on ascent
    // counts those 4 bytes.
    ck->dwDataOffset = static_cast<DWORD>(at + 8);
    ck->dwFlags = MMIO_DIRTY;
    return MMSYSERR_NOERROR;
}

MMRESULT mmioGetInfo(HMMIO f, MMIOINFO *info, UINT) {
    if (!f || !info)
        return MMIOERR_UNBUFFERED;
    FillInfo(f, info);
    return MMSYSERR_NOERROR;
}

MMRESULT mmioSetInfo(HMMIO f, const MMIOINFO *info, UINT) {
    if (!f || !info || !TakeInfo(f, info))
        return MMIOERR_UNBUFFERED;
    return MMSYSERR_NOERROR;
}

// The caller's cursor is taken first, because Rebase moves the window to it, and info is filled
// last, because the offsets have changed by then. When writing, info must carry MMIO_DIRTY, or the
// stored bytes are not marked for the disk. The refreshed info comes back without the flag, so it
// is set anew for each buffer.
MMRESULT mmioAdvance(HMMIO f, MMIOINFO *info, UINT flags) {
    if (!f)
        return MMIOERR_UNBUFFERED;
    if (info && !TakeInfo(f, info))
        return MMIOERR_UNBUFFERED;
    bool writing = (flags & MMIO_WRITE) != 0;
    if (writing && !f->writable)
        return MMIOERR_CANNOTWRITE;
    if (!Rebase(f, !writing))
        return writing ? MMIOERR_CANNOTWRITE : MMIOERR_CANNOTREAD;
    if (info)
        FillInfo(f, info);
    return MMSYSERR_NOERROR;
}
