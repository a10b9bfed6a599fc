#pragma once
// "Inf&o über Tessano...": the program's version data.
#include <QDialog>

#include <memory>

struct VersionInfo;

namespace Ui {
class AboutDialog;
}

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(const VersionInfo& version, QWidget* parent = nullptr);
    ~AboutDialog() override;

private:
    std::unique_ptr<Ui::AboutDialog> ui;
};
