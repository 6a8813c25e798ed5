// The server lists from the main window: browse and connect, add a server, add a favourite.
#include "MainUnit.h"

#include "Dialogs.h"
#include "IdIRC.h"
#include "LoginUnit.h"
#include "NewServerUnit.h"
#include "RawLineMask.h"
#include "RoomFrameUnit.h"
#include "RoomsListUnit.h"
#include "ServersUnit.h"
#include "TextCodec.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QToolButton>

namespace {

// Keeps an action enabled exactly while a widget is.
class TEnabledFollower : public QObject {
public:
    // Parenting to the leader deletes the follower with the widget. The state is copied here
    // because the filter only sees later changes.
    TEnabledFollower(QWidget* leader, QAction* follower) : QObject(leader), follower_(follower) {
        follower_->setEnabled(leader->isEnabled());
        leader->installEventFilter(this);
    }
    // Only EnabledChange is copied. Returning false lets the leader still receive every event,
    // this one included.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange)
            follower_->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
        return false;
    }

private:
    // The action is not owned here; it must outlive the leader's filter.
    QAction* follower_;
};

} // namespace

// Order matters: serverLists_ must exist before NewServerForm and ServersForm take it by
// reference, and NewServerForm before ServersForm, which takes it too. The login form gets its
// browser and logins before OfferLastServer runs.
void TMainForm::CreateServerDialogs() {
    LoginForm = new TLoginForm(dialogs_, this);
    RoomsForm = new TRoomsForm(
        dialogs_,
        [this](const QString& line) {
            // The error text carries MaskedForLog's form of the line rather than the line as sent.
            SendLineOrDisconnect(line, "CONNECTION ERROR (Rooms [" + MaskedForLog(line) + "]) ");
        },
        [this](const QString& room) { JoinRoom(room, QString()); }, this);
    serverLists_ = std::make_unique<TServerListFiles>(programFolder_, dialogs_, this);
    NewServerForm = new TNewServerForm(dialogs_, *serverLists_, this);
    ServersForm = new TServersForm(dialogs_, *serverLists_, *NewServerForm, this);
    LoginForm->SetServerBrowser(ServersForm);
    LoginForm->SetServerLogins(&serverLogins_);
    OfferLastServer();
}

// The join is recorded in requestedJoins_ even when the name fails IsChannelName and no line goes
// out. The key is a third word only when non-empty, e.g. room "#a", key "k" gives "JOIN #a k".
void TMainForm::JoinRoom(const QString& room, const QString& key) {
    requestedJoins_.Ask(room);
    const std::string name = NameBytes(room);
    if (IdIRC1->IsChannelName(name)) {
        QueueLine(key.isEmpty() ? "JOIN " + name : "JOIN " + name + " " + key.toStdString(),
                  "CONNECTION ERROR (Join Room [" + room + "]) ");
    }
}

// Gives the room's name bytes when they pass as a channel name within the server's RoomNameLimit,
// else nullopt.
std::optional<std::string> TMainForm::RoomNameForCommand(const QString& room) const {
    std::string name = NameBytes(room);
    if (!TIdIRC::IsValidChannelName(name, std::size_t(features_.RoomNameLimit()))) {
        return std::nullopt;
    }
    return name;
}

TLoginForm& TMainForm::Login() {
    CreateServerDialogsOnce();
    return *LoginForm;
}

TRoomsForm& TMainForm::Rooms() {
    CreateServerDialogsOnce();
    return *RoomsForm;
}

TServersForm& TMainForm::Servers() {
    CreateServerDialogsOnce();
    return *ServersForm;
}

TNewServerForm& TMainForm::NewServer() {
    CreateServerDialogsOnce();
    return *NewServerForm;
}

// LoginForm alone stands for all four dialogs, since CreateServerDialogs makes them together.
void TMainForm::CreateServerDialogsOnce() {
    if (LoginForm == nullptr) {
        CreateServerDialogs();
    }
}

void TMainForm::BindServerCommands() {
    connect(GoConnectBtn, &QToolButton::clicked, this, &TMainForm::GoConnectBtnClick);
    connect(GoRoomsBtn, &QToolButton::clicked, this, &TMainForm::GoRoomsBtnClick);
    connect(Connect1, &QAction::triggered, this, &TMainForm::GoConnectBtnClick);
    // The follower below greys the action with the button, and this check repeats the button's
    // state at the moment of triggering.
    connect(Rooms1, &QAction::triggered, this, [this] {
        if (GoRoomsBtn->isEnabled())
            GoRoomsBtnClick();
    });
    new TEnabledFollower(GoRoomsBtn, Rooms1); // the menu item can be used when the button can
    connect(ToolButton2, &QToolButton::clicked, this, &TMainForm::ToolButton2Click);
    connect(ViewFavorites1, &QAction::triggered, this, &TMainForm::ToolButton2Click);
    connect(ToolButton1, &QToolButton::clicked, this, &TMainForm::ToolButton1Click);
    connect(ViewIRCServers1, &QAction::triggered, this, &TMainForm::ToolButton1Click);
    connect(AddtoFavorites1, &QAction::triggered, this, &TMainForm::AddtoFavorites1Click);
    connect(AddNewIRCServer1, &QAction::triggered, this, &TMainForm::AddNewIRCServer1Click);
}

void TMainForm::GoRoomsBtnClick() {
    dialogs_.ExecModal(Rooms()); // every showing lists the rooms afresh
}

void TMainForm::SearchRooms(const QString& text) {
    Rooms().SearchOnOpen(text);
    GoRoomsBtnClick();
}

void TMainForm::ToolButton2Click() {
    BrowseAndConnect(ServerListKind::Favorites);
}

void TMainForm::ToolButton1Click() {
    BrowseAndConnect(ServerListKind::Servers);
}

// Nothing happens during a connect or when the browse is cancelled. The chosen entry is applied to
// the login form and reconnecting is stopped before the disconnect question, so answering No still
// leaves both in place.
void TMainForm::BrowseAndConnect(ServerListKind kind) {
    if (connecting_)
        return;
    const auto entry = Servers().BrowseServerList(kind);
    if (!entry)
        return;
    Login().ApplyServerEntry(*entry);
    StopReconnecting(); // the user chose another server
    if (IdIRC1->Connected()) {
        if (!dialogs_.AskYesNo(this, QStringLiteral("Confirm Disconnect"),
                               QStringLiteral("Are You Sure You Want To Disconnect And Connect To "
                                              "The New Server?")))
            return;
        GoDisconnect();
        // Lets the disconnect's pending events run before the new connect starts.
        QCoreApplication::processEvents();
    }
    GoConnectBtnClick();
}

void TMainForm::AddtoFavorites1Click() {
    // Without a connection, the proposal has only the default port.
    ServerEntry proposal{QString(), QString::number(kDefaultIrcPort), QString(), QString()};
    if (IdIRC1->Connected()) {
        proposal.host = textcodec::DecodeWireText(IdIRC1->Host());
        // A secure connection's port is proposed with the mark that keeps it secure.
        proposal.port = (IdIRC1->TlsInfo().Secure ? QStringLiteral("+") : QString()) +
                        QString::number(IdIRC1->Port());
        // The room frame's Username label is taken as the channel only when it starts with '#'.
        const QString room = RoomFrame1->Username->text();
        if (room.startsWith(QLatin1Char('#')))
            proposal.channel = room;
    }
    NewServer().AddServerFromDialog(ServerListKind::Favorites, QStringLiteral("Favorites"),
                                    QStringLiteral("Add New Favorites"), proposal);
}

void TMainForm::AddNewIRCServer1Click() {
    NewServer().AddServerFromDialog(
        ServerListKind::Servers, QStringLiteral("Server"), QStringLiteral("Add New Server"),
        {QString(), QString::number(kDefaultIrcPort), QString(), QString()});
}
