#include "IdIRC.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

namespace {

// CTCP commands go out in upper case (ASCII letters only).
std::string UpperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// Leading characters up to code 32 are not part of a parameter.
std::string_view SkipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) {
        ++i;
    }
    return text.substr(i);
}

std::string_view TakeParameter(std::string_view& rest) {
    rest = SkipBlanks(rest);
    if (!rest.empty() && rest.front() == ':') {
        std::string_view parameter = rest.substr(1);
        rest = {};
        return parameter;
    }
    const std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) {
        std::string_view parameter = rest;
        rest = {};
        return parameter;
    }
    std::string_view parameter = rest.substr(0, blank);
    rest = SkipBlanks(rest.substr(blank + 1));
    return parameter;
}

// Cuts text at every blank, dropping empty pieces; reuses the list's storage.
void SplitInto(std::string_view text, TIdStrings& items) {
    items.clear();
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        if (blank != 0) {
            items.emplace_back(text.substr(0, blank));
        }
        text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
    }
}

// The next piece of text cut at blanks, empty pieces skipped; empty when none is left.
std::string_view NextPiece(std::string_view& text) {
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view piece = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
        if (!piece.empty()) {
            return piece;
        }
    }
    return {};
}

// A received command word against a table word (upper case): only the letters a to z are
// folded, so no other byte can stand in for one of the word's.
constexpr bool SameCommandWord(std::string_view received, std::string_view word) {
    return received.size() == word.size() &&
           std::equal(word.begin(), word.end(), received.begin(), [](char w, char r) {
               return w == (r >= 'a' && r <= 'z' ? static_cast<char>(r - 'a' + 'A') : r);
           });
}

// Replaces the text of a reused string; text never lies inside it. Cheaper than assign, which
// has to allow for that.
void Store(std::string& to, std::string_view text) {
    to.clear();
    to.append(text);
}

// Texts are written as given, but a line break or NUL inside a text would end the line early
// and let the rest pass as a second command.
void MakeSingleLine(std::string& line) {
    for (char& c : line) {
        if (c == '\r' || c == '\n' || c == '\0') {
            c = ' ';
        }
    }
}

} // namespace

// The inbound command table: one row per command word, matched in order. Each action reads
// the sender fields and parameters of the current line and raises its event.
struct TIdIRCCommandActions {
    using Action = void (*)(TIdIRC&, std::string_view);
    struct Entry {
        std::string_view Word; // upper case
        Action Run;            // null: the line is taken and nothing happens
    };

    template <TIdText2Event TIdIRC::*Event> static void NickHost(TIdIRC& e, std::string_view) {
        if (auto& handler = e.*Event) {
            handler(&e.context_, e.SenderNickname(), e.SenderHost());
        }
    }

    template <TIdText3Event TIdIRC::*Event> static void NickHostP1(TIdIRC& e, std::string_view t) {
        if (auto& handler = e.*Event) {
            e.TakeParameters(t, 1);
            handler(&e.context_, e.SenderNickname(), e.SenderHost(), e.params_[0]);
        }
    }

    template <TIdText4Event TIdIRC::*Event>
    static void NickHostP1P2(TIdIRC& e, std::string_view t) {
        if (auto& handler = e.*Event) {
            e.TakeParameters(t, 2);
            handler(&e.context_, e.SenderNickname(), e.SenderHost(), e.params_[0], e.params_[1]);
        }
    }

    template <TIdText5Event TIdIRC::*Event>
    static void NickHostP1P2P3(TIdIRC& e, std::string_view t) {
        if (auto& handler = e.*Event) {
            e.TakeParameters(t, 3);
            handler(&e.context_, e.SenderNickname(), e.SenderHost(), e.params_[0], e.params_[1],
                    e.params_[2]);
        }
    }

    template <TIdText2Event TIdIRC::*Event> static void P1P2(TIdIRC& e, std::string_view t) {
        if (auto& handler = e.*Event) {
            e.TakeParameters(t, 2);
            handler(&e.context_, e.params_[0], e.params_[1]);
        }
    }

    template <TIdText3Event TIdIRC::*Event> static void P1P2P3(TIdIRC& e, std::string_view t) {
        if (auto& handler = e.*Event) {
            e.TakeParameters(t, 3);
            handler(&e.context_, e.params_[0], e.params_[1], e.params_[2]);
        }
    }

    template <TIdNotifyEvent TIdIRC::*Event> static void Notify(TIdIRC& e, std::string_view) {
        if (auto& handler = e.*Event) {
            handler(&e.context_);
        }
    }

    // The result list holds the entry's one line only while the handler runs.
    struct ListScope {
        explicit ListScope(TIdIRC& e) : list(e.resultList_) {}
        ~ListScope() { list.clear(); }
        TIdStrings& list;
    };

    template <TIdListEvent TIdIRC::*Event> static void ListOfText(TIdIRC& e, std::string_view t) {
        if (auto& handler = e.*Event) {
            ListScope scope(e);
            scope.list.emplace_back(t);
            handler(&e.context_, scope.list);
        }
    }

    template <TIdListEvent TIdIRC::*Event> static void ListOfP1(TIdIRC& e, std::string_view t) {
        if (auto& handler = e.*Event) {
            ListScope scope(e);
            e.TakeParameters(t, 1);
            scope.list.push_back(e.params_[0]);
            handler(&e.context_, scope.list);
        }
    }

    template <TIdListEvent TIdIRC::*Event> static void EmptyList(TIdIRC& e, std::string_view) {
        if (auto& handler = e.*Event) {
            ListScope scope(e);
            handler(&e.context_, scope.list);
        }
    }

    // The channel argument of these end-of-list replies is the sender (the server's name).
    template <TIdTextListEvent TIdIRC::*Event>
    static void NickListOfP1(TIdIRC& e, std::string_view t) {
        if (auto& handler = e.*Event) {
            ListScope scope(e);
            e.TakeParameters(t, 1);
            scope.list.push_back(e.params_[0]);
            handler(&e.context_, e.SenderNickname(), scope.list);
        }
    }

    // A mode line names its target first: a channel's modes or a user's own.
    static void Mode(TIdIRC& e, std::string_view t) {
        if (!e.OnChannelMode && !e.OnUserMode) {
            return;
        }
        const std::string_view target = NextPiece(t);
        if (TIdIRC::IsChannelName(target)) {
            if (e.OnChannelMode) {
                e.OnChannelMode(&e.context_);
            }
        } else if (e.OnUserMode) {
            std::string_view modes = NextPiece(t);
            if (!modes.empty() && modes.front() == ':') {
                modes.remove_prefix(1);
            }
            Store(e.params_[0], modes);
            e.OnUserMode(&e.context_, e.SenderNickname(), e.SenderHost(), e.params_[0]);
        }
    }

    // The answer goes out whether or not anyone listens to OnPingPong.
    static void Ping(TIdIRC& e, std::string_view t) {
        e.TakeParameters(t, 1);
        e.SendPong(e.params_[0]);
        if (e.OnPingPong) {
            e.OnPingPong(&e.context_);
        }
    }

    // "No topic is set": the reply names our own nickname, then the channel.
    static void NoTopic(TIdIRC& e, std::string_view t) {
        if (e.OnTopic) {
            e.TakeParameters(t, 2);
            e.params_[0].clear();
            e.OnTopic(&e.context_, e.SenderNickname(), e.SenderHost(), e.params_[1], e.params_[0]);
        }
    }

    using I = TIdIRC;
    static constexpr std::array<Entry, 39> Table{{
        {"PRIVMSG", &NickHostP1P2<&I::OnPrivateMessage>},
        {"NOTICE", &NickHostP1P2<&I::OnNotice>},
        {"JOIN", &NickHostP1<&I::OnJoin>},
        {"PART", &NickHostP1<&I::OnPart>},
        {"KICK", &NickHostP1P2P3<&I::OnKick>},
        {"MODE", &Mode},
        {"NICK", &NickHostP1<&I::OnNicknameChange>},
        {"QUIT", &NickHostP1<&I::OnQuit>},
        {"INVITE", &NickHostP1P2<&I::OnInvite>},
        {"KILL", &NickHostP1P2<&I::OnKill>},
        {"PING", &Ping},
        {"WALLOPS", &NickHostP1<&I::OnWallops>},
        {"TOPIC", &NickHostP1P2<&I::OnTopic>},
        {"004", &ListOfText<&I::OnServerWelcome>},
        {"219", &ListOfP1<&I::OnServerStatsReceived>},
        {"235", nullptr},
        {"302", &ListOfText<&I::OnUserInfoReceived>},
        {"303", &NickHost<&I::OnIsOnIRC>},
        {"315", &ListOfP1<&I::OnWho>},
        {"318", &ListOfP1<&I::OnWhoIs>},
        {"323", &ListOfP1<&I::OnServerListReceived>},
        {"324", &Notify<&I::OnChannelMode>},
        {"331", &NoTopic},
        {"341", &NickHost<&I::OnInviting>},
        {"342", &NickHost<&I::OnSummon>},
        {"347", &NickListOfP1<&I::OnInvitationListReceived>},
        {"349", &NickListOfP1<&I::OnExceptionListReceived>},
        {"351", &P1P2P3<&I::OnServerVersion>},
        {"365", &ListOfP1<&I::OnKnownServersListReceived>},
        {"366", &NickListOfP1<&I::OnNicknamesListReceived>},
        {"368", &NickListOfP1<&I::OnBanListReceived>},
        {"369", &ListOfP1<&I::OnWhoWas>},
        {"374", &EmptyList<&I::OnUserInfoReceived>},
        {"376", &EmptyList<&I::OnMOTD>},
        {"381", nullptr},
        {"382", &NickHost<&I::OnRehash>},
        {"383", &Notify<&I::OnService>},
        {"391", &P1P2<&I::OnServerTime>},
        {"394", &EmptyList<&I::OnServerUsersListReceived>},
    }};

    // The entry that takes a command word, letter case ignored; a plain search of a short table.
    static const Entry* Find(std::string_view word) {
        const auto found = std::find_if(Table.begin(), Table.end(), [word](const Entry& entry) {
            return SameCommandWord(word, entry.Word);
        });
        return found == Table.end() ? nullptr : &*found;
    }
};

TIdIRC::TIdIRC() {
    context_.Engine = this;
}

// The owner is going away: the connection ends without raising events into it.
TIdIRC::~TIdIRC() {
    StopReader();
    if (readerId_.load() != std::this_thread::get_id()) {
        tcp_.ShutdownWrite();
        ReleaseFinishedReader();
    } else if (reader_.joinable()) {
        reader_.detach();
    }
    open_.store(false);
    tcp_.Close();
}

std::string TIdIRC::NextParameter(std::string& ARest) {
    std::string_view rest(ARest);
    std::string parameter(TakeParameter(rest));
    ARest.assign(rest);
    return parameter;
}

TIdStrings TIdIRC::SplitParameters(std::string_view AText) {
    TIdStrings items;
    SplitInto(AText, items);
    return items;
}

std::vector<std::string_view> TIdIRC::CommandWords() {
    std::vector<std::string_view> words;
    for (const auto& entry : TIdIRCCommandActions::Table) {
        words.push_back(entry.Word);
    }
    return words;
}

bool TIdIRC::IsChannelName(std::string_view AName) {
    return !AName.empty() && std::strchr("&#+!", AName.front()) != nullptr && AName.front() != 0;
}

bool TIdIRC::IsValidChannelName(std::string_view AName, std::size_t AMostBytes) {
    return IsChannelName(AName) && AName.size() <= AMostBytes &&
           std::none_of(AName.begin(), AName.end(), [](char c) {
               const auto code = static_cast<unsigned char>(c);
               return c == ' ' || c == ',' || code < 0x20 || code == 0x7F;
           });
}

std::string TIdIRC::UserModeText() const {
    if (userMode_.empty()) {
        return "0";
    }
    static constexpr char Letters[] = "aiwroOs";
    std::string text = "+";
    for (TIdIRCUserMode mode : userMode_) { // std::set keeps the member order
        text += Letters[mode];
    }
    return text;
}

void TIdIRC::TakeParameters(std::string_view AText, int ACount) {
    for (int i = 0; i < ACount; ++i) {
        Store(params_[i], TakeParameter(AText));
    }
}

void TIdIRC::DispatchLine(std::string_view ALine) {
    // A line reads the same with its tags as without them.
    std::string_view tagText;
    std::string_view command = CutMessageTags(ALine, tagText);
    Store(tagText_, tagText);
    tagsRead_ = tagText.empty();
    tags_.clear();
    prefix_.clear();
    if (!command.empty() && command.front() == ':') {
        const std::size_t blank = command.find(' ');
        Store(prefix_, command.substr(1, blank == std::string_view::npos ? blank : blank - 1));
        command = blank == std::string_view::npos ? std::string_view{} : command.substr(blank + 1);
    }
    senderSplit_ = false;

    if (OnRaw) {
        Store(commandLine_, command);
        OnRaw(&context_, true, commandLine_);
    }

    const std::size_t length = std::min(command.find(' '), command.size());
    const std::string_view word = command.substr(0, length);
    const std::string_view parameters =
        length < command.size() ? command.substr(length + 1) : std::string_view{};
    cap_.Take(word, parameters);
    const auto* entry = TIdIRCCommandActions::Find(word);
    if (entry != nullptr && entry->Run != nullptr) {
        entry->Run(*this, parameters);
    }
}

void TIdIRC::SplitSenderNow() const {
    const std::size_t bang = prefix_.find('!');
    if (bang == std::string::npos) {
        Store(senderNickname_, prefix_);
        senderHost_.clear();
    } else {
        const std::string_view prefix(prefix_);
        Store(senderNickname_, prefix.substr(0, bang));
        Store(senderHost_, prefix.substr(bang + 1));
    }
    senderSplit_ = true;
}

void TIdIRC::ReportFailure(const std::string& AWhat) {
    if (OnHandlerFailure) {
        try {
            OnHandlerFailure(AWhat);
        } catch (...) {
            // The failure hook itself failed; there is nowhere left to report it.
        }
    }
}

void TIdIRC::ReportStatus(TIdStatus AStatus, const std::string& AText) {
    if (OnStatus) {
        try {
            OnStatus(&context_, AStatus, AText);
        } catch (const std::exception& e) {
            ReportFailure("OnStatus (" + AText + "): " + e.what());
        } catch (...) {
            ReportFailure("OnStatus (" + AText + "): unknown failure");
        }
    }
}

void TIdIRC::ReaderLoop() {
    readerId_.store(std::this_thread::get_id());
    // A finished thread's id may be given to a new thread (the one that connects next): once
    // reading is over, no thread counts as the reader.
    struct ForgetReader {
        std::atomic<std::thread::id>& id;
        ~ForgetReader() { id.store(std::thread::id{}); }
    } forget{readerId_};
    std::string_view line;
    for (;;) {
        bool forLogin = false;
        const TIdReadResult result = tcp_.ReadLine(line, ReadWait(forLogin));
        if (result == TIdReadResult::Timeout && forLogin) {
            CheckLoginTimeout(); // a shortened wait, not the read time-out
            continue;
        }
        if (result == TIdReadResult::Timeout) {
            line = {}; // a read time-out yields the empty line
        } else if (result == TIdReadResult::Stopped) {
            break;
        } else if (result == TIdReadResult::Unterminated) {
            if (OnUnterminatedLine) {
                try {
                    OnUnterminatedLine(&context_, std::string(line));
                } catch (const std::exception& e) {
                    ReportFailure(std::string("OnUnterminatedLine: ") + e.what());
                }
            }
            continue; // the close comes next
        } else if (result != TIdReadResult::Line) {
            // An orderly close by the peer and a failed read both end the connection.
            if (open_.exchange(false)) {
                ReportStatus(hsDisconnected,
                             result == TIdReadResult::TlsExpected
                                 ? "The server expects a secure connection (TLS) on this port."
                                 : "Disconnected.");
            }
            break;
        }
        if (result == TIdReadResult::Line) {
            linesRead_.fetch_add(1, std::memory_order_relaxed);
        }
        try {
            DispatchLine(line);
        } catch (const std::exception& e) {
            ReportFailure("Event handler failed on line \"" + std::string(line) +
                          "\": " + e.what());
        } catch (...) {
            ReportFailure("Event handler failed on line \"" + std::string(line) + "\"");
        }
        CheckLoginTimeout(); // also when the server keeps talking but never finishes the login
    }
}

void TIdIRC::ReleaseFinishedReader() {
    std::lock_guard<std::mutex> lock(joinMutex_);
    if (reader_.joinable() && reader_.get_id() != std::this_thread::get_id()) {
        reader_.join();
    }
}

void TIdIRC::StopReader() {
    tcp_.RequestStop();
    if (OnStopRequested) {
        try {
            OnStopRequested();
        } catch (const std::exception& e) {
            ReportFailure(std::string("OnStopRequested: ") + e.what());
        }
    }
}

void TIdIRC::Connect() {
    // The reader cannot wait for itself to finish, and a second reader would share the
    // per-line state with the one still running the handler.
    if (readerId_.load() == std::this_thread::get_id()) {
        throw EIdException("Connect cannot be called from an event handler.");
    }
    {
        const std::lock_guard lock(connectMutex_);
        if (connectRunning_) {
            throw EIdAlreadyConnected("A connect is already under way.");
        }
        if (open_.load()) {
            throw EIdAlreadyConnected("Already connected.");
        }
    }
    // A previous connection may have been ended by the peer or from inside an event.
    ReleaseFinishedReader();
    tcp_.Close();
    {
        // From here on a Disconnect on another thread cancels this connect.
        const std::lock_guard lock(connectMutex_);
        tcp_.ResetStop();
        connectRunning_ = true;
        connectCancelled_ = false;
    }
    try {
        tcp_.Connect(
            host_, port_, connectTimeout_, reuseSocket_ != rsFalse,
            [this](TIdStatus status, const std::string& text) { ReportStatus(status, text); });
    } catch (...) {
        const std::lock_guard lock(connectMutex_);
        connectRunning_ = false;
        throw;
    }
    {
        const std::lock_guard lock(connectMutex_);
        connectRunning_ = false;
        if (connectCancelled_) {
            tcp_.Close();
            throw EIdConnectCancelled("Connect cancelled.");
        }
        open_.store(true);
    }
    ReportStatus(hsConnected, "Connected.");
    if (OnConnected) {
        try {
            OnConnected(&context_);
        } catch (const std::exception& e) {
            ReportFailure(std::string("OnConnected: ") + e.what());
        }
    }
    StartNegotiation();
    {
        std::lock_guard<std::mutex> lock(joinMutex_);
        reader_ = std::thread([this] { ReaderLoop(); });
    }

    // The registration goes out in one write: a server that ends the connection on our first
    // line (a TLS port answering plain text with an alert) cannot then fail the write of the rest.
    try {
        std::vector<std::string> lines{"CAP LS 302"};
        if (!password_.empty()) {
            lines.push_back("PASS " + password_);
        }
        lines.push_back("NICK " + nickname_);
        lines.push_back("USER " + username_ + " " + UserModeText() + " * :" + realName_);
        SendLines(std::move(lines));
    } catch (const EIdSocketError&) {
        Disconnect();
        throw EIdException("IRC Connect Failed");
    }
}

void TIdIRC::Disconnect() {
    {
        const std::lock_guard lock(connectMutex_);
        if (connectRunning_) {
            // The connecting thread sees the stop, closes what it opened and throws.
            connectCancelled_ = true;
            tcp_.RequestStop();
            return;
        }
    }
    const bool onReader = readerId_.load() == std::this_thread::get_id();
    StopReader();
    if (!onReader) {
        // A reader stuck writing (a PONG to a peer that stopped reading) is released too.
        tcp_.ShutdownWrite();
        ReleaseFinishedReader();
    }
    if (open_.exchange(false)) {
        ReportStatus(hsDisconnecting, "Disconnecting.");
        tcp_.Close();
        if (OnDisconnected) {
            try {
                OnDisconnected(&context_);
            } catch (const std::exception& e) {
                ReportFailure(std::string("OnDisconnected: ") + e.what());
            }
        }
        ReportStatus(hsDisconnected, "Disconnected.");
    } else if (!onReader) {
        tcp_.Close(); // the peer ended the connection; release the socket silently
    }
}

void TIdIRC::SetNickname(std::string ANickname) {
    if (open_.load()) {
        SendLine("NICK " + ANickname);
    } else {
        nickname_ = std::move(ANickname);
    }
}

void TIdIRC::SetUsername(std::string AUsername) {
    if (open_.load()) {
        SendLine("USER " + AUsername + " " + UserModeText() + " * :" + realName_);
    } else {
        username_ = std::move(AUsername);
    }
}

void TIdIRC::MakeWritable(std::string& ALine) {
    MakeSingleLine(ALine);
    if (ALine.size() <= kMostIrcLineBytes) {
        return;
    }
    // What the server would read of it anyway, without half a character at the end.
    const std::size_t bytes = ALine.size();
    std::size_t cut = kMostIrcLineBytes;
    while (cut > 0 && (static_cast<unsigned char>(ALine[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    ALine.resize(cut);
    if (OnLineCut) {
        try {
            OnLineCut(ALine, bytes);
        } catch (const std::exception& e) {
            ReportFailure(std::string("OnLineCut: ") + e.what());
        }
    }
}

void TIdIRC::SendLine(const std::string& ALine) {
    if (!open_.load()) {
        return;
    }
    std::string line = ALine;
    MakeWritable(line);
    if (OnRaw) {
        OnRaw(nullptr, false, line);
    }
    tcp_.WriteLine(line);
}

void TIdIRC::SendLines(std::vector<std::string> ALines) {
    if (!open_.load()) {
        return;
    }
    std::string text;
    for (std::string& line : ALines) {
        MakeWritable(line);
        if (OnRaw) {
            OnRaw(nullptr, false, line);
        }
        text += text.empty() ? line : "\r\n" + line;
    }
    tcp_.WriteLine(text);
}

void TIdIRC::SendPrivateMessage(const std::string& ATarget, const std::string& AText) {
    SendLine("PRIVMSG " + ATarget + " :" + AText);
}

void TIdIRC::JoinChannel(const std::string& AChannel, const std::string& AKey) {
    if (IsChannelName(AChannel)) {
        SendLine(AKey.empty() ? "JOIN " + AChannel : "JOIN " + AChannel + " " + AKey);
    }
}

void TIdIRC::PartChannel(const std::string& AChannel, const std::string& AReason) {
    if (IsChannelName(AChannel)) {
        SendLine(AReason.empty() ? "PART " + AChannel : "PART " + AChannel + " :" + AReason);
    }
}

void TIdIRC::ListChannelNicknames(const std::string& AChannel, const std::string& AServer) {
    if (IsChannelName(AChannel)) {
        SendLine(AServer.empty() ? "NAMES " + AChannel : "NAMES " + AChannel + " " + AServer);
    }
}

void TIdIRC::SendPong(const std::string& AServer, const std::string& AServer2) {
    SendLine(AServer2.empty() ? "PONG " + AServer : "PONG " + AServer + " " + AServer2);
}

void TIdIRC::SendQuit(const std::string& AReason) {
    SendLine("QUIT :" + AReason);
    Disconnect();
}

void TIdIRC::SendCTCP(const std::string& ATarget, const std::string& ACommand,
                      const std::string& AParameters) {
    SendPrivateMessage(ATarget, "\001" + UpperCase(ACommand) + " " + AParameters + "\001");
}

void TIdIRC::SendCTCPReply(const std::string& ATarget, const std::string& ACommand,
                           const std::string& AParameters) {
    SendLine(CTCPReplyLine(ATarget, ACommand, AParameters));
}

std::string TIdIRC::CTCPReplyLine(const std::string& ATarget, const std::string& ACommand,
                                  const std::string& AParameters) {
    const std::string body =
        AParameters.empty() ? UpperCase(ACommand) : UpperCase(ACommand) + " " + AParameters;
    return "NOTICE " + ATarget + " :\001" + body + "\001";
}

void TIdIRC::SendAction(const std::string& ATarget, const std::string& AText) {
    SendCTCP(ATarget, "ACTION", AText);
}
