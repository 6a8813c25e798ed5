/*
 * Runs the add-server dialog. AddServerFromDialog fills the four fields from a proposal, runs the
 * dialog modally, and on OK hands the entry to TServerListFiles for the chosen list. OkBtnClick
 * checks the fields in order and accepts only when all pass, so an accepted dialog always holds
 * checked fields.
 */
#include "NewServerUnit.h"

#include "DialogParts.h"
#include "Dialogs.h"
#include "ServerFieldRules.h"
#include "TypingRules.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TNewServerForm::TNewServerForm(platform::Dialogs& dialogs, TServerListFiles& lists, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), lists_(lists) {
    setObjectName(QStringLiteral("NewServerForm"));
    setModal(true);
    Host = MakeLineEdit(this, "Host",
                        QStringLiteral("Enter the DNS Name (or IP Address) for the Server"));
    Port =
        MakeLineEdit(this, "Port", QStringLiteral("Enter the TCP/IP Port the Server listens on"));
    Channel = MakeLineEdit(this, "Channel",
                           QStringLiteral("Optional - Enter a Room/Channel name to join once "
                                          "connected. Leave blank to display the Room List"));
    Desc = MakeLineEdit(this, "Desc",
                        QStringLiteral("Optional - Enter a description for this server.  Leave "
                                       "blank for none"));
    TTypingRules::Attach(Host, {128, true, false});
    TTypingRules::Attach(Port, {5, false, true, true});
    TTypingRules::Attach(Channel, {128, false, false});
    TTypingRules::Attach(Desc, {128, false, false});

    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    // As the default button, OK is pressed by Enter in any field, which runs the checks.
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Server Host Name"), Host);
    fields->addRow(QStringLiteral("Server Port"), Port);
    fields->addRow(QStringLiteral("Default Channel (Optional)"), Channel);
    fields->addRow(QStringLiteral("Description (Optional)"), Desc);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Host->setMinimumWidth(280);

    connect(OkBtn, &QPushButton::clicked, this, &TNewServerForm::OkBtnClick);
    // Escape rejects a QDialog by itself.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The checks stop at the first field that fails, and the dialog stays open.
void TNewServerForm::OkBtnClick() {
    const bool passed = ApplyFieldCheck(dialogs_, this, Host, CheckHost(Host->text())) &&
                        ApplyFieldCheck(dialogs_, this, Port,
                                        CheckPort(Port->text(), PortWording::AddServerDialog)) &&
                        ApplyFieldCheck(dialogs_, this, Channel, CheckChannel(Channel->text())) &&
                        ApplyFieldCheck(dialogs_, this, Desc, CheckDescription(Desc->text()));
    if (!passed)
        return;
    // Empty optional fields are written as "--", the list files' marker for none, which the
    // connect dialog turns back into an empty field.
    if (Channel->text().isEmpty())
        Channel->setText(QStringLiteral("--"));
    if (Desc->text().isEmpty())
        Desc->setText(QStringLiteral("--"));
    accept();
}

bool TNewServerForm::AddServerFromDialog(ServerListKind kind, const QString& word,
                                         const QString& caption, const ServerEntry& proposal,
                                         const std::function<void(const QStringList&)>& added) {
    setWindowTitle(caption);
    Host->setText(proposal.host);
    Port->setText(proposal.port);
    Channel->setText(proposal.channel);
    Desc->setText(proposal.description);
    Host->setFocus();
    // Anything but OK, Escape included, adds nothing.
    if (dialogs_.ExecModal(*this) != QDialog::Accepted)
        return false;
    // FormatServerLine turns a channel without "#" and an empty description into "--".
    const ServerEntry entry{Host->text(), Port->text(), Channel->text(), Desc->text()};
    const auto result = lists_.AddServerEntry(kind, entry);
    // A failed write has been reported; nothing was added, so no success follows it.
    if (!result.saved)
        return false;
    // Saved but unchanged means the entry was already in the list.
    if (!result.changed) {
        dialogs_.ShowMessage(this, QStringLiteral("Item Already Exists!"));
        return false;
    }
    // The callback gets the whole new list before the confirmation message, so the caller's view
    // is current when the message shows.
    if (added)
        added(result.list);
    dialogs_.ShowInformation(this, QString(), "New " + word + " has been Added");
    return true;
}
