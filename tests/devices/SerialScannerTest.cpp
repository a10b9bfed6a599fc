// The serial scanner against a pseudo-terminal standing in for the scanner's port.
#include "SerialScanner.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace {

// openpty gives a connected pair of descriptors. The scanner opens the slave by its path, and the
// test writes to the master as if it were the scanner.
class SerialScannerPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[256] = {};
        // openpty writes the slave's device path into `name`.
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        devicePath = QString::fromLocal8Bit(name);
    }
    void TearDown() override
    {
        // Both descriptors start at -1, so a failed SetUp leaves nothing to close.
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }

    // Plays the scanner: writes bytes into the line.
    void send(const std::string& bytes)
    {
        // Bytes written to the master appear as input on the slave, which is where the scanner
        // reads.
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Waits until `spy` has at least `n` entries.
    static bool waitFor(QSignalSpy& spy, int n)
    {
        // QSignalSpy::wait returns false after 5000 ms without a new signal, so a missing signal
        // fails the test instead of hanging it.
        while (spy.count() < n)
            if (!spy.wait(5000))
                return false;
        return true;
    }

    // Waits until the terminal holds exactly `n` unread bytes.
    bool waitUntilQueued(int n)
    {
        // Polls for up to about 5 s (500 × 10 ms) while spinning the event loop. FIONREAD on the
        // slave counts the bytes still waiting there, which proves that input written while the
        // scanner was closed has not been consumed.
        for (int i = 0; i < 500; ++i) {
            int queued = -1;
            if (::ioctl(slave, FIONREAD, &queued) == 0 && queued == n)
                return true;
            QTest::qWait(10);
        }
        return false;
    }

    SerialScanner::DeviceLookup lookup()
    {
        // Only port 3 maps to the pseudo-terminal. Every other port gets an empty path, which
        // OpenScanner answers with 1.
        return [this](int port) { return port == 3 ? devicePath : QString(); };
    }

    int master = -1;
    int slave = -1;
    QString devicePath;
};

TEST_F(SerialScannerPty, DeliversCodesAndNoReadsLineByLine)
{
    SerialScanner scanner(lookup(), SerialScannerConfig{});
    QSignalSpy read(&scanner, &ScannerComponent::BarcodeRead);
    QSignalSpy misread(&scanner, &ScannerComponent::Misread);
    ASSERT_EQ(scanner.OpenScanner(3, 3), 0);

    send(" 2403052407012345 \r\n");
    ASSERT_TRUE(waitFor(read, 1));
    EXPECT_EQ(read.at(0).at(0).toString(), QStringLiteral("2403052407012345"));
    // The second argument of BarcodeRead is 0 for this read.
    EXPECT_EQ(read.at(0).at(1).value<int16_t>(), 0);

    send("NOREAD\r");
    ASSERT_TRUE(waitFor(misread, 1));
    // A line matching the no-read text is reported with reason 1.
    EXPECT_EQ(misread.at(0).at(0).value<int16_t>(), 1);
    send("\n24030524070123");  // the LF completes CR LF; the code arrives in parts
    send("4567\n");
    ASSERT_TRUE(waitFor(read, 2));
    // The two writes join into one 18-character code (14 + 4), because the framer keeps the
    // partial line between reads.
    EXPECT_EQ(read.at(1).at(0).toString(), QStringLiteral("240305240701234567"));

    // 100 digits exceed the length limit and "12\x01" holds a control byte. Each gives a Misread,
    // which makes three in all, and neither gives a BarcodeRead.
    send(std::string(100, '9') + "\n" + "12\x01\n");
    ASSERT_TRUE(waitFor(misread, 3));
    EXPECT_EQ(read.count(), 2);
    EXPECT_EQ(misread.count(), 3);
    // The about text names the device that was opened.
    EXPECT_TRUE(scanner.AboutBox().contains(devicePath));
}

// Closing drops the buffered "999", so it never joins a later line. Reopening discards the "111\n"
// that waited in the terminal. "ERR" is the configured no-read text.
TEST_F(SerialScannerPty, CloseDropsThePartialLineAndReopenDropsStaleInput)
{
    SerialScannerConfig config;
    config.noReadText = QStringLiteral("ERR");
    SerialScanner scanner(lookup(), config);
    QSignalSpy read(&scanner, &ScannerComponent::BarcodeRead);
    QSignalSpy misread(&scanner, &ScannerComponent::Misread);
    ASSERT_EQ(scanner.OpenScanner(3, 2), 0);
    send("000\n999");  // a line and half of the next one
    ASSERT_TRUE(waitFor(read, 1));
    scanner.CloseScanner();
    send("111\n");  // read by nobody while closed
    // 4 bytes is exactly "111\n", still unread while the scanner is closed.
    ASSERT_TRUE(waitUntilQueued(4));
    ASSERT_EQ(scanner.OpenScanner(3, 2), 0);
    send("222\nERR\n");
    // Lines are handled in order, so once the Misread for "ERR" arrives, "222" has already been
    // delivered.
    ASSERT_TRUE(waitFor(misread, 1));
    ASSERT_EQ(read.count(), 2);
    EXPECT_EQ(read.at(0).at(0).toString(), QStringLiteral("000"));
    EXPECT_EQ(read.at(1).at(0).toString(), QStringLiteral("222"));
}

TEST_F(SerialScannerPty, OpenFailsWithoutDevice)
{
    SerialScanner scanner(lookup(), SerialScannerConfig{});
    EXPECT_EQ(scanner.OpenScanner(0, 3), 1);   // port 0: not configured
    EXPECT_EQ(scanner.OpenScanner(5, 3), 1);   // no device for this port
    // The lookup returns a path that does not exist, so the open itself fails and returns 2,
    // unlike a missing mapping, which returns 1.
    SerialScanner missing([](int) { return QStringLiteral("/dev/tessano-no-such-tty"); }, SerialScannerConfig{});
    EXPECT_EQ(missing.OpenScanner(1, 3), 2);
    // Without a lookup function, every port counts as unmapped and returns 1.
    SerialScanner noLookup(nullptr, SerialScannerConfig{});
    EXPECT_EQ(noLookup.OpenScanner(1, 3), 1);
}

} // namespace
