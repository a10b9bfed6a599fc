/*
 * Builds an AdminDialog over the fixture's own settings, inkjet parameters, machine table, session
 * and hooks, and records each sound and PLC mode the dialog asks for in vectors a test can inspect
 * afterwards. A test fills those members first and then calls open(), which builds a fresh dialog
 * from them. The helpers find, choose, click, type and tabs all act on that current dialog,
 * looking widgets up by object name.
 */
#pragma once
// The administrator form over settings in memory, shown offscreen and driven as the
// administrator would: entries chosen with the keyboard, buttons clicked with the mouse.
#include "AdminDialog.h"
#include "CInkJetProps.h"
#include "CSettings.h"
#include "InkJetParams.h"
#include "Latin1.h"
#include "WidgetDriver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Lets gtest print QString and QStringList values in failure messages, as quoted text and as a
// list joined with " | ".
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
        // Destroying the old dialog first keeps one dialog at a time. The context points at
        // fixture members, so a change to them between two open() calls is seen by the next
        // dialog.
        dialog.reset();
        AdminFormContext context;
        context.settings = &settings;
        context.inkJetParams = &params;
        context.machineTable = &machines;
        context.sendPlcMode = [this](int mode) { plcModes.push_back(mode); };
        dialog = std::make_unique<AdminDialog>(context, session, hooks);
        dialog->show();
        // Waiting for exposure lets keyboard and mouse events reach the widgets.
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

    void choose(const char* name, int index) { ASSERT_TRUE(driver::choose(list(name), index)) << name; }
    void click(const char* name) { driver::click(find<QAbstractButton>(name)); }
    void type(const char* name, const QString& text) { driver::type(find<QLineEdit>(name), text); }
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
    // Declared last so it is destroyed first, before the members its context and hooks refer to.
    std::unique_ptr<AdminDialog> dialog;
};
