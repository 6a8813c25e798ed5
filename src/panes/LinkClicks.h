#pragma once
// Addresses in an output view work as links: a click on one (not a drag that selects text)
// hands it on, and the pointer is a hand over one.

#include <QObject>
#include <QPoint>
#include <QString>

class QTextEdit;

namespace panes {

class TLinkClicks : public QObject {
    Q_OBJECT
public:
    // Watches `output`'s viewport; owned by `output`.
    explicit TLinkClicks(QTextEdit* output);

    // The address under `pos` of the view's viewport; empty when there is none.
    static QString AddressAt(const QTextEdit* output, QPoint pos);

signals:
    void LinkClicked(const QString& address);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTextEdit* output_;
    QPoint pressedAt_;
    bool pressed_ = false;
};

} // namespace panes
