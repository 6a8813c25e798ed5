#include "Conversations.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <algorithm>
#include <exception>
#include <limits>

namespace {

constexpr QChar kCtcpMark(0x01);
const QColor kBracketBlue(0, 0, 255);
// The sender of the program's own notices, which name rooms and people exactly as they are.
const QString kProgramSender = QStringLiteral("SYSTEM");

QString Described(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace

TConversations::TConversations(TConversationLogStore& logs, ErrorSink errorLog,
                               const TServerFeatures* rules)
    : logs_(logs), errorLog_(std::move(errorLog)), rules_(rules),
      paneLines_(kMostLines, kLinesAfterCut,
                 [this](const TWaitingLines::Line& line, const std::exception& e) {
                     errorLog_(QString(line.operation) + " Exception (" + line.label +
                               "). Type: " + Described(e) + "\nMessage: " + line.text);
                 }) {
    tabs_.push_back(
        TConversationTab{0, "Status", "View Status Information", tabimage::Status, false});
}

TConversationTab& TConversations::AddTab(const QString& caption, const QString& hint, int image,
                                         bool flashing) {
    tabs_.push_front(TConversationTab{nextId_++, caption, hint, image, flashing});
    return tabs_.front();
}

TConversationTab* TConversations::FindConversationTab(const QString& name) {
    // The status tab names no conversation: a user called "Status" gets a tab of his own.
    const bool room = IsRoomName(name);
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

bool TConversations::JoinLogs(const QString& from, const QString& into,
                              const QList<richtext::Piece>& note, const QFont& font) {
    FlushLogs();
    const QString fromPath = logs_.ConversationLogPath(from);
    const QString intoPath = logs_.ConversationLogPath(into);
    if (!QFile::exists(fromPath)) {
        return true;
    }
    QTextDocument joined;
    QTextDocument earlier;
    joined.setDefaultFont(font);
    earlier.setDefaultFont(font);
    for (const auto& [doc, path] : {std::pair{&joined, intoPath}, std::pair{&earlier, fromPath}}) {
        QString error;
        if (QFile::exists(path) && !richtext::LoadFile(*doc, path, &error)) {
            errorLog_("LOAD ERROR - Error Loading (NicknameChange) " + path + " Type: " + error);
            return false;
        }
    }
    richtext::AppendLine(joined, note);
    if (richtext::LineCount(earlier) > 0) {
        // The earlier lines keep their colours and styles: the whole text goes over as it is.
        QTextCursor end(&joined);
        end.movePosition(QTextCursor::End);
        end.insertBlock(end.blockFormat(), QTextCharFormat());
        end.insertFragment(QTextDocumentFragment(&earlier));
    }
    if (richtext::LineCount(joined) > kMostLines) {
        richtext::DeleteOldestLines(joined, kLinesAfterCut);
    }
    // The joined log is written before the earlier one goes, so a failure loses no line.
    if (!logs_.SaveLog(into, joined)) {
        errorLog_("SAVE ERROR - Error Saving (NicknameChange) " + intoPath);
        return false;
    }
    logs_.DeleteLog(from);
    return true;
}

std::optional<QString> TConversations::ActionText(const QString& text) {
    if (!text.startsWith(kCtcpMark + QStringLiteral("ACTION")) &&
        !text.startsWith(QStringLiteral("ACTION"))) {
        return std::nullopt;
    }
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    QString action = blank < 0 ? text : text.mid(blank);
    const qsizetype mark = action.indexOf(kCtcpMark);
    if (mark >= 0) {
        action.remove(mark, 1);
    }
    return action;
}

void TConversations::MarkFirstUnread(QTextDocument& pane, int unread) {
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
    if (when.date() == now.date()) {
        return "[" + time + "] ";
    }
    return "[" + locale.toString(when.date(), QLocale::ShortFormat) + " " + time + "] ";
}

QList<richtext::Piece> TConversations::Render(LineKind kind, const QString& nickname,
                                              const QString& text, const TLineStyle& style) {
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
    if (nickname == kProgramSender) {
        return {{text, style.notice}}; // a code in a room's name is part of the name
    }
    return richtext::CodedPieces(text, style.notice, style.stripCodes);
}

bool TConversations::WriteLine(ConversationKind kind, const char* operation, const QString& name,
                               const QList<richtext::Piece>& pieces, const QString& text,
                               QTextDocument* shownPane, const QFont& font) {
    const bool room = kind == ConversationKind::Room;
    if (shownPane != nullptr) {
        return WriteShown(operation, room ? "Active Chat Room" : "Active Chat", name, pieces, text,
                          *shownPane);
    }
    return WriteStored(operation, room ? "Inactive Chat Room" : "Inactive Private Chat", name,
                       pieces, text, font);
}

bool TConversations::WriteShown(const char* operation, const QString& label, const QString& name,
                                const QList<richtext::Piece>& pieces, const QString& text,
                                QTextDocument& pane) {
    TWaitingLines::Line line{pieces, operation, label, text};
    if (!batching_) {
        const bool added = paneLines_.AddNow(pane, line);
        // The log always holds what the pane shows, so a switch never has to save anything.
        SaveShown(operation, label, name, pane);
        return added;
    }
    if (paneLines_.Pane() != &pane) {
        ShowWaiting();
    }
    paneLines_.Add(pane, std::move(line));
    PendingLog& pending = Pending(name);
    pending.operation = operation;
    pending.label = label;
    pending.pane = &pane;
    return true;
}

bool TConversations::SaveShown(const QString& operation, const QString& label, const QString& name,
                               const QTextDocument& pane) {
    if (!logs_.SaveLog(name, pane)) {
        errorLog_("SAVE ERROR - Error Saving (" + operation + " - " + label + ") " +
                  logs_.ConversationLogPath(name));
        return false;
    }
    return true;
}

bool TConversations::WriteStored(const char* operation, const QString& label, const QString& name,
                                 const QList<richtext::Piece>& pieces, const QString& text,
                                 const QFont& font) {
    if (!batching_) {
        return AppendStored(operation, label, name, {pieces}, text, font);
    }
    PendingLog* pending = &Pending(name);
    if (!pending->lines.isEmpty() && pending->font != font) {
        FlushPending(name); // lines of another font were not written in this one
        pending = &Pending(name);
    }
    pending->operation = operation;
    pending->label = label;
    pending->font = font;
    pending->lines.append(pieces);
    pending->lastText = text;
    return true;
}

bool TConversations::AppendStored(const QString& operation, const QString& label,
                                  const QString& name, const QList<QList<richtext::Piece>>& lines,
                                  const QString& text, const QFont& font) {
    const QString path = logs_.ConversationLogPath(name);
    QByteArray log;
    QFile file(path);
    if (file.exists()) {
        const bool read = file.open(QIODevice::ReadOnly) &&
                          ((log = file.readAll()), file.error() == QFileDevice::NoError);
        if (!read) {
            // A log that is there but cannot be read is kept as it is rather than replaced by
            // these lines.
            errorLog_("LOAD ERROR - Error Loading (" + operation + " - " + label + ") " + path);
            return false;
        }
    }
    QByteArray updated;
    try {
        updated = richtext::AppendLinesToLog(log, font, kMostLines, kLinesAfterCut, lines);
    } catch (const std::exception& e) {
        errorLog_(operation + " Exception (" + label + "). Type: " + Described(e) +
                  "\nMessage: " + text);
        return false;
    }
    if (!logs_.SaveLogBytes(name, updated)) {
        errorLog_("SAVE ERROR - Error Saving (" + operation + " - " + label + ") " + path);
        return false;
    }
    return true;
}

TConversations::PendingLog& TConversations::Pending(const QString& name) {
    for (PendingLog& pending : pending_) {
        if (pending.name == name) {
            return pending;
        }
    }
    pending_.push_back(PendingLog{name, {}, {}, nullptr, {}, {}, {}});
    return pending_.back();
}

void TConversations::FlushPending(const QString& name) {
    const auto found = std::find_if(pending_.begin(), pending_.end(),
                                    [&](const PendingLog& p) { return p.name == name; });
    if (found == pending_.end()) {
        return;
    }
    // Taken off the list first: whatever the error log does below, it is written once.
    const PendingLog taken = std::move(*found);
    pending_.erase(found);
    if (taken.pane != nullptr) {
        SaveShown(taken.operation, taken.label, taken.name, *taken.pane);
    } else if (!taken.lines.isEmpty()) {
        AppendStored(taken.operation, taken.label, taken.name, taken.lines, taken.lastText,
                     taken.font);
    }
}

QTextDocument* TConversations::ShowWaiting(bool newestOnly) {
    QTextDocument* const pane = paneLines_.Show(newestOnly);
    if (pane != nullptr && paneChanged_) {
        paneChanged_(pane);
    }
    return pane;
}

bool TConversations::FlushSomeLogs(qint64 budgetMs) {
    QElapsedTimer spent;
    spent.start();
    bool moreToWrite = false;
    for (auto next = pending_.begin(); next != pending_.end();) {
        // A shown pane's log is written from the pane: it waits as long as lines wait for it.
        if (next->pane != nullptr && next->pane == paneLines_.Pane()) {
            ++next;
            continue;
        }
        if (spent.elapsed() >= budgetMs) {
            moreToWrite = true;
            break;
        }
        const QString name = (next++)->name; // the record goes away while it is written
        FlushPending(name);
    }
    if (pending_.empty()) {
        batching_ = false;
    }
    return moreToWrite;
}

void TConversations::FlushLogs() {
    // A pane is about to be read, changed or written out whole: everything waiting goes now.
    ShowWaiting(false);
    FlushSomeLogs(std::numeric_limits<qint64>::max());
}
