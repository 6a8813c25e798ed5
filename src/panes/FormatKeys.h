#pragma once
// The formatting keys of an input box: Ctrl+B, Ctrl+I and Ctrl+U put in the codes for bold,
// italic and underline, Ctrl+K the colour code, which the colour number typed next completes.

#include <QObject>

class QLineEdit;

namespace panes {

class TFormatKeys : public QObject {
    Q_OBJECT
public:
    // Watches `input`; owned by it.
    explicit TFormatKeys(QLineEdit* input);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* input_;
};

} // namespace panes
