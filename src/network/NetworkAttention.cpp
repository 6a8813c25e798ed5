// What draws the user to a room: a line that names the user or holds a highlight word, and the
// lines it got while it was not shown; and the lines the user ignores.
#include "Network.h"

#include "FormatCodes.h"
#include "HighlightWords.h"
#include "Mentions.h"

bool TNetwork::NamesUser(ConversationKind kind, LineKind line, const QString& nickname,
                         const QString& text) const {
    // What others say or do in a room; our own lines and notices never count.
    if (kind != ConversationKind::Room || line == LineKind::Notice || nickname == CurrentNickname) {
        return false;
    }
    if (mentions::Names(text, CurrentNickname, &features_)) {
        return true;
    }
    const filters::THighlightWords* words = view_.HighlightWords();
    return words != nullptr && !words->Words().isEmpty() &&
           words->Matches(richtext::StripFormatCodes(text));
}

bool TNetwork::Ignores(filters::IgnoreType type, const QString& nickname, const QString& host) {
    if (nickname.isEmpty() || nickname == CurrentNickname) {
        return false;
    }
    if (ignoreMatcher_ == nullptr) {
        const filters::TIgnoreList* list = view_.IgnoreList();
        if (list == nullptr) {
            return false;
        }
        ignoreMatcher_ = std::make_unique<filters::TIgnoreMatcher>(*list);
    }
    // Names compare by the server's rules, once it has said them.
    if (ignoreRulesRevision_ != features_.RulesRevision()) {
        ignoreRulesRevision_ = features_.RulesRevision();
        ignoreMatcher_->SetFold([this](QStringView name) { return features_.Fold(name); });
    }
    return ignoreMatcher_->Ignores(type, nickname, host);
}

filters::IgnoreType TNetwork::MessageType(const QString& to, const QString& text) const {
    if (text.startsWith(QChar(0x01)) && !TConversations::ActionText(text)) {
        return filters::IgnoreType::Ctcp;
    }
    return features_.ReadStatusTarget(to) || conversations_.IsRoomName(to)
               ? filters::IgnoreType::Messages
               : filters::IgnoreType::Private;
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
