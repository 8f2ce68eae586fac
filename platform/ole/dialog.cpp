/*
 * Builds Qt widgets from dialog templates and lets dialog code reach them through window-handle
 * calls. CDialog::Build turns each template item into a child widget named by its id and tagged
 * with a kind property; Item finds controls by that name, and SendDlgItemMessageA dispatches
 * Win32-style messages to combo boxes, check boxes, edits, labels and buttons. Control signals
 * reach CDialog::OnCommand through a Notify closure, and a modal dialog ends when one of its
 * buttons is clicked. The DDX_ functions move values between members and controls during
 * UpdateData, where Fail throws to stop the exchange. Message boxes go to an installed presenter,
 * to a log when headless, or to a QMessageBox, and DialogAnswers::Run answers modal boxes and file
 * dialogs from a timer.
 */
#include "platform/ole/dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/base/report.h"
#include "platform/com/resources.h"
#include "platform/ole/module.h"
#include "platform/win/window.h"

using platform::win::HandleOf;
using platform::win::WidgetOf;

namespace {

// Headless when the environment variable is exactly "log", or when the application is not a
// QApplication (none, or only a QCoreApplication), since widgets cannot be shown then.
bool Headless() {
    const char* mode = std::getenv("KESTO_DIALOGS");
    if (mode && std::strcmp(mode, "log") == 0) return true;
    return qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr;
}

// Guards g_presenter. AfxMessageBox copies the presenter under the lock and calls the copy
// unlocked, so a presenter may itself call SetMessageBoxPresenter without deadlock.
std::mutex g_presenterMutex;
platform::ole::MessageBoxPresenter g_presenter;

// What a control's widget carries besides its Qt state: its kind and its list's sorting.
constexpr const char* kKindProperty = "kesto.kind";
// Read by CB_ADDSTRING to decide whether new entries are inserted in sorted order.
constexpr const char* kSortedProperty = "kesto.sorted";

// Only direct children are searched, by the object name Build sets to the decimal id. The result
// is null when the handle has no widget or no child has that id.
QWidget* Item(HWND hDlg, int id) {
    QWidget* dialog = WidgetOf(hDlg);
    if (!dialog) return nullptr;
    return dialog->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

// Empty for null and for widgets Build did not tag, which is how DialogItemIds skips them.
std::string KindOf(const QWidget* w) {
    return w ? w->property(kKindProperty).toString().toStdString() : std::string();
}

// Copies UTF-8 bytes, truncated to cchMax - 1 and always terminated, and returns the byte count.
// For example, "Hello" with cchMax 4 gives "Hel" and 3.
LRESULT CopyText(const QString& text, LPSTR buffer, int cchMax) {
    if (!buffer || cchMax <= 0) return 0;
    QByteArray bytes = text.toUtf8();
    int n = std::min<int>(static_cast<int>(bytes.size()), cchMax - 1);
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(n));
    buffer[n] = 0;
    return n;
}

// The index at which a sorted list puts a new entry: before the first entry that sorts after it.
int SortedIndex(const QComboBox* combo, const QString& text) {
    // Compares without case, and an equal entry does not sort after, so a new entry goes after its
    // equals. For example, adding "banana" to "apple", "Cherry" gives index 1.
    for (int i = 0; i < combo->count(); ++i) {
        if (QString::compare(combo->itemText(i), text, Qt::CaseInsensitive) > 0) return i;
    }
    return combo->count();
}

// Messages not handled here return 0.
LRESULT ComboMessage(QComboBox* combo, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case CB_ADDSTRING: {
            QString text = QString::fromUtf8(reinterpret_cast<LPCSTR>(lParam));
            int at = combo->property(kSortedProperty).toBool() ? SortedIndex(combo, text)
                                                               : combo->count();
            combo->insertItem(at, text);
            return at;
        }
        case CB_INSERTSTRING: {
            int at = static_cast<int>(static_cast<LONG_PTR>(wParam));
            // An index of -1 appends; any other index outside 0..count fails.
            if (at == -1) at = combo->count();
            if (at < 0 || at > combo->count()) return CB_ERR;
            combo->insertItem(at, QString::fromUtf8(reinterpret_cast<LPCSTR>(lParam)));
            return at;
        }
        case CB_GETCOUNT:
            return combo->count();
        case CB_GETCURSEL:
            return combo->currentIndex();
        case CB_SETCURSEL: {
            int at = static_cast<int>(static_cast<LONG_PTR>(wParam));
            // An index out of range clears the selection and returns CB_ERR, so CB_SETCURSEL with
            // -1 leaves nothing selected.
            if (at < 0 || at >= combo->count()) {
                combo->setCurrentIndex(-1);
                return CB_ERR;
            }
            combo->setCurrentIndex(at);
            return at;
        }
        case CB_GETLBTEXTLEN:
        case CB_GETLBTEXT: {
            int at = static_cast<int>(static_cast<LONG_PTR>(wParam));
            if (at < 0 || at >= combo->count()) return CB_ERR;
            QByteArray bytes = combo->itemText(at).toUtf8();
            // The length is in UTF-8 bytes without the terminator. CB_GETLBTEXT copies size + 1
            // bytes, the terminator included, so the buffer must hold that many.
            if (msg == CB_GETLBTEXTLEN) return bytes.size();
            auto* buffer = reinterpret_cast<LPSTR>(lParam);
            if (!buffer) return CB_ERR;
            std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(bytes.size()) + 1);
            return bytes.size();
        }
        case CB_RESETCONTENT:
            combo->clear();
            return 0;
        case WM_GETTEXT:
            return CopyText(combo->currentText(), reinterpret_cast<LPSTR>(lParam),
                            static_cast<int>(wParam));
        default:
            return 0;
    }
}

// The dialog font here is wider than the one the templates were laid out for: a text that does not
// fit its control is drawn a little smaller (down to 6 points) rather than cut.
void FitText(QWidget* w, const QString& text, int width) {
    // Shrinks in half-point steps; for example, 9 points tries 8.5, 8 and so on until the text
    // fits or 6 points is reached. The widget takes the font even when it did not change.
    QFont font = w->font();
    while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(text) > width) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    w->setFont(font);
}

// A template item made into a widget: the widget and the kind it carries.
struct MadeItem {
    // Owned by the dialog widget through Qt parenting.
    QWidget* widget;
    // Stored as the widget's kind property; OnCommand compares it with "button".
    const char* kind;
};

// Sends a control's notice with the given code to its dialog.
using Notify = std::function<void(UINT code, QWidget* control)>;

MadeItem MakeStatic(QWidget* dialog, const DialogItem& item, const QString& text, const QRect& at) {
    auto* label = new QLabel(text, dialog);
    // SS_RIGHT right-aligns the text, otherwise it is left-aligned, and it always starts at the
    // top.
    label->setAlignment(((item.style & SS_RIGHT) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    FitText(label, text, at.width());
    return {label, "static"};
}

// "#<n>" shows icon resource n of the module, any other text the standard information icon.
MadeItem MakeIcon(QWidget* dialog, const DialogItem& item, const QString& text, const QRect& at,
                  HINSTANCE module) {
    // "#12" loads icon resource 12 from the module. A missing resource or unreadable data leaves
    // an empty pixmap, and a non-numeric id after '#' is read as 0.
    auto* label = new QLabel(dialog);
    QPixmap pixmap;
    if (text.startsWith('#')) {
        auto bytes = platform::com::ReadModuleResource(module, "ICON", text.mid(1).toInt());
        if (bytes) {
            pixmap.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                                static_cast<uint>(bytes->size()));
        }
    } else {
        pixmap = dialog->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(at.size());
    }
    label->setPixmap(pixmap);
    label->setAlignment(Qt::AlignCenter);
    if (item.style & SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return {label, "icon"};
}

MadeItem MakeEdit(QWidget* dialog, const DialogItem& item, const Notify& notify) {
    auto* edit = new QLineEdit(dialog);
    // The frame is shown only when the template asks for WS_BORDER.
    edit->setFrame((item.style & WS_BORDER) != 0);
    // textChanged also fires on programmatic text, so SetDlgItemTextA and UserType send EN_CHANGE
    // as typing does.
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [notify, edit] { notify(EN_CHANGE, edit); });
    return {edit, "text"};
}

// A drop-down list with the item's entries and none selected; its closed box is 13 units high.
MadeItem MakeComboBox(QWidget* dialog, const DialogItem& item, QRect& at, const Notify& notify) {
    // The sorted flag is set before the template's entries are added, so CB_ADDSTRING already
    // sorts them.
    auto* combo = new QComboBox(dialog);
    combo->setProperty(kSortedProperty, (item.style & CBS_SORT) != 0);
    for (const auto& entry : item.data) {
        QByteArray bytes = QByteArray::fromStdString(entry);
        ComboMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(bytes.constData()));
    }
    // Nothing is selected after filling. The dropped list then shows (cy - 12) / 8 entries, at
    // least one; for example, cy 60 gives 6.
    combo->setCurrentIndex(-1);
    // The dropped list shows what its height holds, one entry in eight units.
    combo->setMaxVisibleItems(std::max(1, (item.cy - 12) / 8));
    // activated fires on a user's choice or UserSelect's emit, not on CB_SETCURSEL, so only those
    // send CBN_SELCHANGE.
    QObject::connect(combo, &QComboBox::activated, combo,
                     [notify, combo] { notify(CBN_SELCHANGE, combo); });
    // at is passed by reference, so Build places the closed box 13 units high (21 pixels) whatever
    // the template's cy.
    at.setHeight(DialogUnitsToPixelsY(13));
    return {combo, "list"};
}

MadeItem MakeCheckBox(QWidget* dialog, const QString& text, const QRect& at, const Notify& notify) {
    auto* check = new QCheckBox(text, dialog);
    // The text is fitted to the control's width less the check indicator and its spacing.
    FitText(check, text,
            at.width() - check->style()->pixelMetric(QStyle::PM_IndicatorWidth) -
                check->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing));
    QObject::connect(check, &QCheckBox::clicked, check,
                     [notify, check] { notify(BN_CLICKED, check); });
    return {check, "check"};
}

// In a modal dialog the default button is the dialog's default and a button with the focus takes
// Enter; in a modeless one no button does.
MadeItem MakeButton(QWidget* dialog, const DialogItem& item, const QString& text, bool modal,
                    const Notify& notify) {
    auto* button = new QPushButton(text, dialog);
    // Only the template's default button is the default in a modal dialog; in a modeless one,
    // setAutoDefault(false) stops any button from taking Enter.
    button->setDefault(modal && item.kind == DialogItem::DefaultButton);
    button->setAutoDefault(modal);
    QObject::connect(button, &QPushButton::clicked, button,
                     [notify, button] { notify(BN_CLICKED, button); });
    return {button, "button"};
}

}  // namespace

int DialogUnitsToPixelsX(int du) {
    // For example, 100 units give 150 pixels; integer division truncates.
    return du * 3 / 2;
}
int DialogUnitsToPixelsY(int du) {
    // For example, 100 units give 162 pixels.
    return du * 13 / 8;
}

// ---- the dialog's window ----

struct CDialog::Window {
    // QPointer becomes null if Qt deletes the widget, for instance with its parent; DestroyWindow
    // and EndDialog check it.
    QPointer<QWidget> widget;  // the dialog (a QDialog when modal)
    bool modal = false;
    bool owned = false;  // made by Create: DestroyWindow deletes it
};

// Only a pointer to the template is kept, so it must outlive the dialog. The resource handle used
// for icons is taken at construction.
CDialog::CDialog(const DialogTemplate& dialogTemplate, HWND hWndParent)
    : m_pTemplate(&dialogTemplate), m_hWndParent(hWndParent), m_hInstance(AfxGetResourceHandle()) {}

CDialog::~CDialog() {
    // Destroying the CDialog deletes a window made by Create, since its widgets' signals call back
    // into this object.
    DestroyWindow();
}

// Sets the font and fixed size, then sets m_hWnd before making items, so OnInitDialog and notices
// can find controls by handle.
void CDialog::Build(Window& window, bool modal) {
    QWidget* dialog = window.widget;
    QFont font(QString::fromStdString(m_pTemplate->fontName));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(m_pTemplate->fontSize);
    dialog->setFont(font);
    dialog->setFixedSize(DialogUnitsToPixelsX(m_pTemplate->cx),
                         DialogUnitsToPixelsY(m_pTemplate->cy));
    m_hWnd = HandleOf(dialog);
    for (const auto& item : m_pTemplate->items) {
        QRect at(DialogUnitsToPixelsX(item.x), DialogUnitsToPixelsY(item.y),
                 DialogUnitsToPixelsX(item.cx), DialogUnitsToPixelsY(item.cy));
        QString text = QString::fromStdString(item.text);
        int id = item.id;
        // Each control's notice becomes a WM_COMMAND-style call to OnCommand, with the id in the
        // low word, the code in the high word and the control's handle.
        Notify notify = [this, id](UINT code, QWidget* control) {
            OnCommand(MAKEWPARAM(static_cast<UINT>(id), code),
                      reinterpret_cast<LPARAM>(HandleOf(control)));
        };
        MadeItem made{nullptr, ""};
        switch (item.kind) {
            case DialogItem::Static:
                made = MakeStatic(dialog, item, text, at);
                break;
            case DialogItem::Icon:
                made = MakeIcon(dialog, item, text, at, m_hInstance);
                break;
            case DialogItem::Edit:
                made = MakeEdit(dialog, item, notify);
                break;
            case DialogItem::ComboBox:
                made = MakeComboBox(dialog, item, at, notify);
                break;
            case DialogItem::CheckBox:
                made = MakeCheckBox(dialog, text, at, notify);
                break;
            case DialogItem::Button:
            case DialogItem::DefaultButton:
                made = MakeButton(dialog, item, text, modal, notify);
                break;
        }
        // The object name is what Item looks up, and the kind property is what marks a widget as a
        // control.
        made.widget->setObjectName(QString::number(item.id));
        made.widget->setProperty(kKindProperty, QString::fromLatin1(made.kind));
        // Geometry is set after the maker runs, because the combo box maker changes the height in
        // at.
        made.widget->setGeometry(at);
    }
}

INT CDialog::DoModal() {
    // Headless, nothing is built: the caption and the static texts joined by " | " are reported,
    // and IDOK is returned. For example, caption "Save" with statics "Name:" and "Size:" gives
    // "Save: Name: | Size:".
    if (Headless()) {
        std::string texts;
        for (const auto& item : m_pTemplate->items) {
            if (item.kind == DialogItem::Static) texts += (texts.empty() ? "" : " | ") + item.text;
        }
        platform::base::Report("Dialog", m_pTemplate->caption + ": " + texts);
        return IDOK;
    }
    // The QDialog lives on the stack; m_window points at it only while exec runs and is reset
    // before it goes away.
    QDialog dialog(m_hWndParent ? WidgetOf(m_hWndParent) : nullptr);
    dialog.setWindowTitle(QString::fromStdString(m_pTemplate->caption));
    m_window = std::make_unique<Window>();
    m_window->widget = &dialog;
    m_window->modal = true;
    Build(*m_window, true);
    OnInitDialog();
    int result = dialog.exec();
    m_window.reset();
    m_hWnd = nullptr;
    // QDialog::Rejected is 0 (Escape or the close box) and becomes IDCANCEL, so EndDialog(0) also
    // does. Other done values pass through.
    return result == QDialog::Rejected ? IDCANCEL : result;
}

BOOL CDialog::Create(HWND hWndParent) {
    // Fails headless, when a window already exists, or when a parent handle was given but has no
    // widget.
    if (Headless() || m_window) return FALSE;
    QWidget* parent = WidgetOf(hWndParent);
    if (hWndParent && !parent) return FALSE;
    m_window = std::make_unique<Window>();
    m_window->widget = new QWidget(parent);
    m_window->owned = true;
    // Kept hidden while items are built and OnInitDialog runs; it is shown only if the template
    // has WS_VISIBLE.
    m_window->widget->setVisible(false);
    Build(*m_window, false);
    OnInitDialog();
    if (m_pTemplate->style & WS_VISIBLE) m_window->widget->setVisible(true);
    return TRUE;
}

void CDialog::DestroyWindow() {
    if (!m_window) return;
    // m_window is moved out first, so a reentrant call finds no window. Only the widget Create
    // made is deleted; a modal one belongs to DoModal.
    std::unique_ptr<Window> window = std::move(m_window);
    if (window->owned && window->widget) delete window->widget.data();
    m_hWnd = nullptr;
}

void CDialog::EndDialog(int nResult) {
    if (!m_window || !m_window->widget) return;
    // A modal dialog ends its exec with nResult; a modeless one is just hidden, and nResult is not
    // kept.
    if (auto* dialog = qobject_cast<QDialog*>(m_window->widget.data())) {
        dialog->done(nResult);
    } else {
        m_window->widget->hide();
    }
}

HWND CDialog::GetDlgItem(int nID) const {
    return ::GetDlgItem(m_hWnd, nID);
}

BOOL CDialog::OnInitDialog() {
    return TRUE;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
    // A modal dialog ends with the button pressed.
    if (m_window && m_window->modal && HIWORD(wParam) == BN_CLICKED &&
        platform::ole::DialogItemKind(m_hWnd, static_cast<int>(LOWORD(wParam))) == "button") {
        EndDialog(static_cast<int>(LOWORD(wParam)));
        return TRUE;
    }
    return FALSE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    // Only CUserException, thrown by Fail, turns into FALSE; any other exception propagates.
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

// ---- data exchange ----

HWND CDataExchange::PrepareCtrl(int nIDC) {
    // Remembers the control so Fail can focus it.
    m_hWndLastControl = m_pDlgWnd->GetDlgItem(nIDC);
    return m_hWndLastControl;
}

void CDataExchange::Fail() {
    // Focuses the failing control and selects an edit's text, then throws to stop the exchange.
    if (QWidget* w = WidgetOf(m_hWndLastControl)) {
        w->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
    }
    throw CUserException();
}

namespace {

// Whole numbers as the class library reads them: blanks, an optional sign, digits, blanks.
bool ParseWhole(const std::string& text, int* value) {
    // For example, " -42 " gives -42, while "4 2", "", "+" and "99999999999" fail and leave value
    // unchanged.
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
    const char* end = p;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) return false;
    errno = 0;
    // Only the sign and digits are passed to strtoll. ERANGE and the int bounds both reject values
    // that do not fit.
    long long n = std::strtoll(std::string(start, end).c_str(), nullptr, 10);
    if (errno == ERANGE || n < INT_MIN || n > INT_MAX) return false;
    *value = static_cast<int>(n);
    return true;
}

std::string ItemText(HWND hDlg, int id) {
    // Only line edits give text; any other control reads as empty, which fails ParseWhole.
    QLineEdit* edit = qobject_cast<QLineEdit*>(Item(hDlg, id));
    return edit ? edit->text().toStdString() : std::string();
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value) {
    HWND dlg = pDX->m_pDlgWnd->GetSafeHwnd();
    pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        // Saving reads the edit's text; loading writes through WM_SETTEXT, which also raises
        // EN_CHANGE.
        value = ItemText(dlg, nIDC);
    } else {
        SetDlgItemTextA(dlg, nIDC, value.c_str());
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    HWND dlg = pDX->m_pDlgWnd->GetSafeHwnd();
    pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        // A failed parse shows the message box first; Fail then throws, so UpdateData returns
        // FALSE.
        if (!ParseWhole(ItemText(dlg, nIDC), &value)) {
            AfxMessageBox(dlg, kParseIntMessage, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail();
        }
    } else {
        SetDlgItemTextA(dlg, nIDC, std::to_string(value).c_str());
    }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND dlg = pDX->m_pDlgWnd->GetSafeHwnd();
    pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        // -1 comes back when nothing is selected. Loading an index out of range clears the
        // selection.
        index = static_cast<int>(SendDlgItemMessageA(dlg, nIDC, CB_GETCURSEL, 0, 0));
    } else {
        SendDlgItemMessageA(dlg, nIDC, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND dlg = pDX->m_pDlgWnd->GetSafeHwnd();
    pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        // Reads 1 for checked and 0 for unchecked; loading treats any nonzero value as checked.
        value = static_cast<int>(SendDlgItemMessageA(dlg, nIDC, BM_GETCHECK, 0, 0));
    } else {
        SendDlgItemMessageA(dlg, nIDC, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

// ---- controls by handle ----

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    QWidget* w = Item(hDlg, nIDDlgItem);
    return w ? HandleOf(w) : nullptr;
}

BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
    // A null string sets empty text. The result tells whether a control took the text; a combo box
    // never does.
    return SendDlgItemMessageA(hDlg, nIDDlgItem, WM_SETTEXT, 0,
                               reinterpret_cast<LPARAM>(lpString ? lpString : "")) != 0;
}

UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
    // A negative cchMax becomes 0, for which CopyText copies nothing and returns 0.
    return static_cast<UINT>(SendDlgItemMessageA(hDlg, nIDDlgItem, WM_GETTEXT,
                                                 static_cast<WPARAM>(std::max(cchMax, 0)),
                                                 reinterpret_cast<LPARAM>(lpString)));
}

LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
    QWidget* w = Item(hDlg, nIDDlgItem);
    if (!w) return 0;
    // Combo boxes take every message, including WM_GETTEXT. Check boxes answer BM_ messages, then
    // text messages go to edits, labels or any button, check boxes included.
    if (auto* combo = qobject_cast<QComboBox*>(w)) return ComboMessage(combo, Msg, wParam, lParam);
    auto* check = qobject_cast<QCheckBox*>(w);
    if (check && Msg == BM_GETCHECK) return check->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    if (check && Msg == BM_SETCHECK) {
        check->setChecked(wParam == BST_CHECKED);
        return 0;
    }
    auto* edit = qobject_cast<QLineEdit*>(w);
    auto* label = qobject_cast<QLabel*>(w);
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (Msg == WM_SETTEXT) {
        QString text = QString::fromUtf8(reinterpret_cast<LPCSTR>(lParam));
        if (edit) {
            edit->setText(text);
        } else if (label) {
            label->setText(text);
        } else if (button) {
            button->setText(text);
        } else {
            return FALSE;
        }
        return TRUE;
    }
    if (Msg == WM_GETTEXT) {
        QString text = edit ? edit->text() : label ? label->text() : button ? button->text() : "";
        return CopyText(text, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    }
    return 0;
}

// ---- message boxes ----

int AfxMessageBox(HWND hWndOwner, const std::string& text, const std::string& caption, UINT nType) {
    // The presenter is tried first, then the headless log, then a real QMessageBox.
    platform::ole::MessageBoxPresenter presenter;
    {
        std::lock_guard lock(g_presenterMutex);
        presenter = g_presenter;
    }
    if (presenter) return presenter(hWndOwner, text, caption, nType);
    if (Headless()) {
        char area[32];
        // For example, nType 0x30 gives the area "MessageBox 0x30".
        std::snprintf(area, sizeof area, "MessageBox 0x%02X", nType);
        platform::base::Report(area, caption + ": " + text);
        return IDOK;
    }
    QMessageBox box(hWndOwner ? WidgetOf(hWndOwner) : nullptr);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    // The icon comes from bits 0xF0; unknown values show no icon.
    switch (nType & 0xF0) {
        case MB_ICONHAND:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONASTERISK:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    // Only MB_OKCANCEL gets a Cancel button; every other button type shows just OK. IDCANCEL is
    // returned only when Cancel was pressed.
    if ((nType & 0xF) == MB_OKCANCEL) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    return box.exec() == QMessageBox::Cancel ? IDCANCEL : IDOK;
}

namespace platform::ole {

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    std::lock_guard lock(g_presenterMutex);
    // An empty presenter restores the headless and QMessageBox paths.
    g_presenter = std::move(presenter);
}

std::string DialogItemKind(HWND hDlg, int id) {
    return KindOf(Item(hDlg, id));
}

std::string DialogItemText(HWND hDlg, int id) {
    // Only combo boxes and edits give text; other controls and missing ids give an empty string.
    QWidget* w = Item(hDlg, id);
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
    return {};
}

std::vector<int> DialogItemIds(HWND hDlg) {
    std::vector<int> ids;
    QWidget* dialog = WidgetOf(hDlg);
    if (!dialog) return ids;
    // Ids come in child creation order, which is template order for Build's items; untagged
    // children are skipped.
    for (QObject* child : dialog->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !KindOf(w).empty()) ids.push_back(w->objectName().toInt());
    }
    return ids;
}

bool UserSelect(HWND hDlg, int id, int index) {
    auto* combo = qobject_cast<QComboBox*>(Item(hDlg, id));
    if (!combo || index < 0 || index >= combo->count()) return false;
    combo->setCurrentIndex(index);
    // Emitting activated makes the change look like a user's, so CBN_SELCHANGE reaches OnCommand.
    emit combo->activated(index);
    return true;
}

bool UserClick(HWND hDlg, int id) {
    auto* button = qobject_cast<QAbstractButton*>(Item(hDlg, id));
    if (!button || !button->isEnabled()) return false;
    // click emits clicked, so BN_CLICKED reaches OnCommand, and a modal dialog may end here.
    button->click();
    return true;
}

bool UserType(HWND hDlg, int id, const std::string& text) {
    auto* edit = qobject_cast<QLineEdit*>(Item(hDlg, id));
    if (!edit || edit->isReadOnly()) return false;
    // setText raises textChanged, so EN_CHANGE reaches OnCommand as from typing.
    edit->setText(QString::fromStdString(text));
    return true;
}

void DialogAnswers::Run(const std::function<void()>& action) {
    // The timer lives only for this call. It fires every 10 ms from whatever event loop runs
    // inside action, including a modal exec.
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (onMessage) onMessage(box->windowTitle().toStdString(), box->text().toStdString());
            // A message box is reported, then answered with OK if it has one, otherwise rejected.
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                ok->click();
            } else {
                box->reject();
            }
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            std::string answer;
            // Queued file answers are used front first; an empty queue cancels the dialog.
            if (!files.empty()) {
                answer = files.front();
                files.pop_front();
            }
            if (onFileDialog) {
                onFileDialog(dialog->windowTitle().toStdString(),
                             answer.empty() ? "cancelled" : answer);
            }
            if (!answer.empty()) {
                // The dialog takes a selection into its name field only while the field is not
                // being typed into.
                if (QWidget* focus = dialog->focusWidget()) focus->clearFocus();
                dialog->selectFile(QString::fromStdString(answer));
                static_cast<QDialog*>(dialog)->accept();
            }
            // A file the dialog does not take (it is not there) cancels it too.
            if (dialog->isVisible()) dialog->reject();
        }
    });
    watcher.start();
    action();
}

}  // namespace platform::ole
