// The cursor a window of the window layer shows once the mouse moves over it (the layer then asks
// the window's procedure with WM_SETCURSOR).
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace testing_support {

inline Qt::CursorShape CursorAfterMove(QWidget* window, QPoint at = QPoint(5, 5)) {
    QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    return window->cursor().shape();
}

}  // namespace testing_support
