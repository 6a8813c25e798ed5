#pragma once
// What a network asks of the window that shows it: the few things only the window knows (which
// conversation is shown, the user's settings, the panes' texts) and the changes it reports (a tab
// added or changed, the connection's state, a line for the rooms dialog). Tests give a network a
// view of their own and drive it without a window.

#include "Conversations.h"

#include <QString>
#include <QStringList>
#include <optional>

class EIdCertificateRejected;
namespace filters {
class TIgnoreList;
class THighlightWords;
} // namespace filters
class QTextDocument;
class TNetwork;
class TSettings;

// The user list of the room the window shows: the network keeps it current as people come and go.
class TShownUserList {
public:
    virtual ~TShownUserList() = default;
    virtual QString Room() const = 0; // the room whose list it is
    virtual void Clear() = 0;
    virtual void Add(const QString& entry) = 0;
    // Replaces every entry with `entries`, in any order.
    virtual void Fill(const QStringList& entries) = 0;
    // Removes one entry of the nickname, whatever its signs; the entry removed, or none.
    virtual std::optional<QString> Remove(const QString& nickname) = 0;
    virtual bool Contains(const QString& nickname) const = 0;
    // False when the list does not name the old nickname.
    virtual bool Rename(const QString& oldNickname, const QString& newNickname) = 0;
    // False when the list does not name the nickname.
    virtual bool SetSign(const QString& nickname, QChar sign, bool on) = 0;
    virtual QStringList Entries() const = 0;
    // The server has named its signs or its rules for names: the list is sorted again.
    virtual void RulesChanged() = 0;
};

// The room list the rooms dialog shows while it lists this network's rooms.
class TRoomListView {
public:
    virtual ~TRoomListView() = default;
    virtual void BeginRoomList() = 0;
    virtual void AddRoomRow(const QString& name, const QString& users,
                            const QString& description) = 0;
    virtual void StepRoomListProgress() = 0;
    virtual void EndRoomList() = 0;
    virtual bool IsListing() const = 0;
};

class TNetworkView {
public:
    virtual ~TNetworkView() = default;

    // The user's settings; null until they are loaded.
    virtual const TSettings* Settings() const = 0;
    // The ignore list and the highlight words, shared by every network; null until they load.
    virtual const filters::TIgnoreList* IgnoreList() const = 0;
    virtual const filters::THighlightWords* HighlightWords() const = 0;
    virtual void DoSound(int number) = 0; // 1 to 5

    // Whether the window shows conversation `name` of `network` (by the network's name rules).
    virtual bool Shows(const TNetwork& network, ConversationKind kind,
                       const QString& name) const = 0;
    // The text of the pane that shows conversations of `kind` (room or private).
    virtual QTextDocument* PaneDocument(ConversationKind kind) = 0;
    // Scrolls the pane that shows `document` to its newest line, when it shows it.
    virtual void ShowNewestLine(QTextDocument* document) = 0;

    // The tab records of the network's conversations changed.
    virtual void TabAdded(TNetwork& network, const TConversationTab& tab) = 0;
    virtual void TabChanged(TNetwork& network, const TConversationTab& tab) = 0;
    virtual void TabRemoved(TNetwork& network, int id) = 0;
    // Makes the tab the shown one, as a click on it does.
    virtual void ShowTab(TNetwork& network, int id) = 0;

    // The user list of `room` while the window shows that room of `network`, else null; with an
    // empty `room`, the list of whichever room of `network` the window shows.
    virtual TShownUserList* ShownUserList(const TNetwork& network, const QString& room) = 0;
    // The rooms dialog while it lists the rooms of `network`, else null.
    virtual TRoomListView* RoomList(const TNetwork& network) = 0;

    // Something of the connection the window shows has changed (see TNetwork::State).
    virtual void StateChanged(TNetwork& network) = 0;
    // A line of someone else's named the user in `room`: the window may tell the desktop.
    virtual void AlertMention(TNetwork& network, const QString& room, const QString& line) = 0;
    // A private message from `nickname` (its line as plain text): the window may tell the desktop.
    virtual void AlertPrivateMessage(TNetwork& network, const QString& nickname,
                                     const QString& line) = 0;
    // The server's certificate was refused: asks whether to trust it; the fingerprint to pin
    // when the user says yes (it is kept for the server by then), else empty.
    virtual QString AskToTrustCertificate(TNetwork& network, const EIdCertificateRejected& refusal,
                                          const QString& host, quint16 port) = 0;
    // A question about a certificate waits for the user: no try of a reconnect starts meanwhile.
    virtual bool TrustQuestionOpen() const = 0;
    // The fingerprint of the certificate the user trusts for host and port now; empty for none.
    // Each try of a reconnect reads it afresh, as the user may have changed it meanwhile.
    virtual QString PinnedCertificate(const QString& host, quint16 port) const = 0;
};
