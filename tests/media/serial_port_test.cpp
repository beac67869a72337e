// The RS-232C port layer over the serial kit: the settings it starts with, opening with
// its two failure boxes, closing, draining and the transfer wrappers. The device is the
// slave end of a pseudo-terminal pair, named by the layer's serial-device setting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "media/media.h"
#include "platform/serial/serial.h"
#include "platform/settings.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "tests/platform/headless_fixture.h"

namespace {

// Declared first: the settings are process-wide and no other test has set them yet.
TEST(SerialPortSettings, StartWithTheirInitialValues) {
    EXPECT_EQ(SerialGetIoAddress(), 0x2F8);
    EXPECT_EQ(SerialGetIrq(), 3);
    // Code 7 names no rate, so opening with this starting value ends in SERIAL_ERR_BAD_BAUD; a
    // usable code has to be stored first.
    EXPECT_EQ(SerialGetBaudCode(), 7);
    EXPECT_EQ(SerialGetParity(), 0);
    EXPECT_EQ(SerialGetDataLength(), 3);
    EXPECT_EQ(SerialGetStopBits(), 0);
    EXPECT_EQ(SerialGetReceiveBufferSize(), 4096);
    EXPECT_EQ(SerialGetTransmitBufferSize(), 2048);
    EXPECT_EQ(SerialIsPortOpen(), 0);
}

// The test holds both ends: the master plays the far side of the cable, and its own slave
// descriptor reads back the line settings that the layer made.
class SerialPort : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        TestResetDialogHooks();
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        // ptsname returns a pointer to storage it reuses, so the path is copied into a string at
        // once.
        slavePath_ = ptsname(master_);
        // Terminal settings belong to the device and not to a descriptor, so this one sees what
        // the layer sets through its own.
        slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        plat::Settings().serialDevice = slavePath_;
        // What the configuration stores for 9600 bps, no parity, 8 data bits, 1 stop bit.
        SerialSetAddress(0x2F8);
        // The settings are process-wide; a baud code left over from another test would otherwise
        // decide whether this one can open.
        SerialSetIrq(3);
        SerialSetBaudCode(2048);
        SerialSetParityCode(0);
        SerialSetDataBitsCode(3);
        SerialSetStopBitsCode(0);
        SerialSetReceiveBufferSize(4096);
        SerialSetTransmitBufferSize(2048);
    }
    void TearDown() override {
        // An open port would carry its flag into the next test. The descriptors are still -1 if an
        // ASSERT stopped SetUp early, since TearDown runs even then.
        if (SerialIsPortOpen())
            SerialClosePort();
        if (slave_ >= 0)
            close(slave_);
        if (master_ >= 0)
            close(master_);
        HeadlessTest::TearDown();
    }
    speed_t LineSpeed() {
        termios tio{};
        EXPECT_EQ(tcgetattr(slave_, &tio), 0);
        return cfgetospeed(&tio);
    }
    // Waits (without sleeping) until fd has something to read.
    static bool Readable(int fd) {
        // A timeout after 2000 ms gives 0 and an error gives -1; both count as not readable, so a
        // lost byte cannot hang a test.
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 2000) == 1;
    }
    // Draining as every closer does it: poll until all is out, at most 65535 times.
    static int Drain() {
        // The result is the number of calls made: 1 when the first finds all data out, 65535 when
        // the limit is reached. A nonzero error code ends the loop too.
        int polls = 1;
        while (SerialIsAllDataOut() == 0 && polls < 65535)
            polls++;
        return polls;
    }

    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

TEST_F(SerialPort, OpeningConfiguresTheLineAndLeavesThePortOpen) {
    ASSERT_EQ(SerialOpenPort(), 0);
    EXPECT_EQ(SerialIsPortOpen(), 1);
    EXPECT_EQ(TestMessageBoxCount(), 0);
    EXPECT_EQ(LineSpeed(), static_cast<speed_t>(B9600));
}

// The layer's own flag and the kit's port are separate states, and both are checked. A second
// close still reaches the kit, and the flag stays 0.
TEST_F(SerialPort, ClosingAfterTheDrainClearsTheFlagAndReleasesThePort) {
    ASSERT_EQ(SerialOpenPort(), 0);
    ASSERT_EQ(SerialPutString("AT\r"), 0);
    EXPECT_LT(Drain(), 65535);
    EXPECT_EQ(SerialClosePort(), 0);
    EXPECT_EQ(SerialIsPortOpen(), 0);
    EXPECT_EQ(SerialIsAllDataOut(), SERIAL_ERR_NOT_OPEN) << "the kit's port is closed too";
    EXPECT_EQ(SerialClosePort(), SERIAL_ERR_NOT_OPEN) << "the kit's result is passed on";
    EXPECT_EQ(SerialIsPortOpen(), 0);
}

TEST_F(SerialPort, AnAbsentDeviceShowsTheHardwareBoxAndReturnsTheKitsError) {
    plat::Settings().serialDevice = "/nonexistent/ttyS1";
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(SerialOpenPort(), SERIAL_ERR_NO_DEVICE);
    ASSERT_EQ(TestMessageBoxCount(), 1);
    MessageBoxRecord box = TestLastMessageBox();
    EXPECT_EQ(box.text, "Check RS232C H/W options");
    EXPECT_EQ(box.caption, "Operation failed!");
    EXPECT_EQ(box.owner, 0u);
    EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK));
    EXPECT_EQ(SerialIsPortOpen(), 0);
}

TEST_F(SerialPort, AnAddressOfNoPortShowsTheHardwareBox) {
    // With no device named, the address has to select the port, and 0x300 selects none.
    plat::Settings().serialDevice.clear();
    SerialSetAddress(0x300);
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(SerialOpenPort(), SERIAL_ERR_NO_DEVICE);
    ASSERT_EQ(TestMessageBoxCount(), 1);
    EXPECT_EQ(TestLastMessageBox().text, "Check RS232C H/W options");
    EXPECT_EQ(SerialIsPortOpen(), 0);
}

// Here the device can be opened and only the line format is refused, so SerialOpenPort has to undo
// the open before it returns the error.
TEST_F(SerialPort, ARefusedLineFormatShowsTheSoftwareBoxAndReleasesThePort) {
    SerialSetBaudCode(7); // the code the layer starts with names no rate
    TestQueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(SerialOpenPort(), SERIAL_ERR_BAD_BAUD);
    ASSERT_EQ(TestMessageBoxCount(), 1);
    MessageBoxRecord box = TestLastMessageBox();
    EXPECT_EQ(box.text, "Check RS232C S/W options");
    EXPECT_EQ(box.caption, "Operation failed!");
    EXPECT_EQ(box.owner, 0u);
    EXPECT_EQ(SerialIsPortOpen(), 0);
    EXPECT_EQ(SerialIsAllDataOut(), SERIAL_ERR_NOT_OPEN);

    SerialSetBaudCode(8192);
    EXPECT_EQ(SerialOpenPort(), 0) << "the port was released, so it opens again";
    EXPECT_EQ(LineSpeed(), static_cast<speed_t>(B19200));
}

TEST_F(SerialPort, SettersKeepValuesForTheNextOpenOnly) {
    ASSERT_EQ(SerialOpenPort(), 0);
    // Code 16384 stands for 38400 bps. The setter only stores it, so the line stays at 9600 until
    // the port is closed and opened again.
    SerialSetBaudCode(16384);
    EXPECT_EQ(SerialGetBaudCode(), 16384);
    EXPECT_EQ(LineSpeed(), static_cast<speed_t>(B9600)) << "the open port is untouched";
    Drain();
    SerialClosePort();
    ASSERT_EQ(SerialOpenPort(), 0);
    EXPECT_EQ(LineSpeed(), static_cast<speed_t>(B38400));
}

// Unlike SerialSetBaudCode, this acts on the open line: 512 gives 4800 bps at once. The refused 7
// leaves 512 stored, so setting and line still agree.
TEST_F(SerialPort, ChangeBaudKeepsTheCodeOnlyWhenTheKitTakesIt) {
    ASSERT_EQ(SerialOpenPort(), 0);
    EXPECT_EQ(SerialChangeBaud(512), 0);
    EXPECT_EQ(SerialGetBaudCode(), 512);
    EXPECT_EQ(LineSpeed(), static_cast<speed_t>(B4800));
    EXPECT_EQ(SerialChangeBaud(7), SERIAL_ERR_BAD_BAUD);
    EXPECT_EQ(SerialGetBaudCode(), 512);
}

TEST_F(SerialPort, PutStringOnAClosedPortReturnsZeroWithoutTheKit) {
    // The kit would answer SERIAL_ERR_NOT_OPEN.
    EXPECT_EQ(SerialPutString("x"), 0);
    EXPECT_EQ(SerialPutByte('x'), SERIAL_ERR_NOT_OPEN);
}

TEST_F(SerialPort, SentAndReceivedBytesPassThroughTheOpenPort) {
    ASSERT_EQ(SerialOpenPort(), 0);
    EXPECT_EQ(SerialPutString("AB"), 0);
    EXPECT_EQ(SerialPutByte('C'), 0);
    std::string got;
    char buf[16];
    // The bytes can arrive split over several reads, so the loop gathers until it has three, times
    // out or fails to read.
    while (got.size() < 3 && Readable(master_)) {
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, "ABC");

    ASSERT_EQ(write(master_, "xyz", 3), 3);
    // The wait lets the bytes cross the pair before the layer counts them. In canonical mode they
    // would stay unreadable until a newline, so the open must have turned that off.
    ASSERT_TRUE(Readable(slave_));
    EXPECT_EQ(SerialBytesInReceiveBuffer(), 3);
    // Peeking leaves the x in place for SerialGetByte; SerialGetString then takes the y, and the z
    // remains for the flush to drop.
    EXPECT_EQ(SerialPeekChar(), 'x');
    EXPECT_EQ(SerialGetByte(), 'x');
    EXPECT_EQ(SerialGetString(1, buf), 1);
    EXPECT_EQ(buf[0], 'y');
    EXPECT_EQ(SerialIsReceiveBufferEmpty(), 0);
    EXPECT_EQ(SerialFlushReceiveBuffer(), 1);
    EXPECT_EQ(SerialIsReceiveBufferEmpty(), 1);
    EXPECT_EQ(SerialFlushReceiveBuffer(), 0) << "an empty buffer drops nothing";
}

TEST_F(SerialPort, BufferSizeSettersReturnWhatTheyStore) {
    EXPECT_EQ(SerialSetReceiveBufferSize(512), 512);
    EXPECT_EQ(SerialSetTransmitBufferSize(256), 256);
    EXPECT_EQ(SerialGetReceiveBufferSize(), 512);
    EXPECT_EQ(SerialGetTransmitBufferSize(), 256);
    EXPECT_EQ(SerialOpenPort(), 0);
}

} // namespace
