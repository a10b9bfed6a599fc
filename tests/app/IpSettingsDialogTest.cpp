// "Einstellungen für IP Kommunikation" driven with key clicks.
#include "IpSettingsDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

namespace {

// Records a failure naming the widget when it is absent, but still returns the null pointer;
// callers dereference the result directly.
template <class W>
W* child(QWidget& dialog, const char* name)
{
    W* w = dialog.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

std::array<int, 4> shownAddress(IpSettingsDialog& d)
{
    return {child<QSpinBox>(d, "ipPart1SpinBox")->value(), child<QSpinBox>(d, "ipPart2SpinBox")->value(),
            child<QSpinBox>(d, "ipPart3SpinBox")->value(), child<QSpinBox>(d, "ipPart4SpinBox")->value()};
}

// The database names are fixed, and LabelsPortAndFields expects them back unchanged in the two
// line edits.
IpSettings current(const char* address)
{
    return {QString::fromLatin1(address), QStringLiteral("BARCODE"), QStringLiteral("BARCODEDB")};
}

struct AddressCase {
    const char* text;
    std::array<int, 4> shown;
};

TEST(IpSettingsDialogTest, ShowsTheAddressAsFourNumbers)
{
    const AddressCase cases[] = {
        {"192.168.10.20", {192, 168, 10, 20}},
        {" 10.0.0.1 ", {10, 0, 0, 1}},
        {"", {0, 0, 0, 0}},
        {"300.1.1.1", {0, 0, 0, 0}},
        {"1.2.3", {0, 0, 0, 0}},
        {"1..2.3", {0, 0, 0, 0}},
        {"server.local", {0, 0, 0, 0}},
    };
    for (const AddressCase& c : cases) {
        IpSettingsDialog dialog(current(c.text));
        EXPECT_EQ(shownAddress(dialog), c.shown) << c.text;
    }
}

TEST(IpSettingsDialogTest, LabelsPortAndFields)
{
    IpSettingsDialog dialog(current("192.168.10.20"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Einstellungen für IP Kommunikation"));
    for (const auto& [name, text] : {std::pair{"ipAddressLabel", "IP-Adresse des Servers"}, std::pair{"portLabel", "Portnummer"},
                                     std::pair{"defaultDbLabel", "Standard Datenbank"},
                                     std::pair{"backupDbLabel", "Backup Datenbank"}})
        EXPECT_EQ(child<QLabel>(dialog, name)->text(), QString::fromUtf8(text));
    QLineEdit* port = child<QLineEdit>(dialog, "portLineEdit");
    EXPECT_EQ(port->text(), QStringLiteral("1042"));
    EXPECT_TRUE(port->isReadOnly());
    EXPECT_EQ(child<QLineEdit>(dialog, "defaultDbLineEdit")->text(), QStringLiteral("BARCODE"));
    EXPECT_EQ(child<QLineEdit>(dialog, "backupDbLineEdit")->text(), QStringLiteral("BARCODEDB"));
    auto* buttons = child<QDialogButtonBox>(dialog, "buttonBox");
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(buttons->button(QDialogButtonBox::Ok)->isDefault());
}

TEST(IpSettingsDialogTest, TypedValuesComeBackWithOkAndThePortStays)
{
    IpSettingsDialog dialog(current("192.168.10.20"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // selectAll makes the typed "77" replace the old 10 instead of being added to it.
    QSpinBox* third = child<QSpinBox>(dialog, "ipPart3SpinBox");
    third->selectAll();
    QTest::keyClicks(third, QStringLiteral("77"));
    QLineEdit* backup = child<QLineEdit>(dialog, "backupDbLineEdit");
    backup->clear();
    QTest::keyClicks(backup, QStringLiteral("LINE 12/../DB"));  // only what a database name holds
    QLineEdit* standard = child<QLineEdit>(dialog, "defaultDbLineEdit");
    standard->clear();
    QTest::keyClicks(standard, QString(40, QLatin1Char('a')));
    QTest::keyClicks(child<QLineEdit>(dialog, "portLineEdit"), QStringLiteral("9"));
    // Return in a line edit triggers the default OK button and accepts the dialog with everything
    // typed so far.
    QTest::keyClick(backup, Qt::Key_Return);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const IpSettings s = dialog.settings();
    EXPECT_EQ(s.remoteIp, QStringLiteral("192.168.77.20"));
    EXPECT_EQ(s.backupDb, QStringLiteral("LINE12DB"));
    EXPECT_EQ(s.defaultDb, QString(31, QLatin1Char('a')));
    EXPECT_EQ(child<QLineEdit>(dialog, "portLineEdit")->text(), QStringLiteral("1042"));
}

TEST(IpSettingsDialogTest, EscapeCancels)
{
    IpSettingsDialog dialog(current("192.168.10.20"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Escape with a line edit focused rejects the dialog and hides it, with no button pressed.
    QTest::keyClick(child<QLineEdit>(dialog, "defaultDbLineEdit"), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
