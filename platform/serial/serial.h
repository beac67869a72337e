// The serial-communication kit: one RS-232C port per port index, over termios.
//
// The port's I/O address picks the device the way the PC numbers its ports: 0x3F8 is
// the first (/dev/ttyS0), 0x2F8 the second, 0x3E8 the third, 0x2E8 the fourth. The
// setting TAVIREX_SERIAL_DEVICE names another device instead, whatever the address.
// The IRQ is kept and has no meaning here.
//
// Results: 0 (or a count, a byte, a flag) on success, a negative SERIAL_ERR_ code on
// failure. Calls come from one thread; the kit has no lock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

enum : int {
    SERIAL_ERR_BAD_PORT = -1,        // port index out of range
    SERIAL_ERR_NO_DEVICE = -2,       // the address names no port, or the device is absent
    SERIAL_ERR_NOT_A_PORT = -3,      // the device is not a terminal
    SERIAL_ERR_ALREADY_OPEN = -4,    // InitializePort on an open port
    SERIAL_ERR_NOT_OPEN = -5,        // any other call on a closed port
    SERIAL_ERR_BAD_BAUD = -6,        // unknown baud code
    SERIAL_ERR_BAD_PARITY = -7,      // unknown parity code
    SERIAL_ERR_BAD_DATA_LENGTH = -8, // unknown data-length code
    SERIAL_ERR_BAD_STOP_BITS = -9,   // unknown stop-bits code
    SERIAL_ERR_BAD_PROTOCOL = -10,   // unknown protocol code
    SERIAL_ERR_BAD_BUFFER = -11,     // buffer size not above 0
    SERIAL_ERR_IO = -12,             // the device refused a read, write or setting
    SERIAL_ERR_EMPTY = -13,          // nothing received
};

// Ports 0..SERIAL_PORT_COUNT-1.
enum : int { SERIAL_PORT_COUNT = 4 };

// Baud codes: one bit per rate.
enum : WORD {
    SERIAL_BAUD_1200 = 64,
    SERIAL_BAUD_2400 = 256,
    SERIAL_BAUD_4800 = 512,
    SERIAL_BAUD_9600 = 2048,
    SERIAL_BAUD_19200 = 8192,
    SERIAL_BAUD_38400 = 16384,
};
// Parity codes.
enum : WORD { SERIAL_PARITY_NONE = 0, SERIAL_PARITY_ODD = 1, SERIAL_PARITY_EVEN = 2 };
// Data-length codes.
enum : WORD { SERIAL_DATA_7 = 2, SERIAL_DATA_8 = 3 };
// Stop-bits codes.
enum : WORD { SERIAL_STOP_1 = 0, SERIAL_STOP_2 = 1 };
// Protocol codes: 4 is a plain line without handshake, the only one there is.
enum : WORD { SERIAL_PROTOCOL_NONE = 4 };

// The device InitializePort opens for an address; empty when the address names none.
std::string SerialDevicePath(WORD ioAddress);

// Opens the port's device (raw, receiver on, modem lines ignored) without waiting for a
// carrier. The reserved arguments are passed as 0. The receive buffer holds what has
// arrived until it is taken; the transmit size is kept (the system's own output queue
// does the buffering).
int InitializePort(int port, int reserved1, WORD ioAddress, WORD irq, int reserved2, int reserved3,
                   int16_t receiveBufferSize, int16_t transmitBufferSize, int reserved4);
// Sets the line format. Nothing changes when any code is unknown.
int SetPortCharacteristics(int port, WORD baudCode, WORD parityCode, WORD dataLengthCode, WORD stopBitsCode,
                           WORD protocol);
// Sets the speed alone.
int SetBaud(int port, WORD baudCode);
// Closes the port and drops what was received and not taken.
int UnInitializePort(int port);
// 1 when everything sent has left the port, 0 while some waits, or an error.
int IsAllDataOut(int port);

// Sending: 0 when the bytes are queued for the line.
int PutByte(int port, BYTE value);
int PutString(int port, const char *text); // up to the terminating zero, which is not sent

// Receiving: what the device has is moved into the receive buffer first.
// 1 when the receive buffer is empty, 0 when not, or an error.
int IsReceiveBufferEmpty(int port);
int BytesInReceiveBuffer(int port);
// The next byte (0..255), taken or left in place; SERIAL_ERR_EMPTY when there is none.
int GetByte(int port);
int PeekChar(int port);
// Takes up to maxCount bytes into buffer (no terminating zero) and returns how many.
int GetString(int port, int maxCount, char *buffer);
