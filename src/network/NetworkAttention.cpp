// What draws the user to a room: a line that names the user, and the lines it got while it was
// not shown.
#include "Network.h"

#include "Mentions.h"

bool TNetwork::NamesUser(ConversationKind kind, LineKind line, const QString& nickname,
                         const QString& text) const {
    // What others say or do in a room; our own lines and notices never count.
    return kind == ConversationKind::Room && line != LineKind::Notice &&
           nickname != CurrentNickname && mentions::Names(text, CurrentNickname, &features_);
}

void TNetwork::AlertMention(const QString& room, const QList<richtext::Piece>& pieces) {
    // The tab flashes as a private chat's does, until it is clicked, shown or not.
    if (TConversationTab* tab = conversations_.FindConversationTab(room)) {
        tab->flashing = true;
        tab->image = tabimage::RoomAttention;
        TabChanged(*tab);
    }
    QString line;
    for (const richtext::Piece& piece : pieces) {
        line += piece.text;
    }
    view_.AlertMention(*this, room, line);
    if (SettingOn(QStringLiteral("SndPrivateChk"))) {
        DoSound(5);
    }
}

void TNetwork::CountUnreadLine(const QString& room) {
    if (const TConversationTab* tab = conversations_.CountUnread(room)) {
        TabChanged(*tab);
    }
}
