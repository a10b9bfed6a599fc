#pragma once
// "Einstellungen für IP Kommunikation": the central server's address as four numbers, its
// fixed port 1042 (shown only), and the names of the standard and the backup database. OK
// hands the values back; the caller stores them. The database names take only what a
// database name may hold ([A-Za-z0-9_], at most 31 characters).
#include "OperatorUi.h"

#include <QDialog>

#include <array>
#include <memory>

class QSpinBox;

namespace Ui {
class IpSettingsDialog;
}

class IpSettingsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kServerPort = 1042;

    explicit IpSettingsDialog(const IpSettings& current, QWidget* parent = nullptr);
    ~IpSettingsDialog() override;

    // The values as they stand (what OK hands back).
    IpSettings settings() const;

private:
    std::array<QSpinBox*, 4> addressParts() const;

    std::unique_ptr<Ui::IpSettingsDialog> ui;
    IpSettings original;
};
