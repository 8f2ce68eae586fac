/*
 * Ties a run-time form object to a Qt top-level widget. FormWindow forwards activation, state and
 * size changes, mouse input and close requests to its Form, which turns them into named handler
 * calls through Dispatch (for a form named Main, a click dispatches "Main_Click"). Each
 * constructed form enters the process-wide list that Forms() returns and leaves it only in the
 * destructor, so an unloaded form stays listed until its deferred deletion runs. Positions and
 * sizes are read and written in twips and converted to pixels at the widget. Show with vbModal
 * blocks in a nested event loop until Hide, Unload or the destructor quits it.
 */
#include "platform/vb/Form.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "platform/vb/Error.h"
#include "platform/vb/Menu.h"
#include "platform/vb/Timer.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"
#include "platform/win/windowpos.h"

namespace vb {

namespace {

// A function-local static exists from its first use, whatever order the statics are initialized
// in; it holds raw pointers that only the Form constructor and destructor add and remove.
std::vector<Form*>& loadedForms() {
    static std::vector<Form*> forms;
    return forms;
}

// Only the red, green and blue bytes are taken, so the colour is always fully opaque.
QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

const std::vector<Form*>& Forms() {
    return loadedForms();
}

// ---- the window ----

FormWindow::FormWindow(Form* form) : QWidget(nullptr), form_(form) {
    // The Form destructor deletes the widget itself, so Qt must not delete it when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // With tracking on, moves with no button held also arrive and raise MouseMove.
    setMouseTracking(true);
}

void FormWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The back colour fills the whole window first; the picture is then drawn over it at the top
    // left, at its own size and unscaled.
    p.fillRect(rect(), ToQColor(form_->backColor_));
    if (!form_->picture_.IsNone()) p.drawImage(0, 0, form_->picture_.Image());
}

bool FormWindow::event(QEvent* e) {
    switch (e->type()) {
        // Every activation is forwarded; WindowActivated itself drops repeats for the form that is
        // already active.
        case QEvent::WindowActivate:
            form_->WindowActivated();
            break;
        // A change of minimized or maximized state raises Resize, and resizeEvent raises it too,
        // so one user action can raise it twice.
        case QEvent::WindowStateChange:
            form_->WindowResized();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // Mouse events are consumed here and never reach QWidget's own handling.
            form_->WindowMouse(e);
            return true;
        default:
            break;
    }
    return QWidget::event(e);
}

void FormWindow::closeEvent(QCloseEvent* e) {
    // The form decides: its unload runs, and the window goes with the form.
    e->ignore();
    // If the Unload handler cancels, the window stays open, because the close was already ignored.
    form_->WindowCloseRequested();
}

void FormWindow::resizeEvent(QResizeEvent*) {
    form_->WindowResized();
}

// ---- the form ----

Form::Form(const char* name, const std::string& caption)
    : name_(name), caption_(caption), window_(new FormWindow(this)) {
    window_->setWindowTitle(QString::fromStdString(caption));
    window_->setObjectName(QString::fromStdString(name_));
    platform::win::SetWindowClass(window_, "ThunderRT6FormDC");
    // The form is listed in Forms() from construction on, before its Load runs.
    loadedForms().push_back(this);
}

Form::~Form() {
    // Clears the shared active-form pointer so it never points at a destroyed form.
    if (activeForm_ == this) activeForm_ = nullptr;
    auto& forms = loadedForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    // Ends a modal Show still waiting on this form; Show checks its guard before it touches any
    // member.
    if (modal_) modal_->quit();
    delete window_.data();
}

void Form::RunLoad() {
    Dispatch((name_ + "_Load").c_str(), [this] { Form_Load(); });
}

void Form::Unload() {
    // A second Unload, such as a close arriving after code has already unloaded the form, does
    // nothing.
    if (unloaded_) return;
    int cancel = 0;
    // Form_Unload takes cancel by reference; any nonzero value leaves the form loaded with nothing
    // else changed.
    Dispatch((name_ + "_Unload").c_str(), [&] { Form_Unload(cancel); });
    if (cancel) return;
    // The flag is set before teardown, so Unload calls made from the handlers below return at
    // once.
    unloaded_ = true;
    if (activeForm_ == this) activeForm_ = nullptr;
    // Halting the timers stops them from firing into a form that is being torn down.
    for (Timer* t : timers_) t->Halt();
    if (window_) window_->hide();
    if (modal_) modal_->quit();
    if (detach_) detach_();
    Dispatch((name_ + "_Terminate").c_str(), [this] { Form_Terminate(); });
    // The object may be in use further up the stack (a handler that unloads its own form).
    deleteLater();
}

void Form::Show(int modal) {
    // An unloaded form cannot be shown again.
    if (unloaded_ || !window_) return;
    if (modal == vbModal) {
        // Modality is set before show() so that it applies from the first display.
        window_->setWindowModality(Qt::ApplicationModal);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
    if (modal == vbModal) {
        // The nested loop keeps delivering events while this call waits for quit() from Hide,
        // Unload or the destructor.
        QEventLoop loop;
        modal_ = &loop;
        // The form may be destroyed while the loop runs, so its members are touched afterwards
        // only if the guard still holds it.
        QPointer<Form> self(this);
        loop.exec();
        if (self) {
            modal_ = nullptr;
            // Resets modality so that a later plain Show is not application-modal.
            if (window_) window_->setWindowModality(Qt::NonModal);
        }
    }
}

void Form::Hide() {
    // Giving up the active slot means the next activation raises Activate again.
    if (activeForm_ == this) activeForm_ = nullptr;
    if (!window_) return;
    // Shown again, the window comes back as it is now: a restore from outside (a task bar) is a
    // restore.
    platform::win::KeepWindowStateForShow(window_);
    window_->hide();
    // Hiding a modal form ends its modal Show, which then returns to its caller.
    if (modal_) modal_->quit();
}

bool Form::Visible() const {
    return window_ && window_->isVisible();
}

void Form::SetVisible(bool visible) {
    if (visible) {
        Show();
    } else {
        Hide();
    }
}

int Form::WindowState() const {
    if (!window_) return vbNormal;
    Qt::WindowStates s = window_->windowState();
    // Minimized wins: a window flagged both minimized and maximized reports vbMinimized.
    if (s & Qt::WindowMinimized) return vbMinimized;
    if (s & Qt::WindowMaximized) return vbMaximized;
    return vbNormal;
}

void Form::SetWindowState(int state) {
    if (!window_) return;
    // Only the values 0 to 2 are accepted.
    if (state < 0 || state > 2) Raise(vbErrInvalidPropertyValue);
    // Other state bits are kept; only the minimized and maximized bits are replaced, so vbNormal
    // clears both.
    Qt::WindowStates s = window_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == vbMinimized) s |= Qt::WindowMinimized;
    if (state == vbMaximized) s |= Qt::WindowMaximized;
    window_->setWindowState(s);
}

float Form::Left() const {
    // Reads are in twips; with no window, every position and size reads 0.
    return window_ ? PixelsToTwips(window_->x()) : 0;
}
float Form::Top() const {
    return window_ ? PixelsToTwips(window_->y()) : 0;
}
float Form::Width() const {
    return window_ ? PixelsToTwips(window_->width()) : 0;
}
float Form::Height() const {
    return window_ ? PixelsToTwips(window_->height()) : 0;
}
void Form::SetLeft(float t) {
    if (window_) window_->move(TwipsToPixels(t), window_->y());
}
void Form::SetTop(float t) {
    if (window_) window_->move(window_->x(), TwipsToPixels(t));
}
void Form::SetWidth(float t) {
    // A negative twips value would give a negative pixel size, so it is clamped to 0.
    if (window_) window_->resize(std::max(0, TwipsToPixels(t)), window_->height());
}
void Form::SetHeight(float t) {
    if (window_) window_->resize(window_->width(), std::max(0, TwipsToPixels(t)));
}
void Form::Move(float left, float top) {
    if (window_) window_->move(TwipsToPixels(left), TwipsToPixels(top));
}
void Form::Move(float left, float top, float width, float height) {
    Move(left, top);
    if (window_)
        window_->resize(std::max(0, TwipsToPixels(width)), std::max(0, TwipsToPixels(height)));
}
float Form::ScaleWidth() const {
    // Reports the same value as Width; no scale mode or border is applied.
    return Width();
}
float Form::ScaleHeight() const {
    return Height();
}

void Form::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (window_) window_->setWindowTitle(QString::fromStdString(caption));
}

void Form::SetBorderStyle(int style) {
    // Styles 0 to 5 are valid: 0 removes the frame, 4 and 5 make a tool window, and 1 to 3 keep
    // the ordinary frame.
    if (style < 0 || style > 5) Raise(vbErrInvalidPropertyValue);
    borderStyle_ = style;
    if (!window_) return;
    bool shown = window_->isVisible();
    Qt::WindowFlags f = window_->windowFlags();
    f.setFlag(Qt::FramelessWindowHint, style == 0);
    f.setFlag(Qt::Tool, style == 4 || style == 5);
    window_->setWindowFlags(f);
    // Changing window flags hides a Qt window, so a form that was visible is shown again.
    if (shown) window_->show();
}

void Form::SetPicture(const vb::Picture& picture) {
    picture_ = picture;
    // update() only schedules a repaint; paintEvent draws the new picture.
    if (window_) window_->update();
}

void Form::SetBackColor(COLORREF color) {
    backColor_ = color;
    if (window_) window_->update();
}

void Form::SetMousePointer(int pointer) {
    pointer_ = pointer;
    if (!window_) return;
    // The custom cursor applies only when the pointer is vbCustom and an icon is set; any other
    // case returns to the default cursor.
    if (pointer == vbCustom && !icon_.IsNone()) {
        window_->setCursor(icon_.AsCursor());
    } else {
        window_->unsetCursor();
    }
}

void Form::SetMouseIcon(const vb::Picture& icon) {
    icon_ = icon;
    // Reapplies the stored pointer so that a new icon shows at once when vbCustom is already in
    // effect.
    SetMousePointer(pointer_);
}

HWND Form::hWnd() const {
    return platform::win::HandleOf(window_.data());
}
QWidget* Form::window() const {
    return window_.data();
}

Control* Form::ControlByName(const std::string& name) const {
    for (Control* c : controls_) {
        // The first control whose name matches exactly, case included, is returned; with no match
        // the result is null.
        if (c->Name() == name) return c;
    }
    return nullptr;
}

void Form::RemoveControl(Control* c) {
    // Every occurrence is dropped; a control that is not listed leaves the list unchanged.
    controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
}

void Form::RemoveTimer(Timer* t) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end());
}

void Form::PopupMenu(Menu& menu) {
    menu.Popup();
}

void Form::WindowActivated() {
    // Activations of the form that is already active are ignored; Hide and Unload clear the slot.
    if (activeForm_ == this) return;
    activeForm_ = this;
    Dispatch((name_ + "_Activate").c_str(), [this] { Form_Activate(); });
}

void Form::WindowResized() {
    Dispatch((name_ + "_Resize").c_str(), [this] { Form_Resize(); });
}

void Form::WindowCloseRequested() {
    Unload();
}

void Form::WindowMouse(QEvent* event) {
    // event() sends only the four mouse event types here, so the cast holds.
    auto* e = static_cast<QMouseEvent*>(event);
    float x = PixelsToTwips(e->position().x());
    float y = PixelsToTwips(e->position().y());
    int shift = ShiftValueOf(e->modifiers());
    // A handler may unload and delete the form, so after each dispatch members are read only while
    // the guard holds it.
    QPointer<Form> self(this);
    switch (e->type()) {
        case QEvent::MouseButtonPress: {
            // A press starts a new click sequence.
            afterDblClick_ = false;
            const QPoint at = e->globalPosition().toPoint();
            platform::win::HandlingPress press(at.x(), at.y());
            Dispatch((name_ + "_MouseDown").c_str(),
                     [&] { Form_MouseDown(ButtonValue(e->button()), shift, x, y); });
            break;
        }
        case QEvent::MouseButtonRelease:
            Dispatch((name_ + "_MouseUp").c_str(),
                     [&] { Form_MouseUp(ButtonValue(e->button()), shift, x, y); });
            // Click follows MouseUp only for the left button, and not on the release that ends a
            // double click. A double click therefore gives MouseUp and Click on the first release,
            // DblClick on the second press, and MouseUp alone on the last release.
            if (self && !afterDblClick_ && e->button() == Qt::LeftButton) {
                Dispatch((name_ + "_Click").c_str(), [this] { Form_Click(); });
            }
            if (self) afterDblClick_ = false;
            break;
        case QEvent::MouseButtonDblClick:
            afterDblClick_ = true;
            if (e->button() == Qt::LeftButton) {
                Dispatch((name_ + "_DblClick").c_str(), [this] { Form_DblClick(); });
            }
            break;
        case QEvent::MouseMove:
            Dispatch((name_ + "_MouseMove").c_str(),
                     [&] { Form_MouseMove(ButtonsValue(e->buttons()), shift, x, y); });
            break;
        default:
            break;
    }
}

}  // namespace vb
