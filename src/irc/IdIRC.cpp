#include "IdIRC.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>

namespace {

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

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') {
            x = static_cast<char>(x - 'a' + 'A');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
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
        bool SplitParameters;
        Action Run; // null: the line is taken and nothing happens
    };

    template <TIdText2Event TIdIRC::*Event> static void NickHost(TIdIRC& e, std::string_view) {
        if (auto& handler = e.*Event) {
            handler(&e.context_, e.senderNickname_, e.senderHost_);
        }
    }

    template <TIdText3Event TIdIRC::*Event> static void NickHostP1(TIdIRC& e, std::string_view t) {
        if (auto& handler = e.*Event) {
            e.TakeParameters(t, 1);
            handler(&e.context_, e.senderNickname_, e.senderHost_, e.params_[0]);
        }
    }

    template <TIdText4Event TIdIRC::*Event>
    static void NickHostP1P2(TIdIRC& e, std::string_view t) {
        if (auto& handler = e.*Event) {
            e.TakeParameters(t, 2);
            handler(&e.context_, e.senderNickname_, e.senderHost_, e.params_[0], e.params_[1]);
        }
    }

    template <TIdText5Event TIdIRC::*Event>
    static void NickHostP1P2P3(TIdIRC& e, std::string_view t) {
        if (auto& handler = e.*Event) {
            e.TakeParameters(t, 3);
            handler(&e.context_, e.senderNickname_, e.senderHost_, e.params_[0], e.params_[1],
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
            handler(&e.context_, e.senderNickname_, scope.list);
        }
    }

    // A mode line names its target first: a channel's modes or a user's own.
    static void Mode(TIdIRC& e, std::string_view) {
        const TIdStrings& items = e.splitList_;
        const std::string_view target = items.empty() ? std::string_view{} : items[0];
        if (TIdIRC::IsChannelName(target)) {
            if (e.OnChannelMode) {
                e.OnChannelMode(&e.context_);
            }
        } else if (e.OnUserMode) {
            std::string_view modes = items.size() > 1 ? std::string_view(items[1]) : "";
            if (!modes.empty() && modes.front() == ':') {
                modes.remove_prefix(1);
            }
            e.params_[0].assign(modes);
            e.OnUserMode(&e.context_, e.senderNickname_, e.senderHost_, e.params_[0]);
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
            e.OnTopic(&e.context_, e.senderNickname_, e.senderHost_, e.params_[1], e.params_[0]);
        }
    }

    using I = TIdIRC;
    static constexpr std::array<Entry, 39> Table{{
        {"PRIVMSG", false, &NickHostP1P2<&I::OnPrivateMessage>},
        {"NOTICE", false, &NickHostP1P2<&I::OnNotice>},
        {"JOIN", false, &NickHostP1<&I::OnJoin>},
        {"PART", false, &NickHostP1<&I::OnPart>},
        {"KICK", false, &NickHostP1P2P3<&I::OnKick>},
        {"MODE", true, &Mode},
        {"NICK", false, &NickHostP1<&I::OnNicknameChange>},
        {"QUIT", false, &NickHostP1<&I::OnQuit>},
        {"INVITE", false, &NickHostP1P2<&I::OnInvite>},
        {"KILL", false, &NickHostP1P2<&I::OnKill>},
        {"PING", false, &Ping},
        {"WALLOPS", false, &NickHostP1<&I::OnWallops>},
        {"TOPIC", false, &NickHostP1P2<&I::OnTopic>},
        {"004", false, &ListOfText<&I::OnServerWelcome>},
        {"219", false, &ListOfP1<&I::OnServerStatsReceived>},
        {"235", false, nullptr},
        {"302", false, &ListOfText<&I::OnUserInfoReceived>},
        {"303", false, &NickHost<&I::OnIsOnIRC>},
        {"315", false, &ListOfP1<&I::OnWho>},
        {"318", false, &ListOfP1<&I::OnWhoIs>},
        {"323", false, &ListOfP1<&I::OnServerListReceived>},
        {"324", false, &Notify<&I::OnChannelMode>},
        {"331", false, &NoTopic},
        {"341", false, &NickHost<&I::OnInviting>},
        {"342", false, &NickHost<&I::OnSummon>},
        {"347", false, &NickListOfP1<&I::OnInvitationListReceived>},
        {"349", false, &NickListOfP1<&I::OnExceptionListReceived>},
        {"351", false, &P1P2P3<&I::OnServerVersion>},
        {"365", false, &ListOfP1<&I::OnKnownServersListReceived>},
        {"366", false, &NickListOfP1<&I::OnNicknamesListReceived>},
        {"368", false, &NickListOfP1<&I::OnBanListReceived>},
        {"369", false, &ListOfP1<&I::OnWhoWas>},
        {"374", false, &EmptyList<&I::OnUserInfoReceived>},
        {"376", false, &EmptyList<&I::OnMOTD>},
        {"381", false, nullptr},
        {"382", false, &NickHost<&I::OnRehash>},
        {"383", false, &Notify<&I::OnService>},
        {"391", false, &P1P2<&I::OnServerTime>},
        {"394", false, &EmptyList<&I::OnServerUsersListReceived>},
    }};

    // Finds the entry that takes a command word. Words are unique, so looking a numeric up by
    // its value gives the same entry as going through the table in order.
    static const Entry* Find(std::string_view word) {
        static const std::array<std::int8_t, 1000> byNumber = [] {
            std::array<std::int8_t, 1000> index;
            index.fill(-1);
            for (std::size_t i = 0; i < Table.size(); ++i) {
                if (IsNumeric(Table[i].Word)) {
                    index[NumberOf(Table[i].Word)] = static_cast<std::int8_t>(i);
                }
            }
            return index;
        }();
        if (IsNumeric(word)) {
            const int i = byNumber[NumberOf(word)];
            return i < 0 ? nullptr : &Table[static_cast<std::size_t>(i)];
        }
        for (const Entry& entry : Table) {
            if (EqualsIgnoringCase(word, entry.Word)) {
                return &entry;
            }
        }
        return nullptr;
    }

    static bool IsNumeric(std::string_view word) {
        return word.size() == 3 && IsDigit(word[0]) && IsDigit(word[1]) && IsDigit(word[2]);
    }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static int NumberOf(std::string_view word) {
        return (word[0] - '0') * 100 + (word[1] - '0') * 10 + (word[2] - '0');
    }
};

TIdIRC::TIdIRC() {
    context_.Engine = this;
}

// The owner is going away: the connection ends without raising events into it.
TIdIRC::~TIdIRC() {
    tcp_.RequestStop();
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
        params_[i].assign(TakeParameter(AText));
    }
}

void TIdIRC::DispatchLine(std::string_view ALine) {
    std::string_view command = ALine;
    if (!command.empty() && command.front() == ':') {
        const std::size_t blank = command.find(' ');
        std::string_view prefix =
            command.substr(1, blank == std::string_view::npos ? blank : blank - 1);
        command = blank == std::string_view::npos ? std::string_view{} : command.substr(blank + 1);
        const std::size_t bang = prefix.find('!');
        if (bang == std::string_view::npos) {
            senderNickname_.assign(prefix);
            senderHost_.clear();
        } else {
            senderNickname_.assign(prefix.substr(0, bang));
            senderHost_.assign(prefix.substr(bang + 1));
        }
    } else {
        senderNickname_.clear();
        senderHost_.clear();
    }

    if (OnRaw) {
        commandLine_.assign(command);
        OnRaw(&context_, true, commandLine_);
    }

    const std::size_t blank = command.find(' ');
    const std::string_view word = command.substr(0, blank);
    const std::string_view parameters =
        blank == std::string_view::npos ? std::string_view{} : command.substr(blank + 1);
    const auto* entry = TIdIRCCommandActions::Find(word);
    if (entry == nullptr || word.empty()) {
        return;
    }
    if (entry->SplitParameters) {
        SplitInto(parameters, splitList_);
    }
    if (entry->Run != nullptr) {
        entry->Run(*this, parameters);
    }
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

void TIdIRC::ReaderLoop(unsigned AGeneration) {
    readerId_.store(std::this_thread::get_id());
    std::string_view line;
    for (;;) {
        const TIdReadResult result = tcp_.ReadLine(line, readTimeout_.load());
        if (result == TIdReadResult::Timeout) {
            line = {}; // a read time-out yields the empty line
        } else if (result == TIdReadResult::Stopped) {
            break;
        } else if (result != TIdReadResult::Line) {
            // An orderly close by the peer and a failed read both end the connection.
            if (open_.exchange(false)) {
                ReportStatus(hsDisconnected, "Disconnected.");
            }
            break;
        }
        try {
            DispatchLine(line);
        } catch (const std::exception& e) {
            ReportFailure("Event handler failed on line \"" + std::string(line) +
                          "\": " + e.what());
        } catch (...) {
            ReportFailure("Event handler failed on line \"" + std::string(line) + "\"");
        }
        if (generation_.load() != AGeneration) {
            break; // a handler connected anew: the new connection has its own reader
        }
    }
}

void TIdIRC::ReleaseFinishedReader() {
    std::lock_guard<std::mutex> lock(joinMutex_);
    if (reader_.joinable() && reader_.get_id() != std::this_thread::get_id()) {
        reader_.join();
    }
}

void TIdIRC::Connect() {
    if (open_.load()) {
        throw EIdAlreadyConnected("Already connected.");
    }
    // A previous connection may have been ended by the peer or from inside an event.
    ReleaseFinishedReader();
    tcp_.Close();

    tcp_.Connect(host_, port_, connectTimeout_, reuseSocket_ != rsFalse,
                 [this](TIdStatus status, const std::string& text) { ReportStatus(status, text); });
    open_.store(true);
    ReportStatus(hsConnected, "Connected.");
    if (OnConnected) {
        try {
            OnConnected(&context_);
        } catch (const std::exception& e) {
            ReportFailure(std::string("OnConnected: ") + e.what());
        }
    }
    {
        std::lock_guard<std::mutex> lock(joinMutex_);
        if (reader_.joinable()) {
            reader_.detach(); // only when Connect runs on the previous reader itself
        }
        const unsigned generation = generation_.fetch_add(1) + 1;
        reader_ = std::thread([this, generation] { ReaderLoop(generation); });
    }

    try {
        if (!password_.empty()) {
            SendLine("PASS " + password_);
        }
        SetNickname(nickname_);
        SetUsername(username_);
    } catch (const EIdSocketError&) {
        Disconnect();
        throw EIdException("IRC Connect Failed");
    }
}

void TIdIRC::Disconnect() {
    const bool onReader = readerId_.load() == std::this_thread::get_id();
    tcp_.RequestStop();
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

void TIdIRC::SendLine(const std::string& ALine) {
    if (!open_.load()) {
        return;
    }
    std::string line = ALine;
    MakeSingleLine(line);
    if (OnRaw) {
        OnRaw(nullptr, false, line);
    }
    tcp_.WriteLine(line);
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
    std::string command = ACommand;
    for (char& c : command) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    SendPrivateMessage(ATarget, "\001" + command + " " + AParameters + "\001");
}

void TIdIRC::SendAction(const std::string& ATarget, const std::string& AText) {
    SendCTCP(ATarget, "ACTION", AText);
}
