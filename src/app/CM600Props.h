#pragma once
// The M600 page of the inkjet sheet: four buttons that open the M600's own dialogs or start
// its initialisation. The administrator form closes with the button's code; the station
// carries the operation out and opens the form again.
#include <QWidget>

#include <memory>

namespace Ui {
class CM600Props;
}

class CM600Props : public QWidget {
    Q_OBJECT
public:
    explicit CM600Props(QWidget* parent = nullptr);
    ~CM600Props() override;

signals:
    // 1124 label settings, 1125 initialisation settings, 1126 port settings, 1127 initialise.
    void buttonCode(int code);

private:
    std::unique_ptr<Ui::CM600Props> ui;
};
