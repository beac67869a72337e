// The serial kit over termios, driven against a pseudo-terminal pair: the kit opens the
// slave end (named by the serial-device setting), the test holds the master end and a
// second descriptor of the slave to read the line settings back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "platform/serial/serial.h"
#include "platform/settings.h"
#include "tests/case_names.h"

namespace {

// The kit's index of the port, which is separate from the I/O address passed to InitializePort.
const int kPort = 0;

class SerialPty : public ::testing::Test {
  protected:
    // The slave can be opened only after grantpt and unlockpt have prepared it. O_NOCTTY keeps the
    // pair from becoming the controlling terminal of the test process.
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        // ptsname answers with a buffer that a later call may overwrite, so the name is copied
        // into a string.
        slavePath_ = ptsname(master_);
        // The test's own descriptor also keeps the slave end open while the kit closes and reopens
        // its port.
        slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        savedDevice_ = plat::Settings().serialDevice;
        plat::Settings().serialDevice = slavePath_;
    }
    void TearDown() override {
        // The result is ignored because a test may have closed the port already or never opened
        // it.
        UnInitializePort(kPort);
        plat::Settings().serialDevice = savedDevice_;
        if (slave_ >= 0)
            close(slave_);
        if (master_ >= 0)
            close(master_);
    }

    // Opens the port with fixed arguments except for the receive buffer size. The address 0x2F8
    // does not choose the device here, because the serial-device setting takes precedence.
    int Open(int16_t receiveSize = 4096) {
        return InitializePort(kPort, 0, 0x2F8, 3, 0, 0, receiveSize, 2048, 0);
    }
    // Line settings belong to the terminal and not to a descriptor, so what the kit sets through
    // its own descriptor can be read through this one.
    termios LineSettings() {
        termios tio{};
        EXPECT_EQ(tcgetattr(slave_, &tio), 0);
        return tio;
    }
    // Waits (without sleeping) until fd has something to read.
    static bool Readable(int fd) {
        pollfd p{fd, POLLIN, 0};
        // Gives up after two seconds. A hang-up or an error condition on fd also makes poll return
        // 1, which is why ReadMaster still checks what read returns.
        return poll(&p, 1, 2000) == 1;
    }
    // Collects until want bytes have come, the line stays silent for two seconds or read fails.
    // One read may bring more than was asked for, so comparing the whole result also catches
    // surplus bytes.
    std::string ReadMaster(size_t want) {
        std::string got;
        char buf[64];
        while (got.size() < want && Readable(master_)) {
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
    // Waits until the bytes have arrived at the slave end, because the kit reads without waiting
    // and could otherwise find the line still empty. It returns void, as the ASSERT macros
    // require.
    void WriteMaster(const std::string &bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ASSERT_TRUE(Readable(slave_));
    }

    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::string savedDevice_;
};

TEST_F(SerialPty, OpeningGivesARawLineThatIgnoresModemLines) {
    ASSERT_EQ(Open(), 0);
    termios tio = LineSettings();
    // CLOCAL is what makes the line ignore the modem's carrier signal, and CREAD lets it receive.
    EXPECT_TRUE(tio.c_cflag & CLOCAL);
    EXPECT_TRUE(tio.c_cflag & CREAD);
    EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(tio.c_oflag & OPOST);
    // With both VMIN and VTIME at 0, a read returns at once with whatever is there, even if that
    // is nothing, so asking an idle port for a byte cannot block.
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
}

// An open port refuses to be opened again until it is closed, and closing it twice reports that it
// was not open.
TEST_F(SerialPty, OpenPortRefusesASecondOpenAndClosesOnce) {
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(Open(), SERIAL_ERR_ALREADY_OPEN);
    EXPECT_EQ(UnInitializePort(kPort), 0);
    EXPECT_EQ(UnInitializePort(kPort), SERIAL_ERR_NOT_OPEN);
    EXPECT_EQ(Open(), 0) << "a closed port opens again";
}

// A pseudo-terminal keeps the speed, the stop bits and the odd-parity bit of what is set,
// but always reports 8 data bits and no parity; the parity check and the 7-bit strip of
// the input flags show those two.
struct LineFormatCase {
    const char *name;
    // The codes handed to the kit; the fields after them are what the terminal should then report.
    WORD baud, parity, dataLength, stopBits;
    speed_t speed;
    bool parityOn, parityOdd, sevenBits, twoStopBits;
};

// Listed by its name rather than as a byte dump.
void PrintTo(const LineFormatCase &c, std::ostream *os) {
    *os << c.name;
}

class SerialLineFormat : public SerialPty, public ::testing::WithParamInterface<LineFormatCase> {};

TEST_P(SerialLineFormat, CodesBecomeTheLineSettings) {
    const LineFormatCase &c = GetParam();
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(SetPortCharacteristics(kPort, c.baud, c.parity, c.dataLength, c.stopBits, SERIAL_PROTOCOL_NONE),
              0);
    termios tio = LineSettings();
    EXPECT_EQ(cfgetospeed(&tio), c.speed);
    EXPECT_EQ(cfgetispeed(&tio), c.speed);
    EXPECT_EQ((tio.c_iflag & INPCK) != 0, c.parityOn);
    // The odd bit means something only while parity is on, so it is left unchecked otherwise.
    if (c.parityOn) {
        EXPECT_EQ((tio.c_cflag & PARODD) != 0, c.parityOdd);
    }
    EXPECT_EQ((tio.c_iflag & ISTRIP) != 0, c.sevenBits);
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStopBits);
    EXPECT_FALSE(tio.c_cflag & CRTSCTS);
    EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF));

    // 0xC1 is 1100 0001. With 7 data bits the top bit is stripped and 0x41 arrives; with 8 it
    // stays 0xC1, returned as a positive number and not sign-extended.
    WriteMaster("\xC1");
    EXPECT_EQ(GetByte(kPort), c.sevenBits ? 0x41 : 0xC1);
}

// The codes are written as plain numbers, so the table pins their values independently of the
// header's constants. In the second row 256 selects 2400 baud, 1 odd parity, 2 seven data bits and
// 1 two stop bits.
INSTANTIATE_TEST_SUITE_P(
    Codes, SerialLineFormat,
    ::testing::Values(
        LineFormatCase{"1200 no parity 8 data 1 stop", 64, 0, 3, 0, B1200, false, false, false, false},
        LineFormatCase{"2400 odd 7 data 2 stop", 256, 1, 2, 1, B2400, true, true, true, true},
        LineFormatCase{"4800 even 8 data 1 stop", 512, 2, 3, 0, B4800, true, false, false, false},
        LineFormatCase{"9600 no parity 7 data 2 stop", 2048, 0, 2, 1, B9600, false, false, true, true},
        LineFormatCase{"19200 odd 8 data 2 stop", 8192, 1, 3, 1, B19200, true, true, false, true},
        LineFormatCase{"38400 even 7 data 1 stop", 16384, 2, 2, 0, B38400, true, false, true, false}),
    [](const ::testing::TestParamInfo<LineFormatCase> &info) { return CaseName(info.param.name); });

TEST_F(SerialPty, ChangingTheBaudKeepsTheRestOfTheFormat) {
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(SetPortCharacteristics(kPort, SERIAL_BAUD_9600, SERIAL_PARITY_ODD, SERIAL_DATA_7, SERIAL_STOP_2,
                                     SERIAL_PROTOCOL_NONE),
              0);
    // SetBaud must change the speed alone. The format set before uses odd parity, 7 data bits and
    // 2 stop bits, so a reset to a plain format would show in the flags below.
    ASSERT_EQ(SetBaud(kPort, SERIAL_BAUD_38400), 0);
    termios tio = LineSettings();
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B38400));
    EXPECT_EQ(tio.c_cflag & (PARODD | CSTOPB), static_cast<tcflag_t>(PARODD | CSTOPB));
    EXPECT_EQ(tio.c_iflag & (INPCK | ISTRIP), static_cast<tcflag_t>(INPCK | ISTRIP));
    // A refused code leaves the last good speed in force.
    EXPECT_EQ(SetBaud(kPort, 7), SERIAL_ERR_BAD_BAUD);
    tio = LineSettings();
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B38400));
}

struct BadCodeCase {
    const char *name;
    WORD baud, parity, dataLength, stopBits, protocol;
    int error;
};

// Listed by its name rather than as a byte dump.
void PrintTo(const BadCodeCase &c, std::ostream *os) {
    *os << c.name;
}

class SerialBadCode : public SerialPty, public ::testing::WithParamInterface<BadCodeCase> {};

TEST_P(SerialBadCode, IsRefusedAndLeavesTheLineAlone) {
    const BadCodeCase &c = GetParam();
    ASSERT_EQ(Open(), 0);
    // Puts the line into a known format first, so that a partly applied bad request would differ
    // from it.
    ASSERT_EQ(SetPortCharacteristics(kPort, SERIAL_BAUD_2400, SERIAL_PARITY_EVEN, SERIAL_DATA_8,
                                     SERIAL_STOP_1, SERIAL_PROTOCOL_NONE),
              0);
    termios before = LineSettings();
    // The codes are passed together and must be checked before anything is set: one bad code may
    // not let the other, valid ones through.
    EXPECT_EQ(SetPortCharacteristics(kPort, c.baud, c.parity, c.dataLength, c.stopBits, c.protocol), c.error);
    termios after = LineSettings();
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
}

// Each row expects the error that belongs to the code it spoils. Data length 1, for instance, is
// refused, while 2 and 3 are the lengths accepted in the table of line formats.
INSTANTIATE_TEST_SUITE_P(
    Codes, SerialBadCode,
    ::testing::Values(BadCodeCase{"initial baud code 7", 7, 0, 3, 0, 4, SERIAL_ERR_BAD_BAUD},
                      BadCodeCase{"parity 3", 2048, 3, 3, 0, 4, SERIAL_ERR_BAD_PARITY},
                      BadCodeCase{"data length 1", 2048, 0, 1, 0, 4, SERIAL_ERR_BAD_DATA_LENGTH},
                      BadCodeCase{"stop bits 2", 2048, 0, 3, 2, 4, SERIAL_ERR_BAD_STOP_BITS},
                      BadCodeCase{"protocol 0", 2048, 0, 3, 0, 0, SERIAL_ERR_BAD_PROTOCOL}),
    [](const ::testing::TestParamInfo<BadCodeCase> &info) { return CaseName(info.param.name); });

TEST_F(SerialPty, SentBytesReachTheOtherEndAndTheLineDrains) {
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(SetPortCharacteristics(kPort, SERIAL_BAUD_9600, SERIAL_PARITY_NONE, SERIAL_DATA_8,
                                     SERIAL_STOP_1, SERIAL_PROTOCOL_NONE),
              0);
    EXPECT_EQ(PutString(kPort, "ATZ\r"), 0);
    // A byte with all bits set and a zero byte must pass like text, neither changed nor taken as
    // an end.
    EXPECT_EQ(PutByte(kPort, 0xFF), 0);
    EXPECT_EQ(PutByte(kPort, 0x00), 0);
    // The length 6 is given explicitly, since a string built from the bare literal would stop at
    // its zero byte.
    EXPECT_EQ(ReadMaster(6), std::string("ATZ\r\xFF\x00", 6)) << "bytes pass unchanged (raw line)";
    int polls = 0;
    // The count is bounded so that a line that does not drain fails the test instead of hanging
    // it.
    while (IsAllDataOut(kPort) == 0 && polls < 65535)
        polls++;
    EXPECT_EQ(IsAllDataOut(kPort), 1);
}

TEST_F(SerialPty, ReceivedBytesArePeekedTakenAndCounted) {
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(IsReceiveBufferEmpty(kPort), 1);
    // An empty buffer is reported by a code of its own, both when taking and when peeking.
    EXPECT_EQ(GetByte(kPort), SERIAL_ERR_EMPTY);
    EXPECT_EQ(PeekChar(kPort), SERIAL_ERR_EMPTY);
    WriteMaster("hello");
    EXPECT_EQ(BytesInReceiveBuffer(kPort), 5);
    EXPECT_EQ(IsReceiveBufferEmpty(kPort), 0);
    EXPECT_EQ(PeekChar(kPort), 'h');
    EXPECT_EQ(PeekChar(kPort), 'h') << "peeking leaves the byte";
    EXPECT_EQ(GetByte(kPort), 'h');
    char buf[8] = {};
    // After 'h' is taken, "ello" is left. Asking for 3 gives "ell", and asking for 8 then gives
    // the single 'o': GetString returns how many bytes it delivered, not how many were wanted.
    EXPECT_EQ(GetString(kPort, 3, buf), 3);
    EXPECT_STREQ(buf, "ell");
    EXPECT_EQ(GetString(kPort, 8, buf), 1);
    EXPECT_EQ(buf[0], 'o');
    EXPECT_EQ(IsReceiveBufferEmpty(kPort), 1);
}

// With room for 4, "abcd" is buffered and "ef" stays behind. Taking 'a' and 'b' frees two places,
// which the next count fills with 'e' and 'f', so it is 4 again and the bytes still come out in
// order.
TEST_F(SerialPty, ReceiveBufferHoldsItsSizeAndWrapsAround) {
    ASSERT_EQ(Open(4), 0);
    WriteMaster("abcdef");
    EXPECT_EQ(BytesInReceiveBuffer(kPort), 4) << "the rest waits in the device";
    EXPECT_EQ(GetByte(kPort), 'a');
    EXPECT_EQ(GetByte(kPort), 'b');
    EXPECT_EQ(BytesInReceiveBuffer(kPort), 4);
    char buf[8] = {};
    EXPECT_EQ(GetString(kPort, 8, buf), 4);
    EXPECT_STREQ(buf, "cdef");
}

TEST_F(SerialPty, ClosingDropsWhatWasNotTaken) {
    ASSERT_EQ(Open(), 0);
    WriteMaster("xyz");
    // Counting first moves the bytes from the device into the kit's buffer, so the reopened port
    // would show them if closing kept that buffer.
    ASSERT_EQ(BytesInReceiveBuffer(kPort), 3);
    ASSERT_EQ(UnInitializePort(kPort), 0);
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(BytesInReceiveBuffer(kPort), 0);
}

// Zero and negative sizes are both refused, and the refusal leaves the port closed.
TEST_F(SerialPty, BufferSizesMustBePositive) {
    EXPECT_EQ(InitializePort(kPort, 0, 0x2F8, 3, 0, 0, 0, 2048, 0), SERIAL_ERR_BAD_BUFFER);
    EXPECT_EQ(InitializePort(kPort, 0, 0x2F8, 3, 0, 0, 4096, -1, 0), SERIAL_ERR_BAD_BUFFER);
    EXPECT_EQ(IsAllDataOut(kPort), SERIAL_ERR_NOT_OPEN);
}

// ---- Devices ---------------------------------------------------------------------------

struct AddressCase {
    const char *name;
    WORD ioAddress;
    const char *device;
};

// Listed by its name rather than as a byte dump.
void PrintTo(const AddressCase &c, std::ostream *os) {
    *os << c.name;
}

class SerialAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(SerialAddress, PicksTheDeviceOfThatPort) {
    std::string saved = plat::Settings().serialDevice;
    // Clearing the setting lets the I/O address decide. Once the setting is filled it wins for
    // every address, even 0x300, which has no port behind it.
    plat::Settings().serialDevice.clear();
    EXPECT_EQ(SerialDevicePath(GetParam().ioAddress), GetParam().device);
    plat::Settings().serialDevice = "/dev/ttyUSB0";
    EXPECT_EQ(SerialDevicePath(GetParam().ioAddress), "/dev/ttyUSB0") << "the setting wins";
    // Reached on failures too, because the checks above are EXPECT and do not leave the test.
    plat::Settings().serialDevice = saved;
}

// The second and third ports are easily swapped: 0x2F8 is ttyS1 and 0x3E8 is ttyS2. An address
// outside the four gives an empty path.
INSTANTIATE_TEST_SUITE_P(Ports, SerialAddress,
                         ::testing::Values(AddressCase{"first port", 0x3F8, "/dev/ttyS0"},
                                           AddressCase{"second port", 0x2F8, "/dev/ttyS1"},
                                           AddressCase{"third port", 0x3E8, "/dev/ttyS2"},
                                           AddressCase{"fourth port", 0x2E8, "/dev/ttyS3"},
                                           AddressCase{"no port there", 0x300, ""}),
                         [](const ::testing::TestParamInfo<AddressCase> &info) {
                             return CaseName(info.param.name);
                         });

// Needs no pseudo-terminal, since these tests expect opening to fail. It still closes the port
// afterwards, so that an open that succeeds by mistake does not reach the next test.
class SerialNoDevice : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = plat::Settings().serialDevice; }
    void TearDown() override {
        UnInitializePort(kPort);
        plat::Settings().serialDevice = saved_;
    }
    std::string saved_;
};

TEST_F(SerialNoDevice, AnAbsentDeviceFailsAndLeavesThePortClosed) {
    plat::Settings().serialDevice = "/nonexistent/ttyS9";
    EXPECT_EQ(InitializePort(kPort, 0, 0x2F8, 3, 0, 0, 4096, 2048, 0), SERIAL_ERR_NO_DEVICE);
    // A failed open must leave no half-open state, so the later calls all answer that the port is
    // not open.
    EXPECT_EQ(IsAllDataOut(kPort), SERIAL_ERR_NOT_OPEN);
    EXPECT_EQ(PutString(kPort, "x"), SERIAL_ERR_NOT_OPEN);
    EXPECT_EQ(UnInitializePort(kPort), SERIAL_ERR_NOT_OPEN);
}

TEST_F(SerialNoDevice, AnAddressOfNoPortFails) {
    // With a setting in place the address would not be looked at, so it is cleared first.
    plat::Settings().serialDevice.clear();
    EXPECT_EQ(InitializePort(kPort, 0, 0x300, 3, 0, 0, 4096, 2048, 0), SERIAL_ERR_NO_DEVICE);
}

TEST_F(SerialNoDevice, AFileThatIsNoTerminalIsRefused) {
    // A writable array, because mkstemp replaces the X characters with the name it picked.
    char path[] = "/tmp/serial-not-a-tty-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    plat::Settings().serialDevice = path;
    // The file exists and can be opened, so the refusal has to come from its not being a terminal,
    // and its code differs from that for an absent device.
    EXPECT_EQ(InitializePort(kPort, 0, 0x2F8, 3, 0, 0, 4096, 2048, 0), SERIAL_ERR_NOT_A_PORT);
    EXPECT_EQ(IsAllDataOut(kPort), SERIAL_ERR_NOT_OPEN);
    unlink(path);
}

// Tries the first index past the end and one below zero. GetByte reports the bad index too, rather
// than a port that is not open.
TEST_F(SerialNoDevice, PortIndexOutsideTheKitIsRefused) {
    EXPECT_EQ(InitializePort(SERIAL_PORT_COUNT, 0, 0x2F8, 3, 0, 0, 4096, 2048, 0), SERIAL_ERR_BAD_PORT);
    EXPECT_EQ(InitializePort(-1, 0, 0x2F8, 3, 0, 0, 4096, 2048, 0), SERIAL_ERR_BAD_PORT);
    EXPECT_EQ(GetByte(SERIAL_PORT_COUNT), SERIAL_ERR_BAD_PORT);
}

} // namespace
