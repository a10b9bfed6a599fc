#pragma once
// Which production database the central server names to which station. An INI file:
//
//   [Server]
//   Default=BARCODE            ; for every station not named below (optional)
//   [Stations]
//   Linie 12=BARCODEDB         ; by the station name the station announces (code 04)
//   [Addresses]
//   192.168.10.31=BARCODE2     ; by the station's IP address
//
// A station is looked up by its announced name first, then by its address, then the
// default applies. Every database name must obey the rule of database names
// ([A-Za-z0-9_]{1,31}); an entry that does not is reported and left out.
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class IpServerConfig {
public:
    // Reads `path`. Returns the error text (empty on success); `warnings` gets one text per
    // entry that was left out.
    QString load(const QString& path, QStringList* warnings = nullptr);
    // The same from the file's content.
    QString parse(const QByteArray& content, QStringList* warnings = nullptr);

    void setDefault(const QString& name) { fallback = name; }
    void setStation(const QString& station, const QString& name) { byStation.insert(station, name); }
    void setAddress(const QString& address, const QString& name) { byAddress.insert(address, name); }

    // The database for a station; `station` may be empty (not announced yet).
    std::optional<QString> databaseFor(const QString& station, const QString& address) const;

    int entryCount() const { return static_cast<int>(byStation.size() + byAddress.size()) + (fallback.isEmpty() ? 0 : 1); }

private:
    QString fallback;
    QHash<QString, QString> byStation;
    QHash<QString, QString> byAddress;
};
