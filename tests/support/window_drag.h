// A window move started by the handler of a press: the press, the held button's move and the
// release go to the pressed widget as the window system's events, with the pointer where each
// says; a handler may run late, after the pointer has gone on.
#pragma once

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

#include "platform/win/messages.h"

namespace testing_support {

// What a handler of a press that starts a move does when it runs after the pointer has gone on
// by (30, 20): it sends the window a press on its caption.
inline void StartMoveLate(HWND window) {
    QCursor::setPos(QCursor::pos() + QPoint(30, 20));
    SendMessageA(window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

// Presses `pressed` at (5, 5) with the left button, moves the pointer by `by` with the button
// held and releases it there. Returns how far the window of `pressed` moved.
inline QPoint DragBy(QWidget* pressed, QPoint by) {
    const QPoint before = pressed->window()->pos();
    const QPoint at = pressed->mapToGlobal(QPoint(5, 5));
    QCursor::setPos(at);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pressed, &press);
    const QPoint to = at + by;
    QCursor::setPos(to);
    QMouseEvent move(QEvent::MouseMove, QPointF(pressed->mapFromGlobal(to)), QPointF(to),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pressed, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pressed->mapFromGlobal(to)),
                        QPointF(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pressed, &release);
    return pressed->window()->pos() - before;
}

}  // namespace testing_support
