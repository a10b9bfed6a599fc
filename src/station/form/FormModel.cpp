/*
 * Holds one ControlState per Control in a fixed array indexed by the enum value, and turns writes
 * from code into changed() signals and the operator's input into the edited, selectedByUser,
 * clicked and focus signals. Every setter goes through assign, which compares first, so writing
 * the value already held emits nothing. The user* calls update the state without changed(),
 * because the widget already shows what the operator did.
 */
#include "FormModel.h"

FormModel::FormModel(QObject* parent) : QObject(parent) {}

const ControlState& FormModel::state(Control c) const
{
    // kControlCount is derived from the last enumerator, so each enumerator maps to its own slot
    // of the array.
    return states[static_cast<std::size_t>(c)];
}

ControlState& FormModel::at(Control c)
{
    return states[static_cast<std::size_t>(c)];
}

// The pointer-to-member lets one template serve every setter; with the equality check, setText(c,
// "5") called twice emits changed(c) only once.
template <typename T>
void FormModel::assign(Control c, T ControlState::*field, const T& value)
{
    ControlState& s = at(c);
    if (s.*field == value)
        return;
    s.*field = value;
    emit changed(c);
}

void FormModel::setText(Control c, const QString& text) { assign(c, &ControlState::text, text); }
void FormModel::setCaption(Control c, const QString& caption) { assign(c, &ControlState::caption, caption); }
void FormModel::setToolTip(Control c, const QString& toolTip) { assign(c, &ControlState::toolTip, toolTip); }
void FormModel::setVisible(Control c, bool visible) { assign(c, &ControlState::visible, visible); }
void FormModel::setEnabled(Control c, bool enabled) { assign(c, &ControlState::enabled, enabled); }
void FormModel::setReadOnly(Control c, bool readOnly) { assign(c, &ControlState::readOnly, readOnly); }
void FormModel::setChecked(Control c, bool checked) { assign(c, &ControlState::checked, checked); }
void FormModel::setRaised(Control c, bool raised) { assign(c, &ControlState::raised, raised); }
void FormModel::setMaxLength(Control c, int maxLength) { assign(c, &ControlState::maxLength, maxLength); }
void FormModel::setTextColor(Control c, std::optional<Rgb> colour) { assign(c, &ControlState::textColor, colour); }
void FormModel::setBackground(Control c, std::optional<Rgb> colour) { assign(c, &ControlState::background, colour); }
void FormModel::setFont(Control c, FontHint font) { assign(c, &ControlState::font, font); }
void FormModel::setIcon(Control c, int icon) { assign(c, &ControlState::icon, icon); }
void FormModel::setItems(Control c, const QStringList& items) { assign(c, &ControlState::items, items); }
void FormModel::setSelected(Control c, int index) { assign(c, &ControlState::selected, index); }

void FormModel::setState(Control c, const ControlState& state)
{
    // Compares the whole state with the defaulted operator==, so a replacement equal in every
    // field emits nothing.
    if (at(c) == state)
        return;
    at(c) = state;
    emit changed(c);
}

void FormModel::requestFocus(Control c)
{
    emit focusRequested(c);
}

void FormModel::requestSelectAll(Control c)
{
    emit selectAllRequested(c);
}

void FormModel::userEdit(Control c, const QString& text)
{
    // No changed(): the widget already shows what the operator typed.
    at(c).text = text;
    emit edited(c, text);
}

void FormModel::userSelect(Control c, int index)
{
    // Stored before the signal, so handlers reading state(c).selected already see the new index.
    at(c).selected = index;
    emit selectedByUser(c, index);
}

void FormModel::userClick(Control c)
{
    emit clicked(c);
}

void FormModel::userContextClick(Control c)
{
    emit contextClicked(c);
}

void FormModel::userFocusIn(Control c)
{
    focusedControl = c;
    emit focusEntered(c);
}

void FormModel::userFocusOut(Control c)
{
    // Clears only when c is the recorded focus, so a focus-out of an older control arriving after
    // a newer focus-in does not wipe the newer one.
    if (focusedControl == c)
        focusedControl.reset();
    emit focusLeft(c);
}
