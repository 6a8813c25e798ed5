#include "PrivateFrameUnit.h"

#include "PaneParts.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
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
}
