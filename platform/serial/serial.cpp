/*
 * Keeps a fixed table of ports, each with a file descriptor and a ring of received bytes, and
 * drives them through termios. InitializePort must succeed first; the other port calls look the
 * slot up through OpenPort and fail on a closed one. Sending writes straight to the descriptor.
 * Receiving happens only inside the receive calls: PulledPort moves waiting bytes into the ring,
 * then the call counts, reads or takes them from its head. Errors are negative, so callers must
 * test the sign before using a result as a flag, count or byte.
 */
#include "platform/serial/serial.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "platform/settings.h"

namespace {

// An fd of -1 marks a closed port. The stored bytes start at head and run for count, wrapping at
// received.size(); count alone tells full from empty, as the next write place equals head in both
// cases.
struct SerialPort {
    int fd = -1;
    WORD ioAddress = 0;
    WORD irq = 0; // kept for the caller's sake only
    int16_t transmitBufferSize = 0;
    // Received bytes not yet taken: a ring of the receive buffer's size.
    std::vector<BYTE> received;
    size_t head = 0;
    size_t count = 0;
};

SerialPort g_ports[SERIAL_PORT_COUNT];

SerialPort *OpenPort(int port, int *error) {
    if (port < 0 || port >= SERIAL_PORT_COUNT) {
        *error = SERIAL_ERR_BAD_PORT;
        return nullptr;
    }
    if (g_ports[port].fd < 0) {
        *error = SERIAL_ERR_NOT_OPEN;
        return nullptr;
    }
    return &g_ports[port];
}

} // namespace

std::string SerialDevicePath(WORD ioAddress) {
    // The setting is looked at first, so while it is set, ports given different addresses get the
    // same device.
    const std::string &named = plat::Settings().serialDevice;
    if (!named.empty())
        return named;
    switch (ioAddress) {
    case 0x3F8:
        return "/dev/ttyS0";
    case 0x2F8:
        return "/dev/ttyS1";
    case 0x3E8:
        return "/dev/ttyS2";
    case 0x2E8:
        return "/dev/ttyS3";
    default:
        return std::string();
    }
}

namespace {

bool BaudSpeed(WORD code, speed_t *speed) {
    switch (code) {
    case SERIAL_BAUD_1200:
        *speed = B1200;
        return true;
    case SERIAL_BAUD_2400:
        *speed = B2400;
        return true;
    case SERIAL_BAUD_4800:
        *speed = B4800;
        return true;
    case SERIAL_BAUD_9600:
        *speed = B9600;
        return true;
    case SERIAL_BAUD_19200:
        *speed = B19200;
        return true;
    case SERIAL_BAUD_38400:
        *speed = B38400;
        return true;
    default:
        return false;
    }
}

int SetTermios(int fd, const termios &tio) {
    return tcsetattr(fd, TCSANOW, &tio) == 0 ? 0 : SERIAL_ERR_IO;
}

// Moves what the device has into the receive buffer, as far as it has room.
int Pull(SerialPort &p) {
    const size_t size = p.received.size();
    // Each read fills one unbroken stretch. With size 8, head 2 and count 3, tail is 5 and room 3;
    // once those 3 arrive, tail wraps to 0 and room is 2, up to head. At count 8 the loop stops
    // without reading further.
    while (p.count < size) {
        size_t tail = (p.head + p.count) % size;
        size_t room = (tail >= p.head) ? size - tail : p.head - tail;
        if (room > size - p.count)
            room = size - p.count;
        ssize_t n = read(p.fd, p.received.data() + tail, room);
        if (n > 0) {
            p.count += static_cast<size_t>(n);
            continue;
        }
        if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        if (errno == EINTR)
            continue;
        return SERIAL_ERR_IO;
    }
    return 0;
}

int WriteAll(int fd, const void *data, size_t size) {
    const BYTE *bytes = static_cast<const BYTE *>(data);
    while (size > 0) {
        // A write may take only part of the data, so the rest goes out in further rounds; one
        // interrupted by a signal is tried again.
        ssize_t n = write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return SERIAL_ERR_IO;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

// The open port after what the device has was moved into its buffer.
SerialPort *PulledPort(int port, int *error) {
    SerialPort *p = OpenPort(port, error);
    if (!p)
        return nullptr;
    // Bytes pulled before a failure stay in the ring, though this call gives only the error.
    if (int r = Pull(*p); r != 0) {
        *error = r;
        return nullptr;
    }
    return p;
}

// The open port and the line speed a baud code names, or the error for either.
int PortAndSpeed(int port, WORD baudCode, SerialPort **p, speed_t *speed) {
    int error = 0;
    *p = OpenPort(port, &error);
    if (!*p)
        return error;
    if (!BaudSpeed(baudCode, speed))
        return SERIAL_ERR_BAD_BAUD;
    return 0;
}

// The line's current settings with the speed set for both directions.
int SettingsAtSpeed(int fd, speed_t speed, termios *tio) {
    if (tcgetattr(fd, tio) != 0)
        return SERIAL_ERR_IO;
    cfsetispeed(tio, speed);
    cfsetospeed(tio, speed);
    return 0;
}

} // namespace

// Works on a local descriptor and fills the slot only after the last step that can fail, so a
// failed call closes what it opened and leaves the port closed.
int InitializePort(int port, int, WORD ioAddress, WORD irq, int, int, int16_t receiveBufferSize,
                   int16_t transmitBufferSize, int) {
    if (port < 0 || port >= SERIAL_PORT_COUNT)
        return SERIAL_ERR_BAD_PORT;
    SerialPort &p = g_ports[port];
    if (p.fd >= 0)
        return SERIAL_ERR_ALREADY_OPEN;
    if (receiveBufferSize <= 0 || transmitBufferSize <= 0)
        return SERIAL_ERR_BAD_BUFFER;
    std::string path = SerialDevicePath(ioAddress);
    if (path.empty())
        return SERIAL_ERR_NO_DEVICE;
    // Without O_NONBLOCK the open would wait for a carrier on a modem line.
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return SERIAL_ERR_NO_DEVICE;
    termios tio;
    if (!isatty(fd) || tcgetattr(fd, &tio) != 0) {
        close(fd);
        return SERIAL_ERR_NOT_A_PORT;
    }
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    // Reads return at once with what has arrived; with that, the descriptor can block
    // again, so a write waits only while the output queue is full instead of failing.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    int flags = fcntl(fd, F_GETFL);
    if (SetTermios(fd, tio) != 0 || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return SERIAL_ERR_IO;
    }
    // Drops bytes queued before the line was set up, which would otherwise be read as fresh input.
    tcflush(fd, TCIOFLUSH);
    p.fd = fd;
    p.ioAddress = ioAddress;
    p.irq = irq;
    p.transmitBufferSize = transmitBufferSize;
    p.received.assign(static_cast<size_t>(receiveBufferSize), 0);
    p.head = 0;
    p.count = 0;
    return 0;
}

// All codes are checked before the line is touched. The new format is then built on the current
// settings and applied in one SetTermios call, so the raw mode from InitializePort stays.
int SetPortCharacteristics(int port, WORD baudCode, WORD parityCode, WORD dataLengthCode, WORD stopBitsCode,
                           WORD protocol) {
    SerialPort *p = nullptr;
    speed_t speed;
    if (int error = PortAndSpeed(port, baudCode, &p, &speed); error != 0)
        return error;
    if (parityCode > SERIAL_PARITY_EVEN)
        return SERIAL_ERR_BAD_PARITY;
    if (dataLengthCode != SERIAL_DATA_7 && dataLengthCode != SERIAL_DATA_8)
        return SERIAL_ERR_BAD_DATA_LENGTH;
    if (stopBitsCode != SERIAL_STOP_1 && stopBitsCode != SERIAL_STOP_2)
        return SERIAL_ERR_BAD_STOP_BITS;
    if (protocol != SERIAL_PROTOCOL_NONE)
        return SERIAL_ERR_BAD_PROTOCOL;

    termios tio;
    if (int error = SettingsAtSpeed(p->fd, speed, &tio); error != 0)
        return error;
    // The old format bits must go first: after 7 data bits, odd parity and 2 stop bits, a switch
    // to 8 bits, no parity and 1 stop bit would otherwise keep PARENB, PARODD, CSTOPB and ISTRIP.
    tio.c_cflag &= ~(PARENB | PARODD | CSIZE | CSTOPB | CRTSCTS);
    tio.c_iflag &= ~(INPCK | ISTRIP | IXON | IXOFF | IXANY);
    if (parityCode != SERIAL_PARITY_NONE) {
        tio.c_cflag |= PARENB;
        tio.c_iflag |= INPCK;
        if (parityCode == SERIAL_PARITY_ODD)
            tio.c_cflag |= PARODD;
    }
    tio.c_cflag |= dataLengthCode == SERIAL_DATA_7 ? CS7 : CS8;
    // A line that is not a UART (a pseudo-terminal) stays at 8 bits whatever CSIZE says;
    // stripping keeps its received bytes to 7 bits all the same.
    if (dataLengthCode == SERIAL_DATA_7)
        tio.c_iflag |= ISTRIP;
    if (stopBitsCode == SERIAL_STOP_2)
        tio.c_cflag |= CSTOPB;
    return SetTermios(p->fd, tio);
}

int SetBaud(int port, WORD baudCode) {
    SerialPort *p = nullptr;
    speed_t speed;
    if (int error = PortAndSpeed(port, baudCode, &p, &speed); error != 0)
        return error;
    // Reads the line's settings back, so parity, data length and stop bits keep their earlier
    // values.
    termios tio;
    if (int error = SettingsAtSpeed(p->fd, speed, &tio); error != 0)
        return error;
    return SetTermios(p->fd, tio);
}

int UnInitializePort(int port) {
    int error = 0;
    SerialPort *p = OpenPort(port, &error);
    if (!p)
        return error;
    // The slot is reset even when close fails, so the port counts as closed and may be opened
    // again.
    int result = close(p->fd) == 0 ? 0 : SERIAL_ERR_IO;
    *p = SerialPort{};
    return result;
}

int IsAllDataOut(int port) {
    int error = 0;
    SerialPort *p = OpenPort(port, &error);
    if (!p)
        return error;
    int queued = 0;
    if (ioctl(p->fd, TIOCOUTQ, &queued) != 0)
        return SERIAL_ERR_IO;
    if (queued > 0)
        return 0;
    // A UART may still be shifting out its last byte; devices without one (a
    // pseudo-terminal) do not answer this and count as empty.
    unsigned int lineStatus = 0;
    if (ioctl(p->fd, TIOCSERGETLSR, &lineStatus) == 0 && !(lineStatus & TIOCSER_TEMT))
        return 0;
    return 1;
}

int PutByte(int port, BYTE value) {
    int error = 0;
    SerialPort *p = OpenPort(port, &error);
    if (!p)
        return error;
    return WriteAll(p->fd, &value, 1);
}

int PutString(int port, const char *text) {
    int error = 0;
    SerialPort *p = OpenPort(port, &error);
    if (!p)
        return error;
    if (!text)
        return 0;
    return WriteAll(p->fd, text, std::strlen(text));
}

int IsReceiveBufferEmpty(int port) {
    int error = 0;
    SerialPort *p = PulledPort(port, &error);
    if (!p)
        return error;
    return p->count == 0 ? 1 : 0;
}

int BytesInReceiveBuffer(int port) {
    int error = 0;
    SerialPort *p = PulledPort(port, &error);
    if (!p)
        return error;
    // Fits an int: the ring is no larger than the int16_t size given to InitializePort, at most
    // 32767.
    return static_cast<int>(p->count);
}

int PeekChar(int port) {
    int error = 0;
    SerialPort *p = PulledPort(port, &error);
    if (!p)
        return error;
    if (p->count == 0)
        return SERIAL_ERR_EMPTY;
    // Bytes are unsigned, so 0xFF comes back as 255 and cannot be mistaken for a negative error.
    return p->received[p->head];
}

int GetByte(int port) {
    // PeekChar does the port check, the pull and the empty check. After a result of 0 or more the
    // slot is open with count at least 1, so g_ports can be indexed directly.
    int value = PeekChar(port);
    if (value < 0)
        return value;
    SerialPort &p = g_ports[port];
    p.head = (p.head + 1) % p.received.size();
    p.count--;
    return value;
}

int GetString(int port, int maxCount, char *buffer) {
    int error = 0;
    SerialPort *p = PulledPort(port, &error);
    if (!p)
        return error;
    int taken = 0;
    // There is one pull and no waiting for more, so asking for 300 with a 256-byte ring yields at
    // most 256. A null buffer or a maxCount of 0 or less takes nothing, and the bytes stay for a
    // later call.
    while (taken < maxCount && p->count > 0 && buffer) {
        buffer[taken++] = static_cast<char>(p->received[p->head]);
        p->head = (p->head + 1) % p->received.size();
        p->count--;
    }
    return taken;
}
