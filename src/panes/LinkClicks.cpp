/*
 * Makes addresses in an output view's text act as links. The constructor filters the viewport's
 * events. eventFilter remembers where a left press fell and treats a release close to that point
 * as a click. On moves with no button held, it sets a hand or text pointer. Both cases go through
 * AddressAt, which maps a viewport point to the character under it and returns the link span
 * covering that character. No event is consumed, so selecting and scrolling work as usual.
 */
#include "LinkClicks.h"

#include "Links.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

namespace panes {

TLinkClicks::TLinkClicks(QTextEdit* output) : QObject(output), output_(output) {
    output->viewport()->installEventFilter(this);
    // Without tracking, moves with no button held never reach the filter, and the pointer would
    // not change over links.
    output->viewport()->setMouseTracking(true);
}

QString TLinkClicks::AddressAt(const QTextEdit* output, QPoint pos) {
    // Viewport points are offset by both scroll positions to give document coordinates.
    const QPointF inDocument(pos.x() + output->horizontalScrollBar()->value(),
                             pos.y() + output->verticalScrollBar()->value());
    const QTextDocument* doc = output->document();
    // ExactHit gives -1 off the text, so blank space past a line's end names no link.
    const int at = doc->documentLayout()->hitTest(inDocument, Qt::ExactHit);
    if (at < 0) {
        return {};
    }
    const QTextBlock block = doc->findBlock(at);
    const QString text = block.text();
    // The hit is the edge between two characters nearest the pointer; the pointer is on the
    // character to its left or to its right.
    qsizetype inBlock = at - block.position();
    const QTextLayout* layout = block.layout();
    const QTextLine row = layout->lineForTextPosition(int(inBlock));
    // Example: a hit at 5 with the pointer left of that edge's x means the pointer is on character
    // 4.
    if (row.isValid() && inDocument.x() < layout->position().x() + row.cursorToX(int(inBlock))) {
        --inBlock;
    }
    for (const richtext::LinkSpan& link : richtext::FindLinks(text)) {
        if (inBlock >= link.start && inBlock < link.start + link.length) {
            return text.mid(link.start, link.length);
        }
    }
    return {};
}

bool TLinkClicks::eventFilter(QObject* watched, QEvent* event) {
    if (watched != output_->viewport()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        pressed_ = mouse->button() == Qt::LeftButton;
        pressedAt_ = mouse->position().toPoint();
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const bool click = pressed_ && mouse->button() == Qt::LeftButton &&
                           (at - pressedAt_).manhattanLength() < QApplication::startDragDistance();
        pressed_ = false;
        if (click) {
            const QString address = AddressAt(output_, at);
            if (!address.isEmpty()) {
                emit LinkClicked(address);
            }
        }
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == Qt::NoButton) {
            const bool overLink = !AddressAt(output_, mouse->position().toPoint()).isEmpty();
            output_->viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
        }
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace panes
