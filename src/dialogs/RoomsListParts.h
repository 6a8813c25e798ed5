#pragma once
// The rooms dialog's pictures, its progress bar and the hot tracking of its list.

#include <QElapsedTimer>
#include <QIcon>
#include <QStyledItemDelegate>
#include <QWidget>

namespace roomspictures {

enum class Picture { Room, Join, New, Refresh, Search, Close };

// A picture drawn in code, in the style of the program's other pictures.
QIcon Make(Picture picture);

} // namespace roomspictures

// A progress bar in marquee style: a lime block that moves one step along a white bar each time
// the position advances. The position shows no fraction of a whole; the block only moves.
class TMarqueeBar : public QWidget {
    Q_OBJECT
public:
    TMarqueeBar(int maximum, QWidget* parent = nullptr);

    int minimum() const { return 0; }
    int maximum() const { return maximum_; }
    int value() const { return value_; }
    void setValue(int value);
    // Advances one step, back to the start after the end, and redraws at once.
    void Step();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int maximum_;
    int value_ = 0;
    QElapsedTimer sinceRedraw_;
};

// Paints the row under the pointer in a light colour (hot tracking).
class THotTrackDelegate : public QStyledItemDelegate {
public:
    // `hoveredRow` is the row under the pointer, -1 for none; it outlives the delegate.
    THotTrackDelegate(const int& hoveredRow, QObject* parent)
        : QStyledItemDelegate(parent), hoveredRow_(hoveredRow) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const int& hoveredRow_;
};
