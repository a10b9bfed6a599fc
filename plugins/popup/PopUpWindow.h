#pragma once
// The window of a pop-up or message: frameless, on top of everything, and never taking the
// keyboard focus away from the operator's form.
#include <QFrame>

class PopUpWindow : public QFrame {
    Q_OBJECT
public:
    PopUpWindow(const QString& caption, const QString& text, int type);

    // Closes the window by itself after ms milliseconds (dismissed() follows).
    void expireAfter(int ms);

signals:
    // The operator clicked it away, or its time ran out; the owner deletes it.
    void dismissed();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void dismiss();
};
