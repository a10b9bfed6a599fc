/*
 * Shows the station's error messages. PostShowError queues the report on the event loop, and
 * OnShowError remembers the code for every type. Only station errors appear, as a modeless stop
 * box with the table text and the module caption.
 */
#include "ErrMsgs.h"

#include "OperatorUi.h"

#include <QMetaObject>

#include <array>

namespace {

// Indexed by code - 1; each text carries its own number.
constexpr std::array<const char*, ErrMsgs::kLastTableCode> kTexts{
    "01 Ungültiger Delay",
    "02 Ungültiges Prüfbit°",
    "03 Falsche UNR\nProduktion wird angehalten",
    "04 Neues Produkt. Maschine wird angehalten!",
    "05 Neues Produkt. Produktion kann nicht fortgesetzt werden",
    "06 Neues Produkt. Maschine wird angehalten!",
    "07 Neues Produkt. Produktion kann nicht fortgesetzt werden",
    "08 Das Produkt is gesperrt und kann nicht verpackt werden",
    "09 Achtung Fehllesung beim Start\nKein Barcode vorhanden!",
    "10 Versuch eine ungültige Palette einzulagern",
    "11 Fehler beim Löschen des zuletzt bedruckten packets!",
    "12 Unbekannter Fehler",
    "13 Unbekannter Fehler",
    "14 Unbekannter Fehler",
    "15 Unbekannter Fehler",
    "16 Unbekannter Fehler",
    "17 Unbekannter Fehler",
    "18 Unbekannter Fehler",
    "19 Unbekannter Fehler",
    "20 Unbekannter Fehler",
    "21 Unbekannter Fehler",
    "22 Unbekannter Fehler",
    "23 Unbekannter Fehler",
};

} // namespace

// Keeps a reference to the operator UI, which must outlive this object.
ErrMsgs::ErrMsgs(OperatorUi& operatorUi, QObject* parent) : QObject(parent), ui(operatorUi) {}

void ErrMsgs::PostShowError(int type, long code)
{
    // Queued, so the box appears after the reporting code has returned; Qt drops the call if this
    // object is destroyed first.
    QMetaObject::invokeMethod(this, [this, type, code] { OnShowError(type, code); },
                              Qt::QueuedConnection);
}

QString ErrMsgs::TextFor(long code)
{
    // Codes below 1 have no row either; they must not index the table.
    if (code < 1 || code > kLastTableCode)
        return QStringLiteral("Unbekannter Fehler: %1 aufgetreten").arg(code);
    // Example: code 3 reads index 2, "03 Falsche UNR…", while code 0 gives "Unbekannter Fehler: 0
    // aufgetreten".
    return QString::fromUtf8(kTexts[static_cast<std::size_t>(code - 1)]);
}

QString ErrMsgs::Caption()
{
    return QStringLiteral("Tessano Modul");
}

void ErrMsgs::OnShowError(int type, long code)
{
    // Recorded before the type check, so the last code of any type is remembered, even when
    // nothing is shown.
    lastCode = code;
    if (type != kStationError)
        return;
    ui.modelessMessage(TextFor(code), Caption(), msgbox::Stop);
}
