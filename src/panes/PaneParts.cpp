#include "PaneParts.h"

#include "FormatKeys.h"
#include "ProgramColours.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>

namespace panes {

namespace {

void SetPlainToolTip(QWidget* widget, const QString& tip) {
    // A tooltip that looks like markup is shown as markup; a hint names rooms and people from
    // the server, so such a one goes in escaped and reads as it was written.
    widget->setToolTip(
        Qt::mightBeRichText(tip) ? Qt::convertFromPlainText(tip, Qt::WhiteSpaceNoWrap) : tip);
}

} // namespace

void SetHint(QWidget* widget, const QString& hint) {
    const qsizetype bar = hint.indexOf('|');
    const QString shortPart = (bar < 0 ? hint : hint.left(bar)).trimmed();
    const QString longPart = (bar < 0 ? hint : hint.mid(bar + 1)).trimmed();
    SetPlainToolTip(widget, shortPart);
    widget->setStatusTip(longPart);
}

void SetWholeHint(QWidget* widget, const QString& hint) {
    SetPlainToolTip(widget, hint);
    widget->setStatusTip(hint);
}

QFrame* MakeHeader(QWidget* parent, QLabel*& image, QSize imageSize, QLabel*& title,
                   const QString& titleColour) {
    auto* header = new QFrame(parent);
    header->setObjectName("Panel1");
    header->setFixedHeight(25);
    header->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(4, 0, 2, 0);
    layout->setSpacing(4);
    image = new QLabel(header);
    image->setObjectName("Image1");
    image->setFixedSize(imageSize);
    image->setScaledContents(true);
    layout->addWidget(image);
    title = new QLabel(header);
    title->setTextFormat(Qt::PlainText); // titles name rooms and people from the server
    title->setStyleSheet(QString("color: %1; font-weight: bold; font-family: Tahoma; "
                                 "font-size: 16px;")
                             .arg(titleColour));
    layout->addWidget(title, 1);
    return header;
}

QTextEdit* MakeOutputArea(QWidget* parent) {
    auto* output = new QTextEdit(parent);
    output->setObjectName("OutputArea");
    output->setReadOnly(true);
    output->setFocusPolicy(Qt::ClickFocus);
    output->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The desktop's default scroll bar draws its handle lighter than the groove, so a reader
    // takes the groove above the handle for the handle and the view for scrolled back. A plain
    // dark handle on a light groove reads the right way round.
    output->verticalScrollBar()->setProperty("fits", true);
    output->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: #f4f4f4; width: 14px; margin: 0; "
        "border-left: 1px solid #d8d8d8; }"
        "QScrollBar::handle:vertical { background: #a4a4a4; min-height: 24px; "
        "margin: 2px 2px 2px 3px; border-radius: 4px; }"
        "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed "
        "{ background: #868686; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
        // Text that fits the view has nothing to scroll: no handle, as the desktop shows it.
        "QScrollBar::handle:vertical[fits=\"true\"] { background: none; }"));
    output->setUndoRedoEnabled(false);
    // The scroll bar's range follows the text's layout, which may end after the text changed:
    // a view at its end is kept there as the range grows or shrinks.
    QScrollBar* bar = output->verticalScrollBar();
    auto atEnd = std::make_shared<bool>(true);
    QObject::connect(bar, &QScrollBar::valueChanged, output,
                     [bar, atEnd](int value) { *atEnd = value >= bar->maximum(); });
    QObject::connect(bar, &QScrollBar::rangeChanged, output, [bar, atEnd](int, int maximum) {
        if (*atEnd)
            bar->setValue(maximum);
        if (bar->property("fits").toBool() != (maximum == 0)) {
            bar->setProperty("fits", maximum == 0);
            bar->style()->unpolish(bar); // the style sheet reads the property again
            bar->style()->polish(bar);
            bar->update();
        }
    });
    return output;
}

void ShowNewestLine(QTextEdit* output) {
    output->moveCursor(QTextCursor::End);
    // Not ensureCursorVisible: that stops short of the document's bottom margin, and the scroll
    // bar would not sit at its end.
    QScrollBar* bar = output->verticalScrollBar();
    bar->setValue(bar->maximum());
}

QPushButton* MakeCloseButton(QWidget* parent, const QString& objectName, const QString& hint) {
    auto* button = new QPushButton("X", parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setFixedSize(23, 23);
    button->setStyleSheet("color: red; font-weight: bold; font-size: 13px;");
    SetHint(button, hint);
    return button;
}

QMenu* MakePopup(QWidget* parent, const QString& objectName,
                 const QList<std::pair<const char*, const char*>>& items,
                 const QList<QWidget*>& owners) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(objectName);
    for (const auto& [name, caption] : items) {
        QAction* item = name == nullptr ? menu->addSeparator() : menu->addAction(caption);
        if (name != nullptr) {
            item->setObjectName(name);
        }
    }
    for (QWidget* owner : owners) {
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(owner, &QWidget::customContextMenuRequested, menu,
                         [menu, owner](const QPoint& at) { menu->popup(owner->mapToGlobal(at)); });
    }
    return menu;
}

QFrame* MakeInputBar(QWidget* parent, QComboBox*& msgType, QLineEdit*& input, QPushButton*& send) {
    auto* bar = new QFrame(parent);
    bar->setObjectName("Panel2");
    bar->setFixedHeight(25);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    msgType = new QComboBox(bar);
    msgType->setObjectName("MsgType");
    msgType->addItems({"SAY", "ACTION"});
    msgType->setFocusPolicy(Qt::StrongFocus); // Tab reaches it, as it does the input box
    msgType->setStyleSheet(QString("color: %1; font-weight: bold;").arg(platform::kHeadingColour));
    SetHint(msgType, "Message Type | Select the type of message you wish to send.");

    input = new QLineEdit(bar);
    input->setObjectName("InputArea");
    input->setPlaceholderText("<Enter Your Message Here>");
    input->setStyleSheet("font-weight: bold; font-size: 12px;");
    SetHint(input, "| Enter your message and press Enter or click Send");
    new TFormatKeys(input);

    send = new QPushButton("Send", bar);
    send->setObjectName("SendBtn");
    send->setDefault(true);
    SetHint(send, "Send Message | Click to Send your message");

    layout->addWidget(msgType);
    layout->addWidget(input, 1);
    layout->addWidget(send);
    return bar;
}

} // namespace panes
