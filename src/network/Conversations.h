#pragma once
// The open conversations without any widget: the tabs' records (caption, hint, picture, flashing
// mark) in the order they were opened, the shared flash phase, and the one procedure that writes a
// line of a room or a private chat into its pane or its log.

#include "ConversationLogStore.h"
#include "ConversationLogs.h"
#include "RichText.h"
#include "ServerFeatures.h"
#include "WaitingLines.h"

#include <QDateTime>
#include <QFont>
#include <functional>
#include <list>
#include <optional>

class QTextDocument;

enum class ConversationKind { Status, Room, Private };
enum class LineKind { Message, Action, Notice };

// Pictures of the tab row, by their place in the tab picture list.
namespace tabimage {
constexpr int Status = 0;
constexpr int Room = 1;
constexpr int RoomAttention = 2; // a room whose line named the user
constexpr int PrivateAttention = 3;
constexpr int PrivateNormal = 4;
} // namespace tabimage

struct TConversationTab {
    int id = 0; // stable while the tab lives; the window finds its button by it
    QString caption;
    QString hint;
    int image = tabimage::Status;
    bool flashing = false;
    int unread = 0;              // lines a room got while it was not shown
    bool openedByOthers = false; // a private chat opened by the other person's message
};

// How one line is drawn: the colours of the settings and the nickname that makes a line our own.
struct TLineStyle {
    QColor mine;
    QColor other;
    QColor notice;
    QColor mention; // a line of someone else's that names the user
    QString currentNickname;
    bool stripCodes = false; // formatting codes are taken out rather than shown
};

class TConversations {
public:
    // Lines and pictures written and cut as the panes keep them: above this many lines a text is
    // cut down to kLinesAfterCut before the next line is added.
    static constexpr int kMostLines = 500;
    static constexpr int kLinesAfterCut = 400;

    using ErrorSink = std::function<void(const QString&)>;
    // `rules`: what the server of the connection advertises (how names compare, what makes a
    // room's name); null for the rules that hold before a server says its own.
    TConversations(TConversationLogStore& store, ErrorSink errorLog,
                   const TServerFeatures* rules = nullptr);

    // --- tabs ---
    // The status tab exists from the start and is found last.
    TConversationTab& StatusTab() { return tabs_.back(); }
    TConversationTab& AddTab(const QString& caption, const QString& hint, int image, bool flashing);
    // The newest conversation tab of this name; null when none. A room's name is found as the
    // server compares names (see SameRoom), a private chat's exactly until the server says how
    // it compares names (see SamePrivateName). The status tab is never found by a name.
    TConversationTab* FindConversationTab(const QString& name);
    // The name under which the conversation `name` is kept: its tab's caption when it has a
    // tab, so that "#Room" reaches the tab of "#room"; otherwise `name` itself.
    QString ConversationName(const QString& name);
    TConversationTab* TabById(int id);
    // A line reached room `name` while it was not shown: its tab counts it. Returns the tab, or
    // null when the room has none.
    TConversationTab* CountUnread(const QString& name);
    void RemoveTab(int id);
    // The private chats open now that the other person's message opened.
    int CountOpenedByOthers() const;
    // Every tab, newest first, the status tab last.
    const std::list<TConversationTab>& Tabs() const { return tabs_; }
    std::list<TConversationTab>& Tabs() { return tabs_; }

    // One tick of the flash timer: flips the shared phase and swaps the picture of every flashing
    // tab in step with it, a private tab's between its two pictures and a room's between the room
    // and its attention picture. Returns the ids of the tabs whose picture changed.
    QList<int> FlashStep();
    // The same step to a phase given from outside: tabs of several networks blink in step.
    QList<int> FlashStep(bool phase);
    bool FlashPhase() const { return flashPhase_; }

    // What a tab shows of a name: the name itself, or its first characters and an ellipsis when
    // it is longer than kLongestTabCaption characters.
    static constexpr int kLongestTabCaption = 30;
    static QString TabCaption(const QString& name);

    // A room's name is one that IsRoomName accepts; any other names a private chat.
    ConversationKind KindOf(const QString& name) const;
    // Whether `name` is a room's name: it begins with one of the characters that begin a room's
    // name on this server. Until the server says, those are "#" and "&".
    bool IsRoomName(QStringView name) const;
    // Room names as the server compares them; until it says, the letter case of A to Z does not
    // count.
    bool SameRoom(const QString& a, const QString& b) const;
    // Two nicknames name one private chat: as the server compares names once it has said how,
    // exactly until then.
    bool SamePrivateName(const QString& a, const QString& b) const;
    const TServerFeatures& Rules() const;

    // --- lines ---
    // A text that begins with 0x01 "ACTION" or with "ACTION" is an action: the text from its
    // first blank on, without its first 0x01. Other texts give nothing.
    static std::optional<QString> ActionText(const QString& text);

    // Draws a thin line above the first of the last `unread` lines of `pane`; nothing when every
    // line, or none, is unread.
    static void MarkFirstUnread(QTextDocument& pane, int unread);

    // The time stamp before a chat line: "[" + the time of day + "] ", in the system's long
    // time format, with the short date before it when `when` is not on the day of `now`.
    static QString TimeStamp(const QDateTime& when, const QDateTime& now);

    // The coloured pieces of one line; the formatting codes of what people and servers say are
    // read (see CodedPieces), the program's own notices ("SYSTEM") are shown as they are.
    static QList<richtext::Piece> Render(LineKind kind, const QString& nickname,
                                         const QString& text, const TLineStyle& style);

    // Writes one line of conversation `name` to its log, in `font`, and with `shownPane` to the
    // end of that document too (cut first when it is long). Failures go to the error log under
    // `operation`'s name; nothing is thrown. Returns false when the line did not reach the pane.
    bool WriteLine(ConversationKind kind, const char* operation, const QString& name,
                   const QList<richtext::Piece>& pieces, const QString& text,
                   QTextDocument* shownPane, const QFont& font);

    // Between BeginBatch and the end of the batch (see HandOverLogs) a shown pane's lines wait,
    // and ShowWaiting gives them to the pane together (see TWaitingLines). Returns the pane's
    // document, or null when none waited.
    void BeginBatch() { batching_ = true; }
    QTextDocument* ShowWaiting(bool newestOnly = false);
    static constexpr int kNewestOnlyLines = TWaitingLines::kNewestOnlyLines;
    bool ShowsNewestOnly() const { return paneLines_.ShowsNewestOnly(); }
    bool HasWaitingLines() const { return paneLines_.Pane() != nullptr; }
    // Hands the changed logs to their writer; the batch ends unless lines wait for the pane.
    void HandOverLogs();
    // Whatever waits goes now: the pane's lines, and the logs to their files, which are written
    // when this returns. For whatever reads a log file.
    void FlushLogs();
    // Called with a pane's document each time it has taken its waiting lines, so that the window
    // can show the newest of them.
    void SetPaneChangedHook(std::function<void(QTextDocument*)> hook) {
        paneChanged_ = std::move(hook);
    }

    // What each conversation's log holds, and its file.
    TConversationLogs& Logs() { return logs_; }

private:
    bool WriteShown(const char* operation, const QString& label,
                    const QList<richtext::Piece>& pieces, const QString& text, QTextDocument& pane);

    ErrorSink errorLog_;
    const TServerFeatures* rules_;
    std::list<TConversationTab> tabs_; // newest first
    int nextId_ = 1;
    bool flashPhase_ = false;
    bool batching_ = false;
    TWaitingLines paneLines_; // of the shown pane, within a batch
    std::function<void(QTextDocument*)> paneChanged_;
    TConversationLogs logs_; // last: its writer stops first
};
