// The library's cursors for the MousePointer values 1 to 43: 32 x 32 cursors (an ICONINFO with
// fIcon FALSE, its hotspot where the pointer points). 1 to 11 and 43 are the standard shapes
// (arrow, cross, I-beam, icon, the sizing arrows, up arrow, hourglass, the four-way arrow); 12 to
// 42 are pictures of what their names say: boy, brush, push button, clock, two cupped hands, girl,
// seven hands, two help signs, key, lightning, magnifier, mouse, three no-drop signs, two pencils,
// phone, two question marks, wand, arrow with hourglass and arrow with question mark. A picture
// that points (a finger, a brush, a pencil, a key, a bolt, the tail of a sign) has its hotspot at
// its point; one that does not has it at its middle. Each value's cursor is made once and shared:
// the caller does not destroy it. Values 44 to 98 have none.
//
// The pictures are drawn with plain (not antialiased) outlines and fills and no text, so they look
// the same with and without a window system.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <array>
#include <cmath>
#include <mutex>

#include "platform/gdi/qt.h"
#include "quixcore/quixcore.h"

namespace {

constexpr int kSize = 32;

const QColor kInk = Qt::black;
const QColor kPaper = Qt::white;

// Black outlines of one pixel around white fills, the cursors' usual look.
void Outlined(QPainter& p, const QColor& fill = kPaper) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(fill);
}

QPolygon Poly(std::initializer_list<QPoint> points) {
    QPolygon shape;
    for (const QPoint& at : points) shape << at;
    return shape;
}

// ---- shapes the pictures share ----

void Arrow(QPainter& p) {
    Outlined(p);
    p.drawPolygon(Poly({{0, 0}, {0, 16}, {4, 12}, {7, 19}, {9, 18}, {6, 11}, {11, 11}}));
}

// A double arrow from a to b.
void DoubleArrow(QPainter& p, QPointF a, QPointF b) {
    Outlined(p);
    p.drawLine(a, b);
    const QPointF d = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y());
    const QPointF n(-d.y(), d.x());
    for (auto [tip, dir] : {std::pair{a, d}, std::pair{b, -d}}) {
        QPolygonF head;
        head << tip << tip + dir * 5 + n * 4 << tip + dir * 5 - n * 4;
        p.drawPolygon(head);
    }
}

void Hourglass(QPainter& p, const QRect& r) {
    Outlined(p);
    const int mx = r.center().x(), my = r.center().y();
    p.drawPolygon(Poly(
        {r.topLeft(), r.topRight(), {mx + 1, my}, r.bottomRight(), r.bottomLeft(), {mx - 1, my}}));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPolygon(Poly({{mx - 2, r.bottom() - 2}, {mx + 2, r.bottom() - 2}, {mx, my + 2}}));
    p.drawRect(mx - 2, r.top() + 2, 5, 2);
}

// A question mark in the box: a hook, a stem and a dot, drawn with a pen of the given width and
// set off by a white rim.
void QuestionMark(QPainter& p, const QRect& box, int width) {
    const qreal w = box.width(), h = box.height();
    QPainterPath hook;
    const QRectF bowl(box.left() + width / 2.0, box.top() + width / 2.0, w - width, h * 0.5);
    hook.arcMoveTo(bowl, 180);
    hook.arcTo(bowl, 180, -250);
    const QPointF stemTop(box.left() + w / 2.0, box.top() + h * 0.5 + width / 2.0);
    hook.lineTo(stemTop);
    hook.lineTo(QPointF(stemTop.x(), box.top() + h * 0.72));
    const QRectF dot(box.left() + w / 2.0 - width / 2.0 - 0.5, box.bottom() - width + 0.5,
                     width + 1, width);
    for (const auto& [colour, extra] : {std::pair{kPaper, 2}, std::pair{kInk, 0}}) {
        p.setPen(QPen(colour, width + extra, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(hook);
        p.setPen(QPen(colour, 1 + extra));
        p.setBrush(colour);
        p.drawRect(dot.adjusted(-extra / 2.0, -extra / 2.0, extra / 2.0, extra / 2.0));
    }
}

// The "no" sign: a ring crossed by a bar from its top left to its bottom right.
void NoSign(QPainter& p, const QRect& r, int width, const QColor& colour) {
    for (const auto& [pen, extra] : {std::pair{kPaper, 2}, std::pair{colour, 0}}) {
        p.setPen(QPen(pen, width + extra, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
        const qreal inset = r.width() * 0.15;
        p.drawLine(QPointF(r.left() + inset, r.top() + inset),
                   QPointF(r.right() - inset, r.bottom() - inset));
    }
}

// A hand pointing up with its index finger, the finger's tip at (13, 1).
void PointingHand(QPainter& p) {
    Outlined(p);
    p.drawRoundedRect(QRect(7, 12, 18, 16), 4, 4);                           // palm
    p.drawPolygon(Poly({{8, 17}, {3, 12}, {1, 14}, {6, 22}, {9, 23}}));      // thumb
    for (int x : {15, 18, 21}) p.drawRoundedRect(QRect(x, 10, 4, 8), 2, 2);  // folded fingers
    p.drawRoundedRect(QRect(11, 1, 5, 17), 2, 2);                            // index finger
    p.drawRect(9, 28, 14, 3);                                                // cuff
}

// ---- the pictures ----

void DrawBoy(QPainter& p) {
    Outlined(p);
    p.drawEllipse(10, 2, 11, 11);  // head
    p.setBrush(kInk);
    p.drawChord(QRect(10, 1, 11, 9), 0, 180 * 16);  // short hair
    Outlined(p);
    p.drawRect(10, 14, 11, 9);                                    // shirt
    p.drawPolygon(Poly({{10, 14}, {5, 20}, {6, 22}, {10, 18}}));  // arms
    p.drawPolygon(Poly({{21, 14}, {26, 20}, {25, 22}, {21, 18}}));
    p.setBrush(kInk);
    p.drawRect(10, 23, 4, 8);  // trousers
    p.drawRect(17, 23, 4, 8);
    p.setPen(kInk);
    p.drawPoint(13, 8);
    p.drawPoint(17, 8);
}

void DrawGirl(QPainter& p) {
    p.setPen(kInk);
    p.setBrush(kInk);
    p.drawRect(8, 4, 15, 12);  // long hair
    Outlined(p);
    p.drawEllipse(10, 2, 11, 11);  // head
    p.setBrush(kInk);
    p.drawChord(QRect(10, 1, 11, 7), 0, 180 * 16);
    Outlined(p);
    p.drawPolygon(Poly({{13, 14}, {18, 14}, {25, 26}, {6, 26}}));  // dress
    p.drawLine(9, 17, 5, 22);                                      // arms
    p.drawLine(22, 17, 26, 22);
    p.drawLine(12, 26, 12, 31);  // legs
    p.drawLine(19, 26, 19, 31);
    p.drawPoint(13, 8);
    p.drawPoint(17, 8);
}

void DrawBrush(QPainter& p) {
    Outlined(p, QColor(160, 96, 32));
    p.drawPolygon(Poly({{28, 1}, {30, 3}, {15, 18}, {13, 16}}));  // handle
    Outlined(p, QColor(192, 192, 192));
    p.drawPolygon(Poly({{13, 14}, {17, 18}, {13, 22}, {9, 18}}));  // ferrule
    Outlined(p, kInk);
    p.drawPolygon(Poly({{9, 18}, {13, 22}, {8, 26}, {2, 29}, {5, 23}}));  // bristles, tip (2, 29)
}

void DrawButtonPush(QPainter& p) {
    // A raised button seen from the side, and a hand's finger coming down on it.
    Outlined(p, QColor(192, 192, 192));
    p.drawRect(4, 21, 24, 8);
    p.setPen(kPaper);
    p.drawLine(5, 22, 26, 22);
    p.drawLine(5, 22, 5, 27);
    p.setPen(QColor(96, 96, 96));
    p.drawLine(5, 28, 27, 28);
    p.drawLine(27, 22, 27, 28);
    Outlined(p);
    p.drawRoundedRect(QRect(12, 8, 7, 12), 3, 3);  // the finger, its tip at (15, 20)
    p.drawRoundedRect(QRect(7, 0, 18, 10), 3, 3);  // the fist above it
    for (int x : {12, 19}) p.drawLine(x, 1, x, 8);
    p.drawLine(13, 16, 17, 16);  // the nail
}

void DrawClock(QPainter& p) {
    Outlined(p);
    p.drawEllipse(3, 3, 26, 26);
    p.setBrush(kInk);
    for (const QRect& tick :
         {QRect(15, 5, 2, 3), QRect(15, 25, 2, 3), QRect(5, 15, 3, 2), QRect(25, 15, 3, 2)}) {
        p.drawRect(tick);
    }
    p.setPen(QPen(kInk, 2));
    p.drawLine(16, 16, 16, 8);   // the minute hand at twelve
    p.drawLine(16, 16, 22, 19);  // the hour hand near four
}

void DrawCupHand1(QPainter& p) {
    // A hand cupped open upwards, as if holding water; the hollow in the middle.
    Outlined(p);
    p.drawChord(QRect(3, 0, 26, 26), 180 * 16, 180 * 16);               // palm
    p.drawPolygon(Poly({{3, 13}, {1, 9}, {4, 7}, {7, 13}}));            // thumb tip
    for (int x : {22, 25}) p.drawRoundedRect(QRect(x, 7, 4, 8), 2, 2);  // finger tips
    p.drawLine(9, 18, 23, 18);
    p.drawRect(12, 25, 8, 6);  // wrist
}

void DrawCupHand2(QPainter& p) {
    // A hand cupped sideways, curled into a C that opens to the right, as behind an ear; the
    // hollow shaded in the middle.
    QPainterPath curl;
    curl.arcMoveTo(QRectF(5, 4, 22, 22), 55);
    curl.arcTo(QRectF(5, 4, 22, 22), 55, 250);
    QPainterPathStroker stroker;
    stroker.setWidth(7);
    stroker.setCapStyle(Qt::RoundCap);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(128, 128, 128));
    p.drawEllipse(QRect(11, 10, 9, 10));
    Outlined(p);
    p.drawPath(stroker.createStroke(curl));
    p.drawLine(20, 5, 22, 9);  // between the fingers
    p.drawLine(24, 8, 26, 11);
    p.drawRect(0, 11, 5, 9);  // the wrist
}

void DrawHandPoint(QPainter& p) {
    PointingHand(p);
}

void DrawOpenHand(QPainter& p) {
    // An open palm, all five fingers up, as a sign to stop.
    Outlined(p);
    p.drawRoundedRect(QRect(7, 13, 18, 14), 4, 4);
    for (const QRect& finger :
         {QRect(7, 4, 4, 12), QRect(11, 1, 4, 15), QRect(15, 2, 4, 14), QRect(19, 5, 4, 11)}) {
        p.drawRoundedRect(finger, 2, 2);
    }
    p.drawPolygon(Poly({{25, 17}, {30, 11}, {31, 14}, {26, 23}}));  // thumb
    p.drawRect(9, 27, 14, 4);
}

void DrawFist(QPainter& p) {
    // A closed hand, as when grabbing.
    Outlined(p);
    p.drawRoundedRect(QRect(6, 10, 20, 15), 5, 5);
    for (int x : {7, 12, 17, 22}) p.drawRoundedRect(QRect(x, 7, 5, 7), 2, 2);  // knuckles
    p.drawPolygon(Poly({{6, 16}, {2, 13}, {3, 20}, {10, 22}}));                // thumb
    p.drawRect(9, 25, 14, 6);
}

void DrawThumbUp(QPainter& p) {
    // A fist with its thumb up, the thumb's tip at (10, 1).
    Outlined(p);
    p.drawRoundedRect(QRect(8, 1, 5, 14), 2, 2);  // thumb
    p.drawRoundedRect(QRect(6, 12, 20, 14), 4, 4);
    for (int y : {13, 17, 21}) p.drawRoundedRect(QRect(18, y, 10, 4), 2, 2);  // folded fingers
    p.drawRect(8, 26, 14, 5);
}

void DrawHelp1(QPainter& p) {
    // A round sign with a question mark in it.
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(0, 0, 160));
    p.drawEllipse(2, 2, 27, 27);
    p.setPen(QPen(kPaper, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath hook;
    hook.arcMoveTo(QRectF(10, 7, 11, 10), 180);
    hook.arcTo(QRectF(10, 7, 11, 10), 180, -250);
    hook.lineTo(16, 18);
    hook.lineTo(16, 20);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawRect(14, 22, 4, 3);
}

void DrawHelp2(QPainter& p) {
    // A speech bubble with a question mark; its tail at (2, 30) points.
    Outlined(p);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(4, 1, 26, 21), 6, 6);
    QPainterPath tail;
    tail.addPolygon(QPolygonF(Poly({{8, 18}, {2, 30}, {15, 20}})));
    p.drawPath(bubble.united(tail));
    QuestionMark(p, QRect(12, 4, 10, 15), 2);
}

void DrawKey(QPainter& p) {
    Outlined(p, QColor(224, 192, 64));
    p.drawEllipse(1, 1, 12, 12);  // the bow
    p.setBrush(kPaper);
    p.drawEllipse(5, 5, 4, 4);
    Outlined(p, QColor(224, 192, 64));
    p.drawPolygon(Poly({{11, 9}, {9, 11}, {29, 31}, {31, 29}}));  // the shaft, its end at (30, 30)
    p.drawPolygon(Poly({{22, 22}, {26, 18}, {28, 20}, {24, 24}}));  // the bit
    p.drawPolygon(Poly({{18, 18}, {21, 15}, {22, 16}, {19, 19}}));
}

void DrawLightning(QPainter& p) {
    Outlined(p, QColor(255, 224, 0));
    p.drawPolygon(Poly({{19, 0},
                        {28, 0},
                        {19, 11},
                        {25, 11},
                        {10, 24},
                        {15, 24},
                        {2, 31},
                        {8, 19},
                        {4, 19},
                        {12, 9},
                        {9, 9}}));  // its point at (2, 31)
}

void DrawMagnify(QPainter& p) {
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(17, 17, 29, 29);  // handle
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(208, 232, 255));
    p.drawEllipse(2, 2, 17, 17);  // lens, its middle at (10, 10)
    p.setPen(kPaper);
    p.drawArc(QRect(5, 5, 11, 11), 100 * 16, 70 * 16);
}

void DrawMouse(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::NoBrush);
    QPainterPath cable;
    cable.moveTo(16, 10);
    cable.cubicTo(16, 4, 24, 6, 24, 0);
    p.drawPath(cable);
    Outlined(p);
    p.drawRoundedRect(QRect(8, 10, 16, 21), 7, 7);
    p.drawLine(8, 18, 23, 18);
    p.drawLine(16, 10, 16, 18);
    p.setBrush(QColor(128, 128, 128));
    p.drawRect(15, 12, 2, 4);  // the wheel
}

void DrawNoDrop1(QPainter& p) {
    NoSign(p, QRect(4, 4, 23, 23), 3, kInk);
}

void DrawNoDrop2(QPainter& p) {
    // A page that may not be dropped here.
    Outlined(p);
    p.drawPolygon(Poly({{5, 1}, {19, 1}, {25, 7}, {25, 30}, {5, 30}}));
    p.drawPolyline(Poly({{19, 1}, {19, 7}, {25, 7}}));
    for (int y : {11, 15, 19, 23}) p.drawLine(9, y, 21, y);
    NoSign(p, QRect(10, 12, 19, 19), 3, QColor(200, 0, 0));
}

void DrawNoDrop3(QPainter& p) {
    // The road sign: a red disc with a white bar across it.
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(200, 0, 0));
    p.drawEllipse(3, 3, 25, 25);
    p.setBrush(kPaper);
    p.drawRect(7, 13, 17, 5);
}

void DrawPencil1(QPainter& p) {
    // A pencil lying from the top right to its point at (1, 30).
    Outlined(p, QColor(255, 200, 0));
    p.drawPolygon(Poly({{25, 1}, {30, 6}, {10, 26}, {5, 21}}));
    Outlined(p, QColor(255, 160, 160));
    p.drawPolygon(Poly({{25, 1}, {30, 6}, {28, 8}, {23, 3}}));  // the rubber
    Outlined(p, QColor(240, 208, 160));
    p.drawPolygon(Poly({{5, 21}, {10, 26}, {1, 30}}));  // the wood
    p.setPen(kInk);
    p.setBrush(kInk);
    p.drawPolygon(Poly({{1, 30}, {3, 26}, {5, 28}}));  // the lead
}

void DrawPhone(QPainter& p) {
    // A handset: the ear piece at the top left, the mouth piece at the bottom right.
    Outlined(p, kInk);
    QPainterPath handle;
    handle.moveTo(6, 4);
    handle.cubicTo(0, 14, 16, 30, 27, 25);
    QPainterPathStroker stroker;
    stroker.setWidth(5);
    stroker.setCapStyle(Qt::RoundCap);
    p.drawPath(stroker.createStroke(handle));
    p.drawRoundedRect(QRect(2, 1, 10, 7), 3, 3);
    p.drawRoundedRect(QRect(23, 21, 7, 10), 3, 3);
}

void DrawQuestion1(QPainter& p) {
    QuestionMark(p, QRect(8, 2, 16, 28), 4);
}

void DrawQuestion2(QPainter& p) {
    // A square sign with a question mark.
    Outlined(p, QColor(255, 255, 160));
    p.drawRect(2, 2, 27, 27);
    p.drawRect(4, 4, 23, 23);
    QuestionMark(p, QRect(10, 6, 12, 20), 3);
}

void DrawWand(QPainter& p) {
    // A wand from the bottom right with a star at its tip, the star's middle at (7, 7).
    p.setPen(QPen(kInk, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(11, 11, 29, 29);
    p.setPen(QPen(kPaper, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(24, 24, 28, 28);
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 ? 2.5 : 6.5;
        star << QPointF(7 + radius * std::cos(angle), 7 + radius * std::sin(angle));
    }
    Outlined(p, QColor(255, 224, 0));
    p.drawPolygon(star);
}

void DrawArrowHourglass(QPainter& p) {
    Arrow(p);
    Hourglass(p, QRect(15, 14, 12, 16));
}

void DrawArrowQuestion(QPainter& p) {
    Arrow(p);
    QuestionMark(p, QRect(15, 9, 11, 20), 3);
}

// ---- the standard shapes ----

void DrawCross(QPainter& p) {
    p.setPen(kInk);
    p.drawLine(15, 2, 15, 28);
    p.drawLine(2, 15, 28, 15);
}

void DrawIBeam(QPainter& p) {
    p.setPen(kInk);
    p.drawLine(15, 4, 15, 26);
    p.drawLine(11, 4, 19, 4);
    p.drawLine(11, 26, 19, 26);
}

void DrawIcon(QPainter& p) {
    Outlined(p);
    p.drawRect(8, 8, 15, 15);
    p.drawRect(11, 11, 9, 9);
}

void DrawSize(QPainter& p) {
    DoubleArrow(p, {15, 2}, {15, 28});
    DoubleArrow(p, {2, 15}, {28, 15});
    p.drawRect(12, 12, 6, 6);
}

void DrawSizeNESW(QPainter& p) {
    DoubleArrow(p, {26, 4}, {4, 26});
}

void DrawSizeNS(QPainter& p) {
    DoubleArrow(p, {15, 2}, {15, 28});
}

void DrawSizeNWSE(QPainter& p) {
    DoubleArrow(p, {4, 4}, {26, 26});
}

void DrawSizeEW(QPainter& p) {
    DoubleArrow(p, {2, 15}, {28, 15});
}

void DrawUpArrow(QPainter& p) {
    Outlined(p);
    p.drawPolygon(Poly({{15, 0}, {23, 10}, {18, 10}, {18, 28}, {12, 28}, {12, 10}, {7, 10}}));
}

void DrawHourglass(QPainter& p) {
    Hourglass(p, QRect(7, 3, 16, 24));
}

void DrawSizeAll(QPainter& p) {
    DoubleArrow(p, {15, 2}, {15, 28});
    DoubleArrow(p, {2, 15}, {28, 15});
}

// How a row's picture is made from its drawing: as drawn, or turned a quarter, a half or three
// quarters clockwise (exactly, pixel by pixel).
enum class Turn { None, Quarter, Half, ThreeQuarters };

struct CursorRow {
    short value;
    QPoint hotspot;
    void (*draw)(QPainter&);
    Turn turn = Turn::None;
};

const CursorRow kCursors[] = {
    {1, {0, 0}, Arrow},
    {2, {15, 15}, DrawCross},
    {3, {15, 15}, DrawIBeam},
    {4, {15, 15}, DrawIcon},
    {5, {15, 15}, DrawSize},
    {6, {15, 15}, DrawSizeNESW},
    {7, {15, 15}, DrawSizeNS},
    {8, {15, 15}, DrawSizeNWSE},
    {9, {15, 15}, DrawSizeEW},
    {10, {15, 0}, DrawUpArrow},
    {11, {15, 15}, DrawHourglass},
    {12, {15, 15}, DrawBoy},
    {13, {2, 29}, DrawBrush},
    {14, {15, 20}, DrawButtonPush},
    {15, {16, 16}, DrawClock},
    {16, {16, 14}, DrawCupHand1},
    {17, {15, 15}, DrawCupHand2},
    {18, {15, 15}, DrawGirl},
    {19, {13, 1}, DrawHandPoint},                       // pointing up
    {20, {30, 13}, DrawHandPoint, Turn::Quarter},       // pointing right
    {21, {18, 30}, DrawHandPoint, Turn::Half},          // pointing down
    {22, {1, 18}, DrawHandPoint, Turn::ThreeQuarters},  // pointing left
    {23, {15, 18}, DrawOpenHand},
    {24, {15, 17}, DrawFist},
    {25, {10, 1}, DrawThumbUp},
    {26, {15, 15}, DrawHelp1},
    {27, {2, 30}, DrawHelp2},
    {28, {30, 30}, DrawKey},
    {29, {2, 31}, DrawLightning},
    {30, {10, 10}, DrawMagnify},
    {31, {15, 20}, DrawMouse},
    {32, {15, 15}, DrawNoDrop1},
    {33, {19, 21}, DrawNoDrop2},
    {34, {15, 15}, DrawNoDrop3},
    {35, {1, 30}, DrawPencil1},                // its point at the bottom left
    {36, {1, 1}, DrawPencil1, Turn::Quarter},  // its point at the top left
    {37, {10, 20}, DrawPhone},
    {38, {15, 15}, DrawQuestion1},
    {39, {15, 15}, DrawQuestion2},
    {40, {7, 7}, DrawWand},
    {41, {0, 0}, DrawArrowHourglass},
    {42, {0, 0}, DrawArrowQuestion},
    {43, {15, 15}, DrawSizeAll},
};

QImage Draw(const CursorRow& row) {
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        row.draw(p);
    }
    static constexpr int kDegrees[] = {0, 90, 180, 270};
    const int degrees = kDegrees[static_cast<int>(row.turn)];
    if (degrees != 0) image = image.transformed(QTransform().rotate(degrees));
    return image;
}

HCURSOR Make(const CursorRow& row) {
    const QImage image = Draw(row);
    QImage color(kSize, kSize, QImage::Format_RGB32), mask(kSize, kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const QRgb p = image.pixel(x, y);
            const bool opaque = qAlpha(p) >= 128;
            color.setPixel(x, y, opaque ? (p | 0xFF000000u) : 0xFF000000u);
            mask.setPixel(x, y, opaque ? 0xFF000000u : 0xFFFFFFFFu);
        }
    }
    ICONINFO info{};
    info.fIcon = FALSE;
    info.xHotspot = row.hotspot.x();
    info.yHotspot = row.hotspot.y();
    info.hbmColor = platform::gdi::BitmapFromImage(color);
    info.hbmMask = platform::gdi::BitmapFromImage(mask);
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return reinterpret_cast<HCURSOR>(icon);
}

}  // namespace

HCURSOR GetQuixCursor(short pointer) {
    static std::mutex mutex;
    static std::array<HCURSOR, 44> made{};
    for (const CursorRow& row : kCursors) {
        if (row.value != pointer) continue;
        std::lock_guard lock(mutex);
        if (!made[pointer]) made[pointer] = Make(row);
        return made[pointer];
    }
    return nullptr;
}
