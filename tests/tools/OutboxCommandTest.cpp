// tessano-cli outbox: the pallets that wait beside a state file, found from the state file or
// from the settings, a damaged one named as such, and wrong calls refused.
#include "CTessanoDoc.h"
#include "FixedText.h"
#include "OutboxCommand.h"
#include "PalletOutbox.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Exit code and both captured streams of one command run; json() parses stdout as a JSON object,
// and output that is not a JSON object yields an empty object, so key lookups then read as missing
// values rather than failing.
struct Result {
    int code;
    QString out, err;
    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
};

// Runs the command in-process with string-backed streams; both QTextStreams are flushed before
// returning because they buffer, and the QStrings would otherwise be incomplete.
Result outbox(const QStringList& args)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    const int code = runOutboxCommand(args, o, e);
    o.flush();
    e.flush();
    return {code, out, err};
}

// Builds a print list for the job with the given number of identical barcode entries, each
// counting one package.
CPrintList pallet(uint32_t job, int packages, uint8_t idByte)
{
    CPrintList list;
    list.jobNumber = job;
    fixedtext::set(list.articleNumber, "TP-0300-1030");
    for (int i = 0; i < packages; ++i) {
        BarcodeFields f{};
        f.jobNumber = static_cast<int32_t>(job);
        f.day = 17;
        f.month = 5;
        f.packageCount = 1;
        fixedtext::set(f.codeText, "240517300314100100");
        fixedtext::set(f.batch, "C240517007");
        list.Add(f, 0, 0);
    }
    // idByte 0 leaves the hand-over id unset; any other value fills every byte with it, so 0xAB
    // later shows as the key "ab" repeated sixteen times.
    if (idByte != 0) {
        CPrintList::HandOverId id{};
        id.fill(idByte);
        list.setHandOverId(id);
    }
    return list;
}

class OutboxCommandTest : public ::testing::Test {
protected:
    // Puts two pallets in the outbox derived from the state file path: job 41001 with three
    // packages and a key, then job 41003 with two packages and no key. The order of Add is the
    // order the list test expects as numbers 1 and 2.
    OutboxCommandTest()
    {
        state = dir.filePath(QStringLiteral("Tessano.tsn"));
        PalletOutbox box(PalletOutbox::FolderFor(state), doc);
        CPrintList first = pallet(41001, 3, 0xAB);
        CPrintList second = pallet(41003, 2, 0);
        EXPECT_TRUE(box.Add(first));
        EXPECT_TRUE(box.Add(second));
        // Kept for the damaged-pallet test, which writes files straight into this folder.
        folder = box.Folder();
    }

    QTemporaryDir dir;
    CTessanoDoc doc;
    QString state;
    QString folder;
};

TEST_F(OutboxCommandTest, ListsAndShowsTheWaitingPalletsOldestFirst)
{
    const Result listed = outbox({QStringLiteral("list"), QStringLiteral("--state"), state});
    ASSERT_EQ(listed.code, 0) << listed.err.toStdString();
    const QJsonObject json = listed.json();
    // The outbox lies beside the state file and takes its base name: Tessano.tsn gives
    // Tessano.outbox in the same directory.
    EXPECT_EQ(json[QStringLiteral("folder")].toString(), dir.filePath(QStringLiteral("Tessano.outbox")));
    EXPECT_EQ(json[QStringLiteral("count")].toInt(), 2);
    const QJsonArray pallets = json[QStringLiteral("pallets")].toArray();
    ASSERT_EQ(pallets.size(), 2);
    const QJsonObject first = pallets[0].toObject();
    EXPECT_EQ(first[QStringLiteral("number")].toInt(), 1);
    EXPECT_EQ(first[QStringLiteral("jobNumber")].toInt(), 41001);
    EXPECT_EQ(first[QStringLiteral("packages")].toInt(), 3);
    EXPECT_EQ(first[QStringLiteral("articleNumber")].toString(), QStringLiteral("TP-0300-1030"));
    // Sixteen bytes of 0xAB give thirty-two hex digits; a pallet without an id reports an empty
    // string rather than leaving the key out.
    EXPECT_EQ(first[QStringLiteral("handOverKey")].toString(), QStringLiteral("ab").repeated(16));
    EXPECT_EQ(pallets[1].toObject()[QStringLiteral("handOverKey")].toString(), QString());
    // A pallet that loads carries no "problem" key at all.
    EXPECT_FALSE(first.contains(QStringLiteral("problem")));

    // show takes the 1-based number from the listing, so 2 is the second pallet added, job 41003
    // with its two entries.
    const Result shown = outbox({QStringLiteral("show"), QStringLiteral("2"), QStringLiteral("--state"), state});
    ASSERT_EQ(shown.code, 0) << shown.err.toStdString();
    EXPECT_EQ(shown.json()[QStringLiteral("jobNumber")].toInt(), 41003);
    EXPECT_EQ(shown.json()[QStringLiteral("entries")].toArray().size(), 2);
    EXPECT_EQ(shown.json()[QStringLiteral("entries")].toArray()[0].toObject()[QStringLiteral("codeText")].toString(),
              QStringLiteral("240517300314100100"));

    // A number past the last pallet exits with 1, a failed lookup, not with 2, which the
    // wrong-calls test expects for usage errors.
    const Result none = outbox({QStringLiteral("show"), QStringLiteral("9"), QStringLiteral("--state"), state});
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(none.err.contains(QStringLiteral("wartet keine Palette 9"))) << none.err.toStdString();
}

// Without --state the state file is the one the settings name ("Save Path").
TEST_F(OutboxCommandTest, FindsTheOutboxOfTheConfiguredStateFile)
{
    // Writes a settings file whose Paths/Save Path names the fixture's state file; commit returns
    // an empty string on success.
    const QString ini = dir.filePath(QStringLiteral("Tessano.ini"));
    SettingsStore store(ini);
    store.writeText(QStringLiteral("Paths"), QStringLiteral("Save Path"), state);
    ASSERT_TRUE(store.commit().isEmpty());

    const Result listed = outbox({QStringLiteral("list"), QStringLiteral("--config"), ini});
    ASSERT_EQ(listed.code, 0) << listed.err.toStdString();
    // The report echoes the state file it resolved, which proves the lookup went through the
    // settings.
    EXPECT_EQ(listed.json()[QStringLiteral("stateFile")].toString(), state);
    EXPECT_EQ(listed.json()[QStringLiteral("count")].toInt(), 2);
}

// A waiting pallet that does not load fails the listing, which still names it, and what the
// station has set aside is listed too. An empty or missing outbox is no failure.
TEST_F(OutboxCommandTest, DamagedPalletFailsTheListAndIsNamed)
{
    // Written as two header lines and a single stray byte, and numbered 3 so it sorts after the
    // two good pallets.
    QFile damaged(QDir(folder).filePath(QStringLiteral("Palette-000003.tsn")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("Tessano Version 1.0 \r\nPrint List for Tessano\r\n\x01");
    damaged.close();
    // A name with a suffix after .tsn is not a waiting pallet; it is expected only under setAside.
    QFile aside(QDir(folder).filePath(QStringLiteral("Palette-000001.tsn.defekt-20240517-081500")));
    ASSERT_TRUE(aside.open(QIODevice::WriteOnly));
    aside.close();

    const Result listed = outbox({QStringLiteral("list"), QStringLiteral("--state"), state});
    EXPECT_EQ(listed.code, 1);
    const QJsonArray pallets = listed.json()[QStringLiteral("pallets")].toArray();
    // The two good pallets plus the damaged one, which is last as number 3; the set-aside file is
    // not counted here.
    ASSERT_EQ(pallets.size(), 3);
    EXPECT_TRUE(pallets[2].toObject()[QStringLiteral("problem")].toString().startsWith(QStringLiteral("Keine gültige Liste")));
    EXPECT_EQ(listed.json()[QStringLiteral("setAside")].toArray().size(), 1);
    // show refuses the damaged pallet with exit code 1 as well.
    EXPECT_EQ(outbox({QStringLiteral("show"), QStringLiteral("3"), QStringLiteral("--state"), state}).code, 1);

    // A state path in a directory that does not exist has no outbox either; that still lists with
    // exit 0 and count 0.
    const Result empty = outbox({QStringLiteral("list"), QStringLiteral("--state"), dir.filePath(QStringLiteral("x/Neu.tsn"))});
    EXPECT_EQ(empty.code, 0);
    EXPECT_EQ(empty.json()[QStringLiteral("count")].toInt(), 0);
}

// Each call is malformed: no subcommand, an unknown one, show without a number or with "null" or
// "-1", --state without a value, an unknown option, --state together with --config, and list with
// a stray argument.
TEST(OutboxCommand, WrongCallsDoNothing)
{
    const std::vector<QStringList> calls = {
        {},
        {QStringLiteral("leeren")},
        {QStringLiteral("show")},
        {QStringLiteral("show"), QStringLiteral("null")},
        {QStringLiteral("show"), QStringLiteral("-1")},
        {QStringLiteral("list"), QStringLiteral("--state")},
        {QStringLiteral("list"), QStringLiteral("--farbe"), QStringLiteral("rot")},
        {QStringLiteral("list"), QStringLiteral("--state"), QStringLiteral("a.tsn"), QStringLiteral("--config"),
         QStringLiteral("b.ini")},
        {QStringLiteral("list"), QStringLiteral("2")},
    };
    for (const QStringList& call : calls) {
        const Result r = outbox(call);
        EXPECT_EQ(r.code, 2) << call.join(QLatin1Char(' ')).toStdString();
        // A refused call writes nothing to stdout, only the usage line to stderr.
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(QStringLiteral("Aufruf: tessano-cli outbox")));
    }
}

} // namespace
