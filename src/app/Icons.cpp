/*
 * Paints each Picture into a transparent 48 by 48 pixmap with antialiasing and wraps it in a
 * QIcon. Make picks one helper painter by a switch, and some pictures share a helper with
 * different colours or text. Every helper sets its own pen and brush before drawing, and all
 * coordinates are fixed numbers inside the 48 pixel square, so changing kSize alone would not
 * rescale the shapes.
 */
#include "Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace icons {

namespace {

constexpr int kSize = 48; // drawn large, scaled down by the views

// Draws a speech bubble with its label: a rounded body from (3,5) to (45,35) and a tail reaching
// down to y 45.
void Bubble(QPainter& p, const QColor& fill, const QString& text) {
    QPainterPath path;
    path.addRoundedRect(QRectF(3, 5, 42, 30), 9, 9);
    QPolygonF tail;
    tail << QPointF(12, 33) << QPointF(10, 45) << QPointF(24, 33);
    path.addPolygon(tail);
    p.setPen(QPen(fill.darker(150), 2));
    p.setBrush(fill);
    // simplified() merges the body and the tail into one outline, so the border is not drawn
    // across the place where the tail joins the body.
    p.drawPath(path.simplified());
    p.setPen(Qt::white);
    QFont font("Sans");
    font.setBold(true);
    // Labels longer than two characters, such as "IRC", get 13 pixel text to fit the 42 pixel
    // width. "#" gets 20 pixels.
    font.setPixelSize(text.size() > 2 ? 13 : 20);
    p.setFont(font);
    p.drawText(QRectF(3, 5, 42, 30), Qt::AlignCenter, text);
}

// Draws a 40 pixel filled circle with one large white character centred on it.
void Disc(QPainter& p, const QColor& fill, const QString& text) {
    p.setPen(QPen(fill.darker(150), 2));
    p.setBrush(fill);
    p.drawEllipse(QRectF(4, 4, 40, 40));
    p.setPen(Qt::white);
    QFont font("Sans");
    font.setBold(true);
    font.setPixelSize(26);
    p.setFont(font);
    p.drawText(QRectF(4, 4, 40, 40), Qt::AlignCenter, text);
}

void Star(QPainter& p) {
    QPolygonF star;
    // Builds ten points that alternate between the outer radius 21 and the inner radius 9,
    // stepping 36 degrees from straight up. For example, i = 0 gives (24, 25 - 21) = (24, 4),
    // which is the top tip.
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 21 : 9;
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        star << QPointF(24 + radius * std::cos(angle), 25 + radius * std::sin(angle));
    }
    p.setPen(QPen(QColor(190, 130, 0), 2));
    p.setBrush(QColor(255, 200, 40));
    p.drawPolygon(star);
}

void Servers(QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 80), 2));
    // Draws three 11 pixel high boxes, 13 pixels apart, at y 5, 18 and 31, each with a small green
    // light near its right edge.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(QColor(150, 160, 190));
        p.drawRoundedRect(QRectF(8, 5 + i * 13, 32, 11), 2, 2);
        p.setBrush(QColor(80, 220, 80));
        p.drawEllipse(QRectF(33, 8 + i * 13, 4, 4));
    }
}

void Person(QPainter& p, const QColor& fill) {
    p.setPen(QPen(fill.darker(150), 2));
    p.setBrush(fill);
    p.drawEllipse(QRectF(15, 4, 18, 18));
    p.drawRoundedRect(QRectF(8, 24, 32, 20), 9, 9);
}

void Padlock(QPainter& p) {
    const QColor metal(200, 150, 20);
    p.setPen(QPen(metal.darker(160), 5));
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree, so 0 to 180*16 draws the upper half of the
    // ellipse, whose middle height is y 17.
    p.drawArc(QRectF(13, 4, 22, 26), 0, 180 * 16); // the shackle
    // These two short lines continue the arc's ends from y 17 down into the body, which starts at
    // y 21.
    p.drawLine(QPointF(13, 17), QPointF(13, 22));
    p.drawLine(QPointF(35, 17), QPointF(35, 22));
    p.setPen(QPen(metal.darker(160), 2));
    p.setBrush(metal);
    p.drawRoundedRect(QRectF(7, 21, 34, 24), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(metal.darker(220));
    p.drawEllipse(QRectF(21, 27, 6, 6)); // the keyhole
    p.drawRect(QRectF(22.5, 31, 3, 8));
}

} // namespace

QIcon Make(Picture picture) {
    QPixmap pixmap(kSize, kSize);
    // The pixmap is cleared to transparent so that only the drawn shape shows and the corners take
    // the background of the view.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case Picture::Program:
        Bubble(p, QColor(40, 90, 200), "IRC");
        break;
    case Picture::Connect:
        Disc(p, QColor(40, 160, 60), QString(QChar(0x25B6)));
        break;
    case Picture::Disconnect:
        Disc(p, QColor(200, 50, 40), QString(QChar(0x25A0)));
        break;
    case Picture::Favorites:
        Star(p);
        break;
    case Picture::Servers:
        Servers(p);
        break;
    case Picture::Options:
        Disc(p, QColor(110, 110, 130), QString(QChar(0x2699)));
        break;
    case Picture::Rooms:
    // Rooms and Room get the same picture. RoomAttention differs only in its red fill.
    case Picture::Room:
        Bubble(p, QColor(40, 90, 200), "#");
        break;
    case Picture::RoomAttention:
        Bubble(p, QColor(230, 60, 40), "#");
        break;
    case Picture::Users:
        Person(p, QColor(70, 130, 200));
        break;
    case Picture::Info:
    case Picture::Status:
        Disc(p, QColor(40, 90, 200), "i");
        break;
    case Picture::PrivateAttention:
        Person(p, QColor(230, 60, 40));
        break;
    case Picture::PrivateNormal:
        Person(p, QColor(70, 150, 90));
        break;
    case Picture::Padlock:
        Padlock(p);
        break;
    }
    return QIcon(pixmap);
}

} // namespace icons
