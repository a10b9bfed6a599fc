// The journal of a shift, as a maintainer reads it afterwards: each package taken or refused
// with its code and why, pallet changes, and the machine held.
#include "ScenarioFixture.h"

#include "JournalEvent.h"

#include <QtGlobal>

namespace {

// One captured log message: its category, its text, and the journal fields that
// JournalEvent::pending() held at the moment the message was logged.
struct Logged {
    QString category;
    QString text;
    JournalFields fields;

    // Returns the first field of kind `which`, or an empty string if the message carried none, so
    // a missing field fails any comparison with a nonempty expected value.
    QString field(JournalField which) const
    {
        for (const auto& [f, value] : fields)
            if (f == which)
                return value;
        return {};
    }
};

// Target of record(); null outside a ShiftJournal test, so messages logged then are dropped
// instead of going into a destroyed vector.
std::vector<Logged>* logged = nullptr;

// Installed as the Qt message handler; it ignores the message type, so debug lines and warnings
// are recorded alike.
void record(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (logged)
        logged->push_back({QString::fromLatin1(context.category), text, JournalEvent::pending()});
}

class ShiftJournal : public ScenarioTest {
protected:
    // The pointer is set before the handler is installed, so the first message caught already has
    // a vector to go into.
    ShiftJournal() { logged = &events; previous = qInstallMessageHandler(record); }
    ~ShiftJournal() override
    {
        qInstallMessageHandler(previous);
        logged = nullptr;
    }
    // The first event whose text matches exactly, or null; later events with the same text are
    // never returned.
    const Logged* find(const QString& text) const
    {
        for (const Logged& e : events)
            if (e.text == text)
                return &e;
        return nullptr;
    }

    std::vector<Logged> events;
    QtMessageHandler previous = nullptr;
};

} // namespace

TEST_F(ShiftJournal, PackagesTakenAndRefusedAndThePalletChange)
{
    Station& st = run();
    ASSERT_TRUE(st.scanner().present(scenario::code(30)));
    st.ui.answerMessageBox(msgbox::IdOk);
    ASSERT_TRUE(st.scanner().present(scenario::code(30, scenario::kUnknownJob)));

    const Logged* taken = find(QStringLiteral("Paket angenommen"));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->category, QStringLiteral("tessano.intake"));
    EXPECT_EQ(taken->field(JournalField::PackageCode), scenario::code(30));
    EXPECT_EQ(taken->field(JournalField::Job), QString::number(scenario::kJob));
    EXPECT_EQ(taken->field(JournalField::Batch), QString::fromLatin1(scenario::kStoredBatch));

    const Logged* refused = find(QStringLiteral("Paket abgewiesen"));
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->field(JournalField::PackageCode), scenario::code(30, scenario::kUnknownJob));
    EXPECT_EQ(refused->field(JournalField::Reason), QStringLiteral("Unbekannter Auftrag"));

    // The Yes answer is queued before the command runs, so it is already waiting when the pallet
    // change asks.
    st.ui.answerMessageBox(msgbox::IdYes);
    st.view->ExecuteCommand(CommandId::PalletChange);
    const Logged* change = find(QStringLiteral("Palettenwechsel"));
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->category, QStringLiteral("tessano.pallet"));
    EXPECT_EQ(change->field(JournalField::Count), QStringLiteral("1"));
    EXPECT_NE(find(QStringLiteral("Maschine angehalten")), nullptr);
}
