/*
 * Builds the private chat pane from top to bottom: a header with picture, partner name and close
 * button, then the stretching output view, then the shared input bar. A context menu is made from
 * named items for the header and output view, and its actions are then looked up by those names
 * into the public fields.
 */
#include "PrivateFrameUnit.h"

#include "PaneParts.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TPrivateFrame::TPrivateFrame(QWidget* parent) : QFrame(parent) {
    setObjectName("PrivateFrame1");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QFrame* header = panes::MakeHeader(this, Image1, QSize(14, 17), Username, "red");
    Username->setObjectName("Username");
    CloseBtn = panes::MakeCloseButton(header, "CloseBtn",
                                      "Close Tab | Click to Close this Private Chat tab.");
    header->layout()->addWidget(CloseBtn);
    layout->addWidget(header);

    OutputArea = panes::MakeOutputArea(this);
    layout->addWidget(OutputArea, 1);

    layout->addWidget(panes::MakeInputBar(this, MsgType, InputArea, SendBtn));

    PopupMenu1 = panes::MakePopup(this, "PopupMenu1",
                                  {{"ClearChatText1", "&Clear Chat Text"},
                                   {nullptr, nullptr},
                                   {"SaveChatTextAs1", "&Save Chat Text As..."},
                                   {nullptr, nullptr},
                                   {"CloseChat1", "Cl&ose Chat"}},
                                  {header, OutputArea});
    // findChild finds each action by the object name MakePopup gave it; a name that differs from
    // the item list above leaves the field null.
    ClearChatText1 = PopupMenu1->findChild<QAction*>("ClearChatText1");
    SaveChatTextAs1 = PopupMenu1->findChild<QAction*>("SaveChatTextAs1");
    CloseChat1 = PopupMenu1->findChild<QAction*>("CloseChat1");
}
