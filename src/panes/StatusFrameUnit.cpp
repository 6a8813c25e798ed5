#include "StatusFrameUnit.h"

#include "PaneParts.h"

#include <QFrame>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

TStatusFrame::TStatusFrame(QWidget* parent) : QFrame(parent) {
    setObjectName("StatusFrame1");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(panes::MakeHeader(this, Image1, QSize(13, 13), StatusLAbel, "black"));
    StatusLAbel->setObjectName("StatusLAbel");
    StatusLAbel->setText("Status Information");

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
    layout->addWidget(body, 1);
}
