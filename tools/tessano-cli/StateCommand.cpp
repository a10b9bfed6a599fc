/*
 * Implements "state show", "state check" and "state demo" on a state file. readStateFile decodes
 * the file into a CPrintList with CTessanoDoc::Decode. When decoding succeeds, it reads the file a
 * second time with CTessanoDoc::Read to learn whether the list is the whole file. problemOf turns
 * the outcome into one message, empty when the file is fine. check prints only that message, show
 * prints the decoded list as JSON with its version line and any problem, and demo writes a fixed
 * sample list with CTessanoDoc::Save.
 */
#include "StateCommand.h"

#include "CTessanoDoc.h"
#include "RecordJson.h"

#include "BarcodeCodec.h"
#include "FixedText.h"

#include <QFile>
#include <QJsonDocument>

#include <cstdio>

namespace {

struct StateFile {
    CPrintList list;
    std::string versionLine;
    // Starts as Reset, but when the file cannot be opened the error text is what counts, because
    // problemOf checks error before result.
    CPrintList::LoadResult result = CPrintList::LoadResult::Reset;
    QString error;  // set when the file could not be read at all
    bool wholeFile = true;  // nothing follows the list
};

StateFile readStateFile(const QString& path)
{
    StateFile state;
    QFile file(path);
    if (!file.exists()) {
        state.error = QStringLiteral("Datei nicht gefunden: %1").arg(path);
        return state;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        state.error = QStringLiteral("Datei kann nicht gelesen werden: %1").arg(path);
        return state;
    }
    const QByteArray data = file.readAll();
    state.result = CTessanoDoc::Decode(std::string(data.constData(), std::size_t(data.size())),
                                       state.list, &state.versionLine);
    // The station reads a file only when the list is all of it: data behind it (a lowered
    // entry count, say) makes it set the file aside, and the check must say so too.
    CPrintList whole;
    // The second read happens only when decoding succeeded. For Reset or Truncated, wholeFile
    // stays true, since problemOf already reports those cases by their result.
    state.wholeFile = state.result != CPrintList::LoadResult::Loaded
                      || CTessanoDoc().Read(path, whole) == CTessanoDoc::ReadResult::Loaded;
    return state;
}

QString problemOf(const StateFile& state)
{
    if (!state.error.isEmpty())
        return state.error;
    switch (state.result) {
    case CPrintList::LoadResult::Loaded:
        // The version line is not checked, as on load.
        if (!state.wholeFile)
            return QStringLiteral("Keine gültige Liste: hinter der Liste folgen weitere Daten.");
        return {};
    case CPrintList::LoadResult::Reset:
        return QStringLiteral("Keine gültige Liste: Kennung oder Version der Liste passt nicht.");
    case CPrintList::LoadResult::Truncated:
        return QStringLiteral("Keine gültige Liste: die Datei endet mitten in der Liste.");
    }
    // Reached only for a result outside the three handled values.
    return {};
}

// A pallet in progress: twelve packages of one job, the first eight finished.
int writeDemo(const QString& path, QTextStream& err)
{
    CPrintList list;
    list.platesPerPackage = 50;
    list.packagesPerPallet = 30;
    list.format1 = 745;
    list.format2 = 605;
    fixedtext::set(list.articleNumber, "4711-0605-0745");
    fixedtext::set(list.articleText, "Offsetplatte positiv 0,30 mm 745 x 605");
    fixedtext::set(list.connectionCode, "LP3");
    // Builds twelve codes, i from 0 to 11: "261212", then 28+i/4 in two digits (28, 29 or 30),
    // "07", then i%3, then 31415 in five digits. For example, i=0 gives "2612122807031415" and i=5
    // gives "2612122907231415", 16 characters that fit the 35-byte buffer with the terminator.
    for (int i = 0; i < 12; ++i) {
        char code[35];
        std::snprintf(code, sizeof code, "261212%02d07%d%05d", 28 + i / 4, i % 3, 31415);
        BarcodeFields fields{};
        String2Struct(code, fields);
        fixedtext::set(fields.codeText, code);
        fixedtext::set(fields.batch, "2612120731");
        fields.packageCount = 1;
        // Entries 0 to 7 are marked done and 8 to 11 open.
        fields.done = i < 8;
        list.Add(fields, 0, 0);
    }
    // Save reports its messages through this callback to err; the exit code is 1 when Save returns
    // false.
    CTessanoDoc doc([&err](const QString& message) { err << message << '\n'; });
    return doc.Save(path, &list) ? 0 : 1;
}

} // namespace

int runStateCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // Each subcommand takes exactly one file argument, so anything other than two arguments is a
    // usage error.
    if (args.size() != 2 || (args[0] != QLatin1String("show") && args[0] != QLatin1String("check")
                             && args[0] != QLatin1String("demo"))) {
        err << "Aufruf: tessano-cli state show DATEI | state check DATEI | state demo DATEI\n";
        return 2;
    }
    if (args[0] == QLatin1String("demo"))
        return writeDemo(args[1], err);
    const StateFile state = readStateFile(args[1]);
    const QString problem = problemOf(state);
    if (args[0] == QLatin1String("check")) {
        if (!problem.isEmpty()) {
            err << problem << '\n';
            return 1;
        }
        return 0;
    }
    // For show, only an unreadable file stops the output. A file that decodes badly still prints
    // what was decoded, with "problem" set, and exits with 1.
    if (!state.error.isEmpty()) {
        err << state.error << '\n';
        return 1;
    }
    QJsonObject json = printListToJson(state.list);
    json.insert(QStringLiteral("versionLine"), QString::fromLatin1(state.versionLine));
    if (!problem.isEmpty())
        json.insert(QStringLiteral("problem"), problem);
    out << QJsonDocument(json).toJson(QJsonDocument::Indented);
    return problem.isEmpty() ? 0 : 1;
}
