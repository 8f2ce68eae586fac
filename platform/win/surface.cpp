#include "platform/win/surface.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "platform/gdi/gdi.h"
#include "platform/gdi/qt.h"
#include "platform/win/internal.h"
#include "platform/win/window.h"

namespace platform::win {

namespace {

// The keepers below are found among a widget's children by name, not by type: they have no
// meta-object of their own (a cast to them would match any object), and each module that links
// this layer has its own copy of them, while the names are the same in every module.
constexpr const char* kFormSurfaceName = "kesto.formsurface";
constexpr const char* kChildPlaceName = "kesto.childplace";

QObject* Keeper(QWidget* widget, const char* name) {
    return widget->findChild<QObject*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

// Tells the form's surface where the child is and whether it shows.
void PlaceChild(QWidget* child) {
    QWidget* form = child->window();
    if (form == child) return;
    QPoint at = child->mapTo(form, QPoint(0, 0));
    RECT r{at.x(), at.y(), at.x() + child->width(), at.y() + child->height()};
    platform::gdi::PlaceWindow(HandleOf(child), HandleOf(form), r, child->isVisibleTo(form));
}

// Keeps one form's surface in step with its widget and shows it.
class FormSurface : public QObject {
public:
    explicit FormSurface(QWidget* form) : QObject(form), form_(form), hwnd_(HandleOf(form)) {
        setObjectName(QString::fromLatin1(kFormSurfaceName));
        platform::gdi::CreateWindowSurface(hwnd_, std::max(1, form->width()),
                                           std::max(1, form->height()));
        // From any thread, also just after the form has gone: the thread that drew never
        // touches the form's widget; the repaint finds the form on the user-interface thread.
        platform::gdi::SetWindowSurfaceListener(hwnd_, [hwnd = hwnd_] {
            internal::QueueCall(QCoreApplication::instance(), [hwnd] {
                if (QWidget* w = WidgetOf(hwnd)) w->update();
            });
        });
        form->installEventFilter(this);
        Place();
    }
    ~FormSurface() override { platform::gdi::DestroyWindowSurface(hwnd_); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != form_) return false;
        switch (event->type()) {
            case QEvent::Resize:
                platform::gdi::ResizeWindowSurface(hwnd_, std::max(1, form_->width()),
                                                   std::max(1, form_->height()));
                Place();
                break;
            case QEvent::Move:
            case QEvent::Show:
            case QEvent::Hide:
                Place();
                break;
            case QEvent::WindowActivate:
                platform::gdi::RaiseWindowSurface(hwnd_);
                break;
            case QEvent::Paint: {
                Place();  // a window manager may have placed the form without a move event
                QImage image = platform::gdi::WindowSurfaceImage(hwnd_);
                QPainter p(form_);
                const QRect dirty = static_cast<QPaintEvent*>(event)->rect();
                p.drawImage(dirty.topLeft(), image, dirty);
                return true;
            }
            default:
                break;
        }
        return false;
    }

private:
    void Place() {
        QPoint at = form_->mapToGlobal(QPoint(0, 0));
        platform::gdi::SetWindowSurfacePlace(hwnd_, at.x(), at.y(), form_->isVisible());
    }

    QWidget* form_;
    HWND hwnd_;
};

// Keeps one child's place in its form's surface.
class ChildPlace : public QObject {
public:
    explicit ChildPlace(QWidget* child) : QObject(child), child_(child), hwnd_(HandleOf(child)) {
        setObjectName(QString::fromLatin1(kChildPlaceName));
        child->setAttribute(Qt::WA_NoSystemBackground);
        child->setAutoFillBackground(false);
        child->installEventFilter(this);
        PlaceChild(child);
    }
    ~ChildPlace() override { platform::gdi::ForgetWindow(hwnd_); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == child_) {
            switch (event->type()) {
                case QEvent::Move:
                case QEvent::Resize:
                case QEvent::Show:
                case QEvent::Hide:
                case QEvent::ParentChange:
                    PlaceChild(child_);
                    break;
                default:
                    break;
            }
        }
        return false;
    }

private:
    QWidget* child_;
    HWND hwnd_;
};

}  // namespace

void AttachSurface(QWidget* form) {
    if (!form || !form->isWindow() || Keeper(form, kFormSurfaceName)) return;
    new FormSurface(form);
}

void AttachToSurface(QWidget* child) {
    if (!child || child->isWindow() || Keeper(child, kChildPlaceName)) return;
    new ChildPlace(child);
}

void UpdateSurfacePlace(QWidget* child) {
    if (child && Keeper(child, kChildPlaceName)) PlaceChild(child);
}

}  // namespace platform::win
