#pragma once
// The administrator form over settings in memory, shown offscreen and driven as the
// administrator would: entries chosen with the keyboard, buttons clicked with the mouse.
#include "AdminDialog.h"
#include "CInkJetProps.h"
#include "CSettings.h"
#include "InkJetParams.h"
#include "Latin1.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

class AdminFormTest : public ::testing::Test {
public:  // the case tables of the tests drive the form through it
    AdminFormTest()
    {
        hooks.sound = [this](int type) { sounds.push_back(type); };
    }

    AdminDialog& open()
    {
        dialog.reset();
        AdminFormContext context;
        context.settings = &settings;
        context.inkJetParams = &params;
        context.machineTable = &machines;
        context.sendPlcMode = [this](int mode) { plcModes.push_back(mode); };
        dialog = std::make_unique<AdminDialog>(context, session, hooks);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return *dialog;
    }

    template <class W = QWidget>
    W* find(const char* name) const
    {
        W* widget = dialog->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    bool shown(const char* name) const { return find(name)->isVisibleTo(dialog.get()); }
    QComboBox* list(const char* name) const { return find<QComboBox>(name); }

    // The administrator opens a drop-down list and picks entry `index` in it.
    void choose(const char* name, int index)
    {
        QComboBox* box = list(name);
        ASSERT_TRUE(box->isEnabled()) << name;
        box->showPopup();
        QAbstractItemView* view = box->view();
        view->setCurrentIndex(box->model()->index(index, 0));
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_EQ(box->currentIndex(), index) << name;
    }
    // Near the left edge: a radio button or check box reacts only on its mark and text.
    void click(const char* name)
    {
        QAbstractButton* button = find<QAbstractButton>(name);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(qMin(6, button->width() / 2), button->height() / 2));
    }
    void type(const char* name, const QString& text)
    {
        QLineEdit* edit = find<QLineEdit>(name);
        edit->clear();
        // QTest types ASCII only; other letters come as the input method would give them.
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(edit, c.toLatin1());
            else
                edit->insert(QString(c));
        }
    }
    QStringList tabs() const
    {
        QStringList names;
        const CInkJetProps& sheet = dialog->inkjetSheet();
        for (int i = 0; i < sheet.count(); ++i)
            names << sheet.tabText(i);
        return names;
    }

    static MachineRecord machine(int number, const char* name)
    {
        MachineRecord m;
        m.machineNumber = number;
        toFixed(m.name, QString::fromUtf8(name));
        return m;
    }

    CSettings settings;
    InkJetParams params;
    std::vector<MachineRecord> machines;
    AdminDialog::Session session;
    AdminDialog::Hooks hooks;
    std::vector<int> sounds;
    std::vector<int> plcModes;
    std::unique_ptr<AdminDialog> dialog;
};
