/*
 * Implements the outbox command, which inspects the pallets waiting in the folder beside a
 * station's state file. parse fills a Call with the action, the pallet number and either a state
 * path or a config file. When no state path is given, it comes from the configured "Save Path".
 * runOutboxCommand builds a PalletOutbox for that folder with one CTessanoDoc that both the outbox
 * and the reads use. list reports every entry and the files set aside, and show prints one pallet
 * in full. Both write JSON, and a pallet that fails to load gives ExitFailure.
 */
#include "OutboxCommand.h"

#include "CSettings.h"
#include "CTessanoDoc.h"
#include "ExitCodes.h"
#include "InkJetParams.h"
#include "Latin1.h"
#include "PalletOutbox.h"
#include "RecordJson.h"
#include "SettingsIo.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct Call {
    QString action;
    // Zero means no number given yet; parse accepts only numbers above zero here.
    int number = 0;  // "show N"
    QString statePath;
    QString config;
};

void usage(QTextStream& err)
{
    err << "Aufruf: tessano-cli outbox list|show N [--state DATEI | --config DATEI]\n"
           "  list     die Paletten, die auf die Datenbank warten, als JSON\n"
           "  show N   die wartende Palette N mit ihren Paketen als JSON\n"
           "  --state  Zustandsdatei, neben der der Ordner liegt (sonst \"Save Path\" der\n"
           "           Einstellungen aus --config, TESSANO_CONFIG oder der Standarddatei)\n";
}

// Returns an error text, or an empty text when the call is complete.
QString parse(const QStringList& args, Call& call)
{
    for (int i = 0; i < args.size(); ++i) {
        QString word = args[i];
        if (word.startsWith(QLatin1String("--"))) {
            QString value;
            // Accepts both "--state=F" and "--state F"; unlike the db command, an empty value is
            // rejected in either form.
            if (const qsizetype eq = word.indexOf(QLatin1Char('=')); eq > 0) {
                value = word.mid(eq + 1);
                word = word.left(eq);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            }
            if (value.isEmpty())
                return QStringLiteral("Zur Option %1 fehlt der Wert.").arg(word);
            if (word == QLatin1String("--state"))
                call.statePath = value;
            else if (word == QLatin1String("--config"))
                call.config = value;
            else
                return QStringLiteral("Unbekannte Option: %1").arg(word);
        } else if (call.action.isEmpty()) {
            call.action = word;
        } else if (call.action == QLatin1String("show") && call.number == 0) {
            bool ok = false;
            call.number = word.toInt(&ok);
            if (!ok || call.number <= 0)
                return QStringLiteral("Keine Palettennummer im Zwischenspeicher: %1").arg(word);
        } else {
            return QStringLiteral("Unerwartetes Argument: %1").arg(word);
        }
    }
    if (call.action != QLatin1String("list") && call.action != QLatin1String("show"))
        return call.action.isEmpty() ? QStringLiteral("Welcher outbox-Befehl?")
                                     : QStringLiteral("Unbekannter outbox-Befehl: %1").arg(call.action);
    if (call.action == QLatin1String("show") && call.number == 0)
        return QStringLiteral("show braucht die Nummer der Palette.");
    // Both flags name where the state file comes from, so giving both is refused.
    if (!call.statePath.isEmpty() && !call.config.isEmpty())
        return QStringLiteral("--state und --config schließen einander aus.");
    return {};
}

// The state file the station of these settings writes.
QString configuredStatePath(const QString& config, QTextStream& err)
{
    // A settings read error is only printed; SavePath is still returned with whatever value
    // ReadSettings left in it.
    CSettings settings;
    InkJetParams inkjet;
    SettingsStore store(settingsFilePath(config));
    if (const QString error = ReadSettings(settings, inkjet, store); !error.isEmpty())
        err << error << '\n';
    return QString::fromStdString(settings.SavePath);
}

QString problemOf(CTessanoDoc::ReadResult result)
{
    // Loaded maps to an empty text, which callers do not use; the return after the switch covers
    // values outside the listed cases.
    switch (result) {
    case CTessanoDoc::ReadResult::Loaded:
        return {};
    case CTessanoDoc::ReadResult::Missing:
        return QStringLiteral("Datei nicht gefunden.");
    case CTessanoDoc::ReadResult::Unreadable:
        return QStringLiteral("Datei kann nicht gelesen werden.");
    case CTessanoDoc::ReadResult::Damaged:
        return QStringLiteral("Keine gültige Liste: die Station übergibt diese Palette nicht.");
    }
    return {};
}

// Files the station has moved out of the way because they did not load.
QStringList setAside(const QString& folder)
{
    QStringList files;
    const QDir dir(folder);
    // Matches names of the form Palette-…defekt-… and returns full paths sorted by name.
    for (const QString& name : dir.entryList({QStringLiteral("Palette-*.defekt-*")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

int list(const PalletOutbox& outbox, const CTessanoDoc& doc, const QString& statePath, QTextStream& out)
{
    QJsonArray pallets;
    // Each entry is reported, loaded or not; one failed read sets the exit code to ExitFailure,
    // but the whole JSON is still written.
    bool allLoad = true;
    for (const PalletOutbox::Entry& entry : outbox.Entries()) {
        CPrintList pallet;
        const CTessanoDoc::ReadResult result = doc.Read(entry.path, pallet);
        QJsonObject json{{QStringLiteral("number"), entry.number}, {QStringLiteral("file"), entry.path}};
        if (result == CTessanoDoc::ReadResult::Loaded) {
            json.insert(QStringLiteral("jobNumber"), qint64(pallet.jobNumber));
            json.insert(QStringLiteral("machineNumber"), qint64(pallet.machineNumber));
            json.insert(QStringLiteral("articleNumber"), fromFixed(pallet.articleNumber));
            json.insert(QStringLiteral("entryCount"), static_cast<int>(pallet.entries.size()));
            // The summary gives number, file, job, machine, article, entry and package counts and
            // the hand-over key; the full list is left to show.
            json.insert(QStringLiteral("packages"), pallet.CountPackages(false));
            json.insert(QStringLiteral("handOverKey"), QString::fromLatin1(pallet.handOverKey().c_str()));
        } else {
            // An entry that failed to load carries only number, file and the problem text.
            allLoad = false;
            json.insert(QStringLiteral("problem"), problemOf(result));
        }
        pallets.append(json);
    }
    // stateFile is echoed as it was given or configured, while folder is the one the outbox
    // derived from the absolute path.
    const QJsonObject json{
        {QStringLiteral("stateFile"), statePath},
        {QStringLiteral("folder"), outbox.Folder()},
        {QStringLiteral("count"), static_cast<int>(pallets.size())},
        {QStringLiteral("pallets"), pallets},
        {QStringLiteral("setAside"), QJsonArray::fromStringList(setAside(outbox.Folder()))},
    };
    out << QJsonDocument(json).toJson(QJsonDocument::Indented);
    return allLoad ? cli::ExitOk : cli::ExitFailure;
}

int show(const PalletOutbox& outbox, const CTessanoDoc& doc, int number, QTextStream& out, QTextStream& err)
{
    // The first entry with this number is used; if it does not load, the search stops there with
    // the read problem.
    for (const PalletOutbox::Entry& entry : outbox.Entries()) {
        if (entry.number != number)
            continue;
        CPrintList pallet;
        const CTessanoDoc::ReadResult result = doc.Read(entry.path, pallet);
        if (result != CTessanoDoc::ReadResult::Loaded) {
            err << entry.path << ": " << problemOf(result) << '\n';
            return cli::ExitFailure;
        }
        QJsonObject json = printListToJson(pallet);
        json.insert(QStringLiteral("number"), entry.number);
        json.insert(QStringLiteral("file"), entry.path);
        out << QJsonDocument(json).toJson(QJsonDocument::Indented);
        return cli::ExitOk;
    }
    err << "Im Zwischenspeicher " << outbox.Folder() << " wartet keine Palette " << number << ".\n";
    return cli::ExitFailure;
}

} // namespace

int runOutboxCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    Call call;
    if (const QString problem = parse(args, call); !problem.isEmpty()) {
        err << problem << '\n';
        usage(err);
        return cli::ExitUsage;
    }
    // An explicit --state wins; otherwise the settings named by --config (possibly empty) decide
    // the path.
    const QString statePath = call.statePath.isEmpty() ? configuredStatePath(call.config, err) : call.statePath;
    CTessanoDoc doc;
    // The state path is made absolute before FolderFor, so a relative --state resolves against the
    // current directory.
    const PalletOutbox outbox(PalletOutbox::FolderFor(QFileInfo(statePath).absoluteFilePath()), doc);
    if (call.action == QLatin1String("list"))
        return list(outbox, doc, statePath, out);
    return show(outbox, doc, call.number, out, err);
}
