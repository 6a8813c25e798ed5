#include "DialogParts.h"

#include "Dialogs.h"
#include "ServerFieldRules.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPixmap>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>

QToolButton* AddToolButton(QToolBar* bar, const char* name, const QString& caption,
                           const QString& hint, QStyle::StandardPixmap picture) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(hint);
    // Some theme pictures come no larger than 16 pixels; every button's picture is brought to
    // one size so that pictures and captions line up along the bar.
    const QSize size(24, 24);
    QPixmap pixmap = QApplication::style()->standardIcon(picture).pixmap(size);
    if (!pixmap.isNull() && pixmap.deviceIndependentSize().toSize() != size)
        pixmap = pixmap.scaled(size * pixmap.devicePixelRatio(), Qt::KeepAspectRatio,
                               Qt::SmoothTransformation);
    button->setIcon(QIcon(pixmap));
    button->setIconSize(size);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setMinimumWidth(64);
    bar->addWidget(button);
    return button;
}

QLineEdit* MakeLineEdit(QWidget* parent, const char* name, const QString& hint,
                        const QString& cue) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setToolTip(hint);
    edit->setPlaceholderText(cue);
    if (!cue.isEmpty()) {
        // The cue is the field's instructions: it must show whole. The extra room is the frame's.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(cue) + 16);
    }
    return edit;
}

void ShowPasswordAsStars(QLineEdit* edit) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    // The edit reads its password character from its style when it is made and when its style
    // changes. Inside a parent with a style sheet of its own, the edit's sheet takes effect only
    // when the edit is polished, and tells it no change: it is polished now and told.
    edit->ensurePolished();
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(edit, &styleChange);
}

QString ElideToLines(const QString& text, const QFont& font, int width, int lines) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList shown;
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (i + 1 < lines) {
            shown << text.mid(line.textStart(), line.textLength()).trimmed();
            continue;
        }
        // The last line shown takes whatever is left; it ends in "..." when that is too long.
        const QString rest = text.mid(line.textStart());
        const bool more = layout.createLine().isValid();
        layout.endLayout();
        if (!more)
            return text;
        shown << QFontMetrics(font).elidedText(rest.simplified(), Qt::ElideRight, width);
        return shown.join(QLatin1Char('\n'));
    }
    layout.endLayout();
    return text;
}

bool ApplyFieldCheck(platform::Dialogs& dialogs, QWidget* parent, QLineEdit* field,
                     const FieldCheck& check) {
    field->setText(check.normalised);
    if (check.ok())
        return true;
    dialogs.ShowMessage(parent, check.error);
    field->setFocus();
    return false;
}
