// The RS-232C port: the settings the program holds for it and the thin layer over the
// serial kit that opens, closes and drains it.
#include "media/media.h"
#include "platform/serial/serial.h"
#include "platform/user/msgbox.h"

namespace {

// The kit's port index; never changed.
const int kPort = 0;

struct SerialSettings {
    int ioAddress = 0x2F8;
    int irq = 3;
    WORD baudCode = 7;
    int parity = 0;
    int dataLength = 3;
    int stopBits = 0;
    int receiveBufferSize = 4096;
    int transmitBufferSize = 2048;
    int open = 0;
};

SerialSettings g_serial;

} // namespace

int SerialOpenPort() {
    SerialSettings &s = g_serial;
    int r = InitializePort(kPort, 0, static_cast<WORD>(s.ioAddress), static_cast<WORD>(s.irq), 0, 0,
                           static_cast<int16_t>(s.receiveBufferSize),
                           static_cast<int16_t>(s.transmitBufferSize), 0);
    if (r != 0) {
        MessageBoxA(0, "Check RS232C H/W options", "Operation failed!", MB_OK);
        s.open = 0;
        UnInitializePort(kPort);
        return r;
    }
    r = SetPortCharacteristics(kPort, s.baudCode, static_cast<WORD>(s.parity),
                               static_cast<WORD>(s.dataLength), static_cast<WORD>(s.stopBits),
                               SERIAL_PROTOCOL_NONE);
    if (r != 0) {
        MessageBoxA(0, "Check RS232C S/W options", "Operation failed!", MB_OK);
        UnInitializePort(kPort);
        return r;
    }
    s.open = 1;
    return 0;
}

int SerialClosePort() {
    g_serial.open = 0;
    return UnInitializePort(kPort);
}

int SerialIsPortOpen() {
    return g_serial.open;
}

int SerialIsAllDataOut() {
    return IsAllDataOut(kPort);
}

void SerialSetAddress(int ioAddress) {
    g_serial.ioAddress = ioAddress;
}
void SerialSetIrq(int irq) {
    g_serial.irq = irq;
}
void SerialSetBaudCode(WORD code) {
    g_serial.baudCode = code;
}
void SerialSetParityCode(int code) {
    g_serial.parity = code;
}
void SerialSetDataBitsCode(int code) {
    g_serial.dataLength = code;
}
void SerialSetStopBitsCode(int code) {
    g_serial.stopBits = code;
}

int SerialGetIoAddress() {
    return g_serial.ioAddress;
}
int SerialGetIrq() {
    return g_serial.irq;
}
WORD SerialGetBaudCode() {
    return g_serial.baudCode;
}
int SerialGetParity() {
    return g_serial.parity;
}
int SerialGetDataLength() {
    return g_serial.dataLength;
}
int SerialGetStopBits() {
    return g_serial.stopBits;
}

int SerialSetReceiveBufferSize(int size) {
    g_serial.receiveBufferSize = size;
    return size;
}
int SerialSetTransmitBufferSize(int size) {
    g_serial.transmitBufferSize = size;
    return size;
}
int SerialGetReceiveBufferSize() {
    return g_serial.receiveBufferSize;
}
int SerialGetTransmitBufferSize() {
    return g_serial.transmitBufferSize;
}

int SerialChangeBaud(WORD code) {
    int r = SetBaud(kPort, code);
    if (r == 0)
        g_serial.baudCode = code;
    return r;
}

int SerialPeekChar() {
    return PeekChar(kPort);
}

int SerialPutByte(BYTE value) {
    return PutByte(kPort, value);
}

int SerialPutString(const char *text) {
    if (!g_serial.open)
        return 0;
    return PutString(kPort, text);
}

int SerialIsReceiveBufferEmpty() {
    return IsReceiveBufferEmpty(kPort);
}

int SerialBytesInReceiveBuffer() {
    return BytesInReceiveBuffer(kPort);
}

int SerialGetByte() {
    return GetByte(kPort);
}

int SerialGetString(int maxCount, char *buffer) {
    return GetString(kPort, maxCount, buffer);
}

int SerialFlushReceiveBuffer() {
    int dropped = 0;
    while (IsReceiveBufferEmpty(kPort) == 0) {
        GetByte(kPort);
        dropped++;
    }
    return dropped;
}
