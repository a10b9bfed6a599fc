#pragma once
// The state of every control of the main form. The form widget renders it and reports the
// operator's input back through the user* calls; the controller and the tests read and
// write it. No widget code here.
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The controls of the main form, named after their role.
enum class Control {
    // "Verpackungseinheit:" and its number field
    PackUnitLabel,
    PackUnitEdit,
    // "Eingelesene Pakete" (the scanner control sits in the same place)
    ScannedPackagesLabel,
    // "Artikelvariante" and its edit (hidden once the queue columns are built)
    ArticleVariantLabel,
    ArticleVariantEdit,
    // the package queue (rows: QueueModel)
    QueueView,
    // the clock in the top-right corner
    ClockField,
    // "Fehllesungen" group: "Max:" and "Ist:"
    MisreadGroup,
    MaxMisreadsLabel,
    MaxMisreadsEdit,
    ActualMisreadsLabel,
    ActualMisreadsField,
    // shown instead of the misread group on bulk-packing stations
    BulkPackingLabel,
    ConnectionCodeField,
    // "Anzahl bedruckter Pakete"
    PrintedCountGroup,
    PrintedCountField,
    // "Verzögerung"
    DelayGroup,
    DelayList,
    // "Eingelesener Barcode:"
    BarcodeLabel,
    BarcodeField,
    // "Artikelvariante:" and its read-only field
    ArticleVariant2Label,
    ArticleVariant2Field,
    // "Batchnummer: " with its field and "Ändern"
    BatchLabel,
    BatchField,
    BatchChangeButton,
    // "Ablage X", "Lagerzugang" (push-like check box), "Z"
    AblageButton,
    StockReceiptButton,
    SupplementButton,
    // "BC-Quelle" and its list "Inline" / "Offline"
    BarcodeSourceLabel,
    BarcodeSourceList,
    // right-aligned text next to the article variant, cleared at pallet change
    InfoText,
    // the embedded device and database controls
    DatabaseControl,
    ScannerControl,
    PlcControl,
    RelayControl,
    IoBoardControl,
    M600Control,
    LabelPrinterControl,
};

inline constexpr int kControlCount = static_cast<int>(Control::LabelPrinterControl) + 1;

// A colour without QtGui: 8 bits per channel.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class FontHint {
    Normal,
    Big,  // "Courier New  Fett", height -30, weight 900
};

struct ControlState {
    QString text;                  // content of edits and fields
    QString caption;               // label, group or button caption
    QString toolTip;
    bool visible = true;
    bool enabled = true;
    bool readOnly = false;
    bool checked = false;          // push-like check boxes
    bool raised = false;           // brought to the top of its siblings
    int maxLength = 0;             // 0: no limit
    std::optional<Rgb> textColor;  // nullopt: the widget's default
    std::optional<Rgb> background;
    FontHint font = FontHint::Normal;
    int icon = 0;                  // picture of a bitmap button by resource number, 0 none
    QStringList items;             // list and combo entries
    int selected = -1;             // selected entry, -1 none

    friend bool operator==(const ControlState&, const ControlState&) = default;
};

class FormModel : public QObject {
    Q_OBJECT
public:
    explicit FormModel(QObject* parent = nullptr);

    const ControlState& state(Control c) const;

    // Each setter emits changed(c) only when the value actually changes.
    void setText(Control c, const QString& text);
    void setCaption(Control c, const QString& caption);
    void setToolTip(Control c, const QString& toolTip);
    void setVisible(Control c, bool visible);
    void setEnabled(Control c, bool enabled);
    void setReadOnly(Control c, bool readOnly);
    void setChecked(Control c, bool checked);
    void setRaised(Control c, bool raised);
    void setMaxLength(Control c, int maxLength);
    void setTextColor(Control c, std::optional<Rgb> colour);
    void setBackground(Control c, std::optional<Rgb> colour);
    void setFont(Control c, FontHint font);
    void setIcon(Control c, int icon);
    void setItems(Control c, const QStringList& items);
    void setSelected(Control c, int index);
    // Replaces the whole state at once (one changed signal).
    void setState(Control c, const ControlState& state);

    // Moves the keyboard focus to c (the widget follows focusRequested).
    void requestFocus(Control c);
    // Selects the whole text of c, so that typing replaces it (selectAllRequested).
    void requestSelectAll(Control c);
    // The control the widget last reported as focused.
    std::optional<Control> focused() const { return focusedControl; }

    // --- Operator input, called by the form widget (or a test) ---
    // The operator changed the text: the state takes it without changed(), then edited().
    void userEdit(Control c, const QString& text);
    // The operator picked an entry of a list: the state takes it, then selectedByUser().
    void userSelect(Control c, int index);
    void userClick(Control c);
    // A right mouse click on the control.
    void userContextClick(Control c);
    void userFocusIn(Control c);
    void userFocusOut(Control c);

signals:
    void changed(Control c);
    void focusRequested(Control c);
    void selectAllRequested(Control c);

    void edited(Control c, const QString& text);
    void selectedByUser(Control c, int index);
    void clicked(Control c);
    void contextClicked(Control c);
    void focusEntered(Control c);
    void focusLeft(Control c);

private:
    ControlState& at(Control c);
    template <typename T>
    void assign(Control c, T ControlState::*field, const T& value);

    std::array<ControlState, kControlCount> states;
    std::optional<Control> focusedControl;
};
