// WAVE file reader and writer.
#include "media/wave_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
// Chunk ids are four characters long, so the trailing space belongs to the id.
const FOURCC kFmt = mmioFOURCC('f', 'm', 't', ' ');
const FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');
const FOURCC kFact = mmioFOURCC('f', 'a', 'c', 't');

} // namespace

// ---- Reader ----------------------------------------------------------------------------------

int ReadWaveFormatChunk(HMMIO file, MMCKINFO *riff, WAVEFORMATEX **format) {
    *format = nullptr;
    // No search flag is given: the very first chunk must be RIFF with the form type WAVE, or the
    // file is refused.
    if (mmioDescend(file, riff, nullptr, 0) != 0 || riff->ckid != FOURCC_RIFF || riff->fccType != kWave)
        return kWaveFailed;
    MMCKINFO fmt{};
    fmt.ckid = kFmt;
    if (mmioDescend(file, &fmt, riff, MMIO_FINDCHUNK) != 0 || fmt.cksize < 16)
        return kWaveFailed;
    uint8_t head[16];
    if (mmioRead(file, reinterpret_cast<char *>(head), 16) != 16)
        return kWaveFailed;
    // The file stores words low byte first, so 01 00 gives 1, the PCM tag.
    WORD tag = static_cast<WORD>(head[0] | (head[1] << 8));
    WORD extra = 0;
    // Reads stay inside the chunk: a 16-byte chunk has no extra-size field (cbSize 0), and
    // extra bytes running past the chunk are refused like a data chunk past the file's end.
    if (tag != WAVE_FORMAT_PCM && fmt.cksize >= 18) {
        uint8_t le[2];
        if (mmioRead(file, reinterpret_cast<char *>(le), 2) != 2)
            return kWaveFailed;
        extra = static_cast<WORD>(le[0] | (le[1] << 8));
        // The 18 are the 16 fixed bytes and the size word itself. A chunk of 50 bytes allows up to
        // 32 extra; the test for 18 above keeps the subtraction from wrapping.
        if (extra > fmt.cksize - 18)
            return kWaveFailed;
    }
    // One zeroed block holds the structure with the extra bytes directly behind it, so the caller
    // releases it all with a single free.
    auto *record = static_cast<WAVEFORMATEX *>(std::calloc(1, sizeof(WAVEFORMATEX) + extra));
    if (!record)
        return kWaveFailed;
    std::memcpy(record, head, 16);
    record->cbSize = extra;
    if (extra && mmioRead(file, reinterpret_cast<char *>(record + 1), extra) != extra) {
        std::free(record);
        return kWaveFailed;
    }
    // Leaves the chunk at its end, whatever was left unread, so that a search for the next chunk
    // starts at a chunk header.
    if (mmioAscend(file, &fmt, 0) != 0) {
        std::free(record);
        return kWaveFailed;
    }
    *format = record;
    return 0;
}

// On success the caller owns the open file and the format block. On failure the file is closed and
// both pointers are null.
int OpenWaveFile(const char *path, HMMIO *file, WAVEFORMATEX **format, MMCKINFO *riff) {
    *format = nullptr;
    *file = mmioOpenA(path, nullptr, MMIO_ALLOCBUF | MMIO_READ);
    if (!*file)
        return kWaveFailed;
    if (ReadWaveFormatChunk(*file, riff, format) != 0) {
        mmioClose(*file, 0);
        *file = nullptr;
        return kWaveFailed;
    }
    return 0;
}

// Searches from the first chunk after the form type, 4 bytes into the RIFF data, wherever the file
// stood before. That lets it serve for opening and rewinding alike, and it also resets the count
// of bytes left in data.
int SeekWaveData(HMMIO file, MMCKINFO *data, MMCKINFO *riff) {
    if (!file || mmioSeek(file, static_cast<LONG>(riff->dwDataOffset + 4), SEEK_SET) < 0)
        return kWaveFailed;
    data->ckid = kData;
    if (mmioDescend(file, data, riff, MMIO_FINDCHUNK) != 0)
        return kWaveFailed;
    // The file's length is found by going to its end, then the position returns to the first data
    // byte.
    LONG here = mmioSeek(file, 0, SEEK_CUR);
    LONG end = mmioSeek(file, 0, SEEK_END);
    if (here < 0 || end < 0 || mmioSeek(file, here, SEEK_SET) != here)
        return kWaveFailed;
    // Summed in 64 bits so that a huge chunk size can't wrap. Data at offset 44 with 1000 bytes
    // needs a file of at least 1044.
    if (static_cast<int64_t>(data->dwDataOffset) + data->cksize > end)
        return kWaveFailed;
    return 0;
}

int ReadWaveData(HMMIO file, UINT count, uint8_t *destination, MMCKINFO *data, UINT *read) {
    *read = 0;
    MMIOINFO io;
    if (mmioGetInfo(file, &io, 0) != 0)
        return kWaveFailed;
    // The chunk size serves as the count of bytes left. With 1000 left, a request for 1500 reads
    // 1000; the next one succeeds with 0, which marks the end.
    if (count > data->cksize)
        count = data->cksize;
    data->cksize -= count;
    for (UINT i = 0; i < count; ++i) {
        if (io.pchNext == io.pchEndRead) {
            // Refills the buffer. If the pointer is still at the end, the file had no more to
            // give.
            if (mmioAdvance(file, &io, MMIO_READ) != 0 || io.pchNext == io.pchEndRead) {
                mmioSetInfo(file, &io, 0);
                return kWaveFailed;
            }
        }
        destination[i] = static_cast<uint8_t>(*io.pchNext++);
    }
    // Bytes were taken straight from the buffer, so the file must be told how far the pointer
    // moved, or the next read would start in the wrong place.
    if (mmioSetInfo(file, &io, 0) != 0)
        return kWaveFailed;
    *read = count;
    return 0;
}

// Zeroed memory gives a null file and format, which OpenWaveReader relies on when it releases
// earlier ones.
WaveReader *CreateWaveReader() { return static_cast<WaveReader *>(std::calloc(1, sizeof(WaveReader))); }

// A reader can be opened again: what it held is released first. If the data chunk isn't found, the
// file stays open until CloseWaveReader or the next open.
int OpenWaveReader(WaveReader *reader, const char *path) {
    std::free(reader->format);
    reader->format = nullptr;
    if (reader->file) {
        mmioClose(reader->file, 0);
        reader->file = nullptr;
    }
    if (OpenWaveFile(path, &reader->file, &reader->format, &reader->riff) != 0)
        return kWaveFailed;
    return SeekWaveData(reader->file, &reader->data, &reader->riff);
}

int RewindWaveReader(WaveReader *reader) { return SeekWaveData(reader->file, &reader->data, &reader->riff); }

int ReadWaveReader(WaveReader *reader, UINT count, uint8_t *destination, UINT *read) {
    if (!reader->file) {
        *read = 0;
        return kWaveFailed;
    }
    return ReadWaveData(reader->file, count, destination, &reader->data, read);
}

// The format block is kept, so it can still be read after closing; the next open or FreeWaveReader
// releases it.
void CloseWaveReader(WaveReader *reader) {
    if (reader && reader->file) {
        mmioClose(reader->file, 0);
        reader->file = nullptr;
    }
}

void FreeWaveReader(WaveReader *reader) {
    if (!reader)
        return;
    CloseWaveReader(reader);
    std::free(reader->format);
    std::free(reader);
}

// ---- Writer ----------------------------------------------------------------------------------

int WriteWaveHeader(HMMIO file, MMCKINFO *, MMCKINFO *riff, const WAVEFORMATEX *format) {
    riff->fccType = kWave;
    riff->cksize = 0;
    // The RIFF chunk is left open on return, so the chunks that follow lie inside it;
    // CloseWaveFile ends it.
    if (mmioCreateChunk(file, riff, MMIO_CREATERIFF) != 0)
        return kWaveFailed;
    MMCKINFO ck{};
    ck.ckid = kFmt;
    ck.cksize = 16;
    if (mmioCreateChunk(file, &ck, 0) != 0)
        return kWaveFailed;
    // PCM needs only the 16 fixed bytes. Other formats add the size word and their extra bytes:
    // with cbSize 32 that is 18 + 32 = 50, and mmioAscend corrects the chunk size written above.
    LONG bytes = format->wFormatTag == WAVE_FORMAT_PCM ? 16 : static_cast<LONG>(sizeof(WAVEFORMATEX)) + format->cbSize;
    if (mmioWrite(file, reinterpret_cast<const char *>(format), bytes) != bytes || mmioAscend(file, &ck, 0) != 0)
        return kWaveFailed;
    ck = MMCKINFO{};
    ck.ckid = kFact;
    if (mmioCreateChunk(file, &ck, 0) != 0)
        return kWaveFailed;
    // Holds the place of the sample count, known only at the end; CloseWaveFile overwrites these 4
    // bytes where they stand.
    const uint8_t unknown[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    if (mmioWrite(file, reinterpret_cast<const char *>(unknown), 4) != 4 || mmioAscend(file, &ck, 0) != 0)
        return kWaveFailed;
    return 0;
}

int CreateWaveFile(const char *path, HMMIO *file, const WAVEFORMATEX *format, MMCKINFO *data, MMCKINFO *riff) {
    *file = mmioOpenA(path, nullptr, MMIO_ALLOCBUF | MMIO_READWRITE | MMIO_CREATE);
    if (!*file)
        return kWaveFailed;
    if (WriteWaveHeader(*file, data, riff, format) != 0) {
        mmioClose(*file, 0);
        *file = nullptr;
        return kWaveFailed;
    }
    return 0;
}

// Opens the data chunk and starts direct buffer access. The same io must go to the later
// WriteWaveData calls and to CloseWaveFile, since it holds the write position.
int BeginWaveData(HMMIO file, MMCKINFO *data, MMIOINFO *io) {
    *data = MMCKINFO{};
    data->ckid = kData;
    if (mmioCreateChunk(file, data, 0) != 0 || mmioGetInfo(file, io, 0) != 0)
        return kWaveFailed;
    return 0;
}

int WriteWaveData(HMMIO file, UINT count, const uint8_t *bytes, MMCKINFO *, UINT *written, MMIOINFO *io) {
    *written = 0;
    if (!file)
        return kWaveFailed;
    // The I/O buffer is filled a run at a time and advanced whenever it is full.
    UINT done = 0;
    while (done < count) {
        if (io->pchNext == io->pchEndWrite) {
            // mmioAdvance writes the buffer out only if it is marked as changed; without the flag
            // these bytes would be lost.
            io->dwFlags |= MMIO_DIRTY;
            if (mmioAdvance(file, io, MMIO_WRITE) != 0 || io->pchNext == io->pchEndWrite)
                return kWaveFailed;
        }
        const UINT room = static_cast<UINT>(io->pchEndWrite - io->pchNext);
        // With room for 3000 and 5000 to write, the first pass copies 3000; the buffer is advanced
        // and the rest follows.
        const UINT n = std::min(room, count - done);
        std::memcpy(io->pchNext, bytes + done, n);
        io->pchNext += n;
        done += n;
        *written = done;
    }
    return 0;
}

int CloseWaveFile(HMMIO *file, MMCKINFO *data, MMCKINFO *riff, MMIOINFO *io, UINT sampleCount) {
    if (!*file)
        return kWaveFailed;
    // The last buffer is usually part full, so it too is marked as changed before being handed
    // back. Then the chunks are ended from the inside out, data before RIFF, which fills in their
    // sizes.
    io->dwFlags |= MMIO_DIRTY;
    if (mmioSetInfo(*file, io, 0) != 0 || mmioAscend(*file, data, 0) != 0 || mmioAscend(*file, riff, 0) != 0)
        return kWaveFailed;
    if (mmioSeek(*file, 0, SEEK_SET) != 0)
        return kWaveFailed;
    MMCKINFO top{};
    top.fccType = kWave;
    if (mmioDescend(*file, &top, nullptr, MMIO_FINDRIFF) != 0)
        return kWaveFailed;
    MMCKINFO fact{};
    fact.ckid = kFact;
    // The sample count goes in on a second pass from the start of the file. A file without this
    // chunk is still closed normally.
    if (mmioDescend(*file, &fact, &top, MMIO_FINDCHUNK) == 0) {
        // Written low byte first: 1000 becomes E8 03 00 00.
        uint8_t le[4] = {static_cast<uint8_t>(sampleCount), static_cast<uint8_t>(sampleCount >> 8),
                         static_cast<uint8_t>(sampleCount >> 16), static_cast<uint8_t>(sampleCount >> 24)};
        mmioWrite(*file, reinterpret_cast<const char *>(le), 4);
        mmioAscend(*file, &fact, 0);
    }
    mmioAscend(*file, &top, 0);
    // The handle is cleared only here. After an earlier failure it is still set, which is how
    // FreeWaveWriter knows to close it.
    MMRESULT closed = mmioClose(*file, 0);
    *file = nullptr;
    return closed == 0 ? 0 : kWaveFailed;
}

namespace {

UINT FramesWritten(const WaveWriter *writer) {
    // With 4000 bytes at 4 per block this gives 1000; a block size of 0 gives 0 instead of a
    // division by zero.
    return writer->blockAlign ? writer->bytesWritten / writer->blockAlign : 0;
}

} // namespace

WaveWriter *CreateWaveWriter() { return static_cast<WaveWriter *>(std::calloc(1, sizeof(WaveWriter))); }

int OpenWaveWriter(WaveWriter *writer, const char *path, const WAVEFORMATEX *format) {
    // A file still open is finished first, while the byte count and block size are still its own.
    if (writer->file)
        CloseWaveWriter(writer, FramesWritten(writer));
    writer->bytesWritten = 0;
    writer->blockAlign = format->nBlockAlign;
    if (CreateWaveFile(path, &writer->file, format, &writer->data, &writer->riff) != 0)
        return kWaveFailed;
    if (BeginWaveData(writer->file, &writer->data, &writer->io) != 0) {
        mmioClose(writer->file, 0);
        writer->file = nullptr;
        return kWaveFailed;
    }
    return 0;
}

int WriteWaveWriter(WaveWriter *writer, UINT count, const uint8_t *bytes, UINT *written) {
    int r = WriteWaveData(writer->file, count, bytes, &writer->data, written, &writer->io);
    // Bytes that went into the buffer before a failure are counted too, so the total matches what
    // was copied.
    writer->bytesWritten += *written;
    return r;
}

int CloseWaveWriter(WaveWriter *writer, UINT sampleCount) {
    if (!writer->file)
        return 0;
    return CloseWaveFile(&writer->file, &writer->data, &writer->riff, &writer->io, sampleCount);
}

void FreeWaveWriter(WaveWriter *writer) {
    if (!writer)
        return;
    if (writer->file) {
        CloseWaveWriter(writer, FramesWritten(writer));
        if (writer->file) // closing failed part-way: drop the file as it stands
            mmioClose(writer->file, 0);
    }
    std::free(writer);
}
