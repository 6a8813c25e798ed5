/*
 * Keeps the tab records in a list, newest first with the status tab (id 0) last, and finds
 * conversations by name through the server's naming rules, or through a default TServerFeatures
 * when no rules were given. Every line goes through WriteLine: the log always gets it, and a shown
 * pane gets it either at once or, inside a batch, through paneLines_, which holds the lines of one
 * pane until ShowWaiting. A batch ends in HandOverLogs once no lines wait, or in FlushLogs, which
 * also waits until the log files are written.
 */
#include "Conversations.h"

#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <exception>

namespace {

// The CTCP delimiter byte; ActionText removes the first one it finds after the blank.
constexpr QChar kCtcpMark(0x01);
const QColor kBracketBlue(0, 0, 255);
// The sender of the program's own notices, which name rooms and people exactly as they are.
const QString kProgramSender = QStringLiteral("SYSTEM");

// what() is read as UTF-8.
QString Described(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace

// errorLog_ is declared before logs_, so it is already set when logs_ copies it here; the pane
// lines and the logs get the same cut limits.
TConversations::TConversations(TConversationLogStore& store, ErrorSink errorLog,
                               const TServerFeatures* rules)
    : errorLog_(std::move(errorLog)), rules_(rules),
      paneLines_(kMostLines, kLinesAfterCut,
                 [this](const TWaitingLines::Line& line, const std::exception& e) {
                     errorLog_(QString(line.operation) + " Exception (" + line.label +
                               "). Type: " + Described(e) + "\nMessage: " + line.text);
                 }),
      logs_(store, errorLog_, kMostLines, kLinesAfterCut) {
    // The status tab takes id 0 and nextId_ starts at 1, so no tab added later gets its id.
    tabs_.push_back(
        TConversationTab{0, "Status", "View Status Information", tabimage::Status, false});
}

TConversationTab& TConversations::AddTab(const QString& caption, const QString& hint, int image,
                                         bool flashing) {
    // Added at the front, so searches from the front find the newest tab of a name.
    tabs_.push_front(TConversationTab{nextId_++, caption, hint, image, flashing});
    return tabs_.front();
}

TConversationTab* TConversations::FindConversationTab(const QString& name) {
    // The status tab names no conversation: a user called "Status" gets a tab of his own.
    const bool room = IsRoomName(name);
    // A room's name only matches room tabs, and any other name only matches tabs whose caption is
    // not a room's name.
    const auto found = std::find_if(tabs_.begin(), tabs_.end(), [&](const TConversationTab& tab) {
        return tab.id != StatusTab().id &&
               (room ? IsRoomName(tab.caption) && SameRoom(tab.caption, name)
                     : !IsRoomName(tab.caption) && SamePrivateName(tab.caption, name));
    });
    return found == tabs_.end() ? nullptr : &*found;
}

QString TConversations::ConversationName(const QString& name) {
    const TConversationTab* tab = FindConversationTab(name);
    return tab == nullptr ? name : tab->caption;
}

TConversationTab* TConversations::TabById(int id) {
    const auto found = std::find_if(tabs_.begin(), tabs_.end(),
                                    [&](const TConversationTab& tab) { return tab.id == id; });
    return found == tabs_.end() ? nullptr : &*found;
}

void TConversations::RemoveTab(int id) {
    // The status tab stays for the whole run.
    tabs_.remove_if([&](const TConversationTab& tab) { return tab.id == id && id != 0; });
}

int TConversations::CountOpenedByOthers() const {
    return static_cast<int>(
        std::count_if(tabs_.begin(), tabs_.end(),
                      [](const TConversationTab& tab) { return tab.openedByOthers; }));
}

QList<int> TConversations::FlashStep() {
    return FlashStep(!flashPhase_);
}

QList<int> TConversations::FlashStep(bool phase) {
    flashPhase_ = phase;
    QList<int> changed;
    for (TConversationTab& tab : tabs_) {
        if (!tab.flashing) {
            continue;
        }
        // Example: with the phase turning true, a flashing room tab showing Room changes to
        // RoomAttention and its id is returned; a tab already showing the new phase's picture, or
        // any other picture such as Status, is left alone and not returned.
        const bool room = tab.image == tabimage::Room || tab.image == tabimage::RoomAttention;
        const int rest = room ? tabimage::Room : tabimage::PrivateNormal;
        const int attention = room ? tabimage::RoomAttention : tabimage::PrivateAttention;
        if (tab.image == (flashPhase_ ? rest : attention)) {
            tab.image = flashPhase_ ? attention : rest;
            changed << tab.id;
        }
    }
    return changed;
}

TConversationTab* TConversations::CountUnread(const QString& name) {
    TConversationTab* tab = FindConversationTab(name);
    if (tab != nullptr) {
        ++tab->unread;
    }
    return tab;
}

QString TConversations::TabCaption(const QString& name) {
    // Lengths count UTF-16 units. Example: 31 units keep 29 plus the ellipsis, which makes 30;
    // when unit 29 is a high surrogate only 28 are kept.
    if (name.size() <= kLongestTabCaption) {
        return name;
    }
    qsizetype keep = kLongestTabCaption - 1;
    if (name.at(keep - 1).isHighSurrogate()) {
        --keep; // a character is never cut in half
    }
    return name.left(keep) + QChar(0x2026);
}

ConversationKind TConversations::KindOf(const QString& name) const {
    return IsRoomName(name) ? ConversationKind::Room : ConversationKind::Private;
}

const TServerFeatures& TConversations::Rules() const {
    // Default rules for when no server rules were given; the static lives for the whole run.
    static const TServerFeatures fallback;
    return rules_ != nullptr ? *rules_ : fallback;
}

bool TConversations::IsRoomName(QStringView name) const {
    return Rules().IsRoomName(name);
}

bool TConversations::SameRoom(const QString& a, const QString& b) const {
    return Rules().SameName(a, b);
}

bool TConversations::SamePrivateName(const QString& a, const QString& b) const {
    return Rules().HasCaseMapping() ? Rules().SameName(a, b) : a == b;
}

std::optional<QString> TConversations::ActionText(const QString& text) {
    if (!text.startsWith(kCtcpMark + QStringLiteral("ACTION")) &&
        !text.startsWith(QStringLiteral("ACTION"))) {
        return std::nullopt;
    }
    // Example: "\x01ACTION waves\x01" gives " waves", with its leading blank kept; without any
    // blank the whole text, "ACTION" included, is kept.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    QString action = blank < 0 ? text : text.mid(blank);
    const qsizetype mark = action.indexOf(kCtcpMark);
    if (mark >= 0) {
        action.remove(mark, 1);
    }
    return action;
}

void TConversations::MarkFirstUnread(QTextDocument& pane, int unread) {
    // Example: with 10 lines and 3 unread, firstUnread is 7 and the rule goes under block 6, the
    // seventh line; 10 or more unread give 0 or less, so nothing is drawn.
    const int firstUnread = richtext::LineCount(pane) - unread;
    if (unread <= 0 || firstUnread <= 0) {
        return;
    }
    // The rule is drawn under the last line that was read.
    QTextCursor cursor(pane.findBlockByNumber(firstUnread - 1));
    QTextBlockFormat format = cursor.blockFormat();
    format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                       QTextLength(QTextLength::PercentageLength, 100));
    cursor.setBlockFormat(format);
}

QString TConversations::TimeStamp(const QDateTime& when, const QDateTime& now) {
    const QLocale locale = QLocale::system();
    const QString time = locale.toString(when.time(), QLocale::LongFormat);
    // Only the calendar dates are compared, so a line from late yesterday still gets its date.
    if (when.date() == now.date()) {
        return "[" + time + "] ";
    }
    return "[" + locale.toString(when.date(), QLocale::ShortFormat) + " " + time + "] ";
}

QList<richtext::Piece> TConversations::Render(LineKind kind, const QString& nickname,
                                              const QString& text, const TLineStyle& style) {
    // An exact comparison with the current nickname picks the own colour.
    const QColor& voice = nickname == style.currentNickname ? style.mine : style.other;
    switch (kind) {
    case LineKind::Message:
        return QList<richtext::Piece>{{QStringLiteral("<"), kBracketBlue},
                                      {nickname, voice},
                                      {QStringLiteral("> "), kBracketBlue}} +
               richtext::CodedPieces(text, voice, style.stripCodes);
    case LineKind::Action:
        return QList<richtext::Piece>{{"* " + nickname + " ", voice}} +
               richtext::CodedPieces(text, voice, style.stripCodes);
    case LineKind::Notice:
        break;
    }
    // The program's own notices skip code parsing.
    if (nickname == kProgramSender) {
        return {{text, style.notice}}; // a code in a room's name is part of the name
    }
    return richtext::CodedPieces(text, style.notice, style.stripCodes);
}

bool TConversations::WriteLine(ConversationKind kind, const char* operation, const QString& name,
                               const QList<richtext::Piece>& pieces, const QString& text,
                               QTextDocument* shownPane, const QFont& font) {
    static const QString kLabels[] = {
        QStringLiteral("Active Chat Room"), QStringLiteral("Active Chat"),
        QStringLiteral("Inactive Chat Room"), QStringLiteral("Inactive Private Chat")};
    // Index 0 or 1 for a shown pane, 2 or 3 without one; +1 for anything not a room, which
    // includes the Status kind.
    const QString& label =
        kLabels[(shownPane != nullptr ? 0 : 2) + (kind == ConversationKind::Room ? 0 : 1)];
    // The log always holds what the pane shows, so a switch never has to save anything.
    logs_.Append(name, pieces, font, operation, label);
    // Without a pane there is nothing to fail, so the result is true.
    return shownPane == nullptr || WriteShown(operation, label, pieces, text, *shownPane);
}

bool TConversations::WriteShown(const char* operation, const QString& label,
                                const QList<richtext::Piece>& pieces, const QString& text,
                                QTextDocument& pane) {
    TWaitingLines::Line line{pieces, operation, label, text};
    if (!batching_) {
        return paneLines_.AddNow(pane, line);
    }
    // Waiting lines belong to one pane, so a line for another pane first shows those that wait.
    if (paneLines_.Pane() != &pane) {
        ShowWaiting();
    }
    paneLines_.Add(pane, std::move(line));
    return true;
}

QTextDocument* TConversations::ShowWaiting(bool newestOnly) {
    // Null when nothing waited; only then is the hook not called.
    QTextDocument* const pane = paneLines_.Show(newestOnly);
    if (pane != nullptr && paneChanged_) {
        paneChanged_(pane);
    }
    return pane;
}

void TConversations::HandOverLogs() {
    logs_.HandOver();
    // While lines still wait for the pane the batch stays open, so that later lines keep joining
    // them.
    if (!HasWaitingLines()) {
        batching_ = false;
    }
}

void TConversations::FlushLogs() {
    // Passes false for newestOnly before the logs are handed over and written.
    ShowWaiting(false);
    logs_.Sync();
    batching_ = false;
}
