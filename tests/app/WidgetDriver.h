#pragma once
// Drives widgets as an operator would: entries picked from the opened list, buttons clicked
// with the mouse, texts typed.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace driver {

// Opens the drop-down list and picks entry `index` in it; false when it could not.
inline bool choose(QComboBox* box, int index)
{
    if (!box || !box->isEnabled())
        return false;
    box->showPopup();
    QAbstractItemView* view = box->view();
    view->setCurrentIndex(box->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
    return box->currentIndex() == index;
}

// Near the left edge: a radio button or check box reacts only on its mark and text.
inline void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(qMin(6, button->width() / 2), button->height() / 2));
}

inline void type(QLineEdit* edit, const QString& text)
{
    edit->clear();
    // QTest types ASCII only; other letters come as the input method would give them.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, c.toLatin1());
        else
            edit->insert(QString(c));
    }
}

} // namespace driver
