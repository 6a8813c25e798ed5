/*
 * Builds the status pane top to bottom: a header with the pane's picture, title and a
 * close-network button, a body holding the output area, and the command input bar. The close
 * button, the message-type box and the close-network menu item all start hidden. One popup menu
 * with clear, save-as and close-network items serves both the header and the output area.
 */
#include "StatusFrameUnit.h"

#include "PaneParts.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TStatusFrame::TStatusFrame(QWidget* parent) : QFrame(parent) {
    setObjectName("StatusFrame1");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QFrame* header = panes::MakeHeader(this, Image1, QSize(13, 13), StatusLAbel, "black");
    layout->addWidget(header);
    StatusLAbel->setObjectName("StatusLAbel");
    StatusLAbel->setText("Status Information");
    CloseNetworkBtn = panes::MakeCloseButton(
        header, "CloseNetworkBtn",
        "Close Network | Click to disconnect from this network and close its tabs.");
    header->layout()->addWidget(CloseNetworkBtn);
    // Starts hidden; shown only while there are several networks.
    CloseNetworkBtn->hide();

    auto* body = new QFrame(this);
    body->setObjectName("Panel2");
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(3, 3, 3, 3);
    OutputArea = panes::MakeOutputArea(body);
    // The settings' status font replaces this once they are loaded.
    QFont font("Tahoma");
    font.setPixelSize(13);
    OutputArea->setFont(font);
    bodyLayout->addWidget(OutputArea);
    // Stretch 1 gives the body all spare height, so the header and input bar keep their own.
    layout->addWidget(body, 1);
    // Commands for the server typed here: "/join #room", "/quote ...".
    layout->addWidget(panes::MakeInputBar(this, MsgType, InputArea, SendBtn));
    MsgType->hide();

    PopupMenu1 = panes::MakePopup(this, "PopupMenu1",
                                  {{"ClearStatusText2", "&Clear Status Text"},
                                   {nullptr, nullptr},
                                   {"SaveStatusTextAs1", "&Save Status Text As..."},
                                   {nullptr, nullptr},
                                   {"CloseNetwork1", "Close &Network"}},
                                  {header, OutputArea});
    // The actions are found by the object names given to MakePopup above, so the names must match.
    ClearStatusText2 = PopupMenu1->findChild<QAction*>("ClearStatusText2");
    SaveStatusTextAs1 = PopupMenu1->findChild<QAction*>("SaveStatusTextAs1");
    CloseNetwork1 = PopupMenu1->findChild<QAction*>("CloseNetwork1");
    CloseNetwork1->setVisible(false);
}
