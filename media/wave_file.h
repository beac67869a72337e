// WAVE files: the reader with its chunk search and the writer whose sizes are fixed when
// it is closed. Both work through the layer's buffered RIFF functions. Results are 0 or
// kWaveFailed; the reader never shows anything.
#pragma once

#include <cstdint>

#include "platform/sound/dsound.h"
#include "platform/sound/riff.h"

constexpr int kWaveFailed = DSERR_GENERIC;

struct WaveReader {
    WAVEFORMATEX *format; // 18 + extra bytes, owned
    HMMIO file;
    MMCKINFO data; // its cksize counts the bytes still to read
    MMCKINFO riff;
};

struct WaveWriter {
    HMMIO file;
    MMCKINFO data;
    MMCKINFO riff;
    MMIOINFO io;
    uint32_t bytesWritten;
    uint16_t blockAlign;
};

// ---- Reader ----------------------------------------------------------------------------------
int OpenWaveFile(const char *path, HMMIO *file, WAVEFORMATEX **format, MMCKINFO *riff);
int ReadWaveFormatChunk(HMMIO file, MMCKINFO *riff, WAVEFORMATEX **format);
// A "data" chunk that runs past the end of the file is refused.
int SeekWaveData(HMMIO file, MMCKINFO *data, MMCKINFO *riff);
int ReadWaveData(HMMIO file, UINT count, uint8_t *destination, MMCKINFO *data, UINT *read);

WaveReader *CreateWaveReader();
int OpenWaveReader(WaveReader *reader, const char *path);
int RewindWaveReader(WaveReader *reader);
int ReadWaveReader(WaveReader *reader, UINT count, uint8_t *destination, UINT *read);
void CloseWaveReader(WaveReader *reader);
void FreeWaveReader(WaveReader *reader);

// ---- Writer ----------------------------------------------------------------------------------
int CreateWaveFile(const char *path, HMMIO *file, const WAVEFORMATEX *format, MMCKINFO *data, MMCKINFO *riff);
int WriteWaveHeader(HMMIO file, MMCKINFO *data, MMCKINFO *riff, const WAVEFORMATEX *format);
int BeginWaveData(HMMIO file, MMCKINFO *data, MMIOINFO *io);
int WriteWaveData(HMMIO file, UINT count, const uint8_t *bytes, MMCKINFO *data, UINT *written, MMIOINFO *io);
int CloseWaveFile(HMMIO *file, MMCKINFO *data, MMCKINFO *riff, MMIOINFO *io, UINT sampleCount);

WaveWriter *CreateWaveWriter();
int OpenWaveWriter(WaveWriter *writer, const char *path, const WAVEFORMATEX *format);
int WriteWaveWriter(WaveWriter *writer, UINT count, const uint8_t *bytes, UINT *written);
int CloseWaveWriter(WaveWriter *writer, UINT sampleCount);
// Closes the file with the sample frames written so far, then frees the writer.
void FreeWaveWriter(WaveWriter *writer);
