/*
 * Draws the rooms list's icons with QPainter and supplies a marquee progress bar and an item
 * delegate that shades one row. Make chooses the picture and passes DrawIcon a lambda that draws
 * on a 48-unit square; DrawIcon scales that square to each requested size and gathers the pixmaps
 * into one QIcon. TMarqueeBar keeps a value between minimum() and its maximum: Step advances it
 * and wraps it round, and paintEvent turns it into the position of a green block.
 * THotTrackDelegate fills hoveredRow_'s background before the default item painting.
 */
#include "RoomsListParts.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace roomspictures {

namespace {

// Draws on a 48-unit square, at each of `sizes` pixels.
template <typename Draw> QIcon DrawIcon(const std::initializer_list<int> sizes, Draw draw) {
    QIcon icon;
    // Each size becomes a separate pixmap in the icon, so QIcon can choose the closest one to the
    // size asked for.
    for (int size : sizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // At 16 pixels the factor is 16/48, so the corner (48, 48) lands on (16, 16).
        p.scale(size / 48.0, size / 48.0);
        draw(p);
        icon.addPixmap(pixmap);
    }
    return icon;
}

QFont BoldFont(int pixelSize) {
    QFont font(QStringLiteral("Sans"));
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return font;
}

// A speech bubble with a "#": a chat room.
void RoomBubble(QPainter& p, const QRectF& box) {
    const QColor fill(40, 90, 200);
    QPainterPath path;
    // The corner radius is 30% of the height, 9 units for the 30-unit room bubble.
    path.addRoundedRect(box, box.height() * 0.3, box.height() * 0.3);
    QPolygonF tail;
    // For the box (3, 5, 42, 30) the tail runs through (11.4, 33), (9.3, 45.5) and (24, 33); its
    // base lies 2 units inside the rounded rectangle, so the two shapes overlap.
    tail << QPointF(box.left() + box.width() * 0.2, box.bottom() - 2)
         << QPointF(box.left() + box.width() * 0.15, box.bottom() + box.height() * 0.35)
         << QPointF(box.left() + box.width() * 0.5, box.bottom() - 2);
    path.addPolygon(tail);
    p.setPen(QPen(fill.darker(150), 2));
    p.setBrush(fill);
    // simplified() merges the rectangle and the tail into one outline, so no line is stroked
    // across the tail's base.
    p.drawPath(path.simplified());
    p.setPen(Qt::white);
    // The glyph is three quarters of the box height: int(30 * 0.75) = 22 units, about 7 pixels in
    // the 16-pixel icon.
    p.setFont(BoldFont(int(box.height() * 0.75)));
    p.drawText(box, Qt::AlignCenter, QStringLiteral("#"));
}

// A round badge in the lower right corner with a white sign on it.
void Badge(QPainter& p, const QColor& fill, const QString& sign) {
    const QRectF disc(24, 22, 24, 24);
    p.setPen(QPen(fill.darker(150), 2));
    p.setBrush(fill);
    p.drawEllipse(disc);
    p.setPen(Qt::white);
    p.setFont(BoldFont(20));
    p.drawText(disc, Qt::AlignCenter, sign);
}

} // namespace

QIcon Make(Picture picture) {
    switch (picture) {
    case Picture::Room:
        return DrawIcon({16, 32}, [](QPainter& p) { RoomBubble(p, QRectF(3, 5, 42, 30)); });
    case Picture::Join:
        return DrawIcon({24, 48}, [](QPainter& p) {
            RoomBubble(p, QRectF(2, 3, 34, 26));
            Badge(p, QColor(40, 160, 60), QString(QChar(0x2192)));
        });
    case Picture::New:
        return DrawIcon({24, 48}, [](QPainter& p) {
            RoomBubble(p, QRectF(2, 3, 34, 26));
            Badge(p, QColor(230, 150, 20), QStringLiteral("+"));
        });
    case Picture::Refresh:
        return DrawIcon({24, 48}, [](QPainter& p) {
            const QColor colour(40, 140, 60);
            p.setPen(QPen(colour, 6, Qt::SolidLine, Qt::FlatCap));
            p.setBrush(Qt::NoBrush);
            // Angles are in sixteenths of a degree: the arc starts at 100° and sweeps 290°
            // counter-clockwise to 30°, leaving a gap at the upper right; the arrow head is drawn
            // over the arc's start near the top.
            p.drawArc(QRectF(8, 8, 32, 32), 100 * 16, 290 * 16);
            QPolygonF head;
            head << QPointF(18, 0) << QPointF(30, 9) << QPointF(17, 17);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawPolygon(head);
        });
    case Picture::Search:
        return DrawIcon({24, 48}, [](QPainter& p) {
            // The handle is drawn before the lens, so the lens covers the handle's inner end.
            p.setPen(QPen(QColor(90, 70, 40), 7, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(29, 29), QPointF(42, 42));
            p.setPen(QPen(QColor(60, 60, 80), 4));
            p.setBrush(QColor(200, 225, 255));
            p.drawEllipse(QRectF(5, 5, 28, 28));
        });
    case Picture::Close:
        return DrawIcon({24, 48}, [](QPainter& p) {
            const QColor fill(200, 50, 40);
            p.setPen(QPen(fill.darker(150), 2));
            p.setBrush(fill);
            p.drawEllipse(QRectF(4, 4, 40, 40));
            p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(16, 16), QPointF(32, 32));
            p.drawLine(QPointF(32, 16), QPointF(16, 32));
        });
    }
    // Reached only for a value that matches no case; it gives a null icon.
    return {};
}

} // namespace roomspictures

TMarqueeBar::TMarqueeBar(int maximum, QWidget* parent) : QWidget(parent), maximum_(maximum) {
    setObjectName(QStringLiteral("ProgressBar"));
    setFixedHeight(16);
    sinceRedraw_.start();
}

void TMarqueeBar::setValue(int value) {
    // A value out of range is pinned to the nearer end: with a maximum of 100, 150 becomes 100.
    value_ = std::clamp(value, minimum(), maximum_);
    update();
}

void TMarqueeBar::Step() {
    // At the maximum the next step starts again at minimum(), so the block sweeps across once
    // more.
    value_ = value_ >= maximum_ ? minimum() : value_ + 1;
    // Redraws closer together than a screen refresh show nothing more and would slow a long
    // listing down by seconds; those are left to the next paint.
    if (sinceRedraw_.elapsed() >= 15) {
        // repaint() paints at once, while update() only queues a paint that Qt merges with other
        // queued paints.
        repaint();
        sinceRedraw_.restart();
    } else {
        update();
    }
}

void TMarqueeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(frame);
    // At or below minimum(), or when the range is empty, only the white frame shows.
    if (value_ <= minimum() || maximum_ <= minimum())
        return;
    // The block enters at the left and leaves at the right over the whole range.
    const int inner = width() - 2;
    const int block = std::max(24, inner / 6);
    // With a width of 122, inner is 120 and block is 24; with a maximum of 100, value 1 gives left
    // -22, so the block just enters, value 50 gives 49 and value 100 gives 121, at the right edge.
    const int left = 1 - block + value_ * (inner + block) / maximum_;
    // The intersection keeps the block off the grey border, from pixel 1 to width minus 2.
    p.fillRect(QRect(left, 1, block, height() - 2) & frame.adjusted(1, 1, 0, 0), QColor(0, 255, 0));
}

void THotTrackDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // Only an enabled, unselected row gets the shade, so the selection colour takes precedence;
    // the default painting afterwards draws the item over it.
    if (index.row() == hoveredRow_ && !(option.state & QStyle::State_Selected) &&
        (option.state & QStyle::State_Enabled))
        painter->fillRect(option.rect, QColor(0xe6, 0xee, 0xfc));
    QStyledItemDelegate::paint(painter, option, index);
}
