/*
 * Implements the barcode command: parse decodes one code text with String2Struct and prints the
 * decoded fields and the decoder's result as indented JSON, while make fills a BarcodeFields from
 * option pairs, encodes it with Struct2String and decodes that text again as a check. Exit code 0
 * means the decoder accepted the code, 1 that it did not, and 2 that the call itself was
 * malformed.
 */
#include "BarcodeCommand.h"

#include "BarcodeCodec.h"
#include "RecordJson.h"

#include <QJsonDocument>

#include <utility>

namespace {

int parse(const QString& text, QTextStream& out)
{
    BarcodeFields fields{};
    // The decoder takes a narrow C string, so the text goes through Latin-1; Qt turns characters
    // outside Latin-1 into '?'.
    const QByteArray latin1 = text.toLatin1();
    const int result = String2Struct(latin1.constData(), fields);
    // The JSON is written whatever the result, so the output has the same shape each time; only
    // the result member and the exit code differ.
    QJsonObject json = barcodeToJson(fields);
    json.insert(QStringLiteral("result"), result);
    out << QJsonDocument(json).toJson(QJsonDocument::Indented);
    return result == BarcodeOk ? 0 : 1;
}

int make(const QStringList& options, QTextStream& out, QTextStream& err)
{
    BarcodeFields fields{};
    // Kind 1 applies when --kind is not given; every other field starts at zero from the value
    // initialisation above.
    fields.codeKind = 1;
    const std::pair<const char*, int32_t*> names[] = {
        {"--year", &fields.year},           {"--month", &fields.month},
        {"--day", &fields.day},             {"--quarter-hour", &fields.quarterHour},
        {"--machine", &fields.machineNo},   {"--code-digit", &fields.codeDigit},
        {"--job", &fields.jobNumber},       {"--kind", &fields.codeKind},
    };
    // Options are read as name-value pairs, and a repeated name overwrites the earlier value:
    // "--job 12 --job 34" leaves jobNumber at 34.
    for (int i = 0; i < options.size(); i += 2) {
        int32_t* target = nullptr;
        for (const auto& [name, field] : names)
            if (options[i] == QLatin1String(name))
                target = field;
        bool ok = false;
        const int value = i + 1 < options.size() ? options[i + 1].toInt(&ok) : 0;
        // Covers an unknown name, a name with no value after it (ok stays false), a value that is
        // not a number, and a negative number.
        if (!target || !ok || value < 0) {
            err << "Ungültige Angabe: " << options[i] << '\n';
            return 2;
        }
        *target = value;
    }
    if (fields.codeKind != 1 && fields.codeKind != 3 && fields.codeKind != 4) {
        err << "Codeart muss 1, 3 oder 4 sein.\n";
        return 2;
    }
    char text[35] = {};
    Struct2String(text, fields);
    // Decoding the built text again shows whether the decoder accepts this combination of fields;
    // the text is printed either way, and only the exit code and the warning tell a rejected code
    // apart.
    BarcodeFields check{};
    const int result = String2Struct(text, check);
    out << text << '\n';
    if (result != BarcodeOk) {
        err << "Achtung: der Code besteht die Prüfung nicht (Ergebnis " << result << ").\n";
        return 1;
    }
    return 0;
}

} // namespace

int runBarcodeCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // parse needs exactly one text after it, while make hands every following word to its option
    // loop.
    if (args.size() == 2 && args[0] == QLatin1String("parse"))
        return parse(args[1], out);
    if (!args.isEmpty() && args[0] == QLatin1String("make"))
        return make(args.mid(1), out, err);
    err << "Aufruf: tessano-cli barcode parse TEXT | barcode make --year JJ --month MM --day TT "
           "--quarter-hour QQ --machine NN --code-digit D --job AAAAA [--kind 1|3]\n";
    return 2;
}
