#pragma once

// Bytes as a server sends them, through the engine's line reader and its command table, with a
// handler on every event that checks what it is given. The engine's regression test and its
// fuzzer share this, so an input that once failed replays the same way in both.
// Standard library and POSIX only: the fuzzer builds it without the test frameworks.

#include "IdIRC.h"
#include "IdTCPClient.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvale::test {

// The lines a reader must make of bytes: cut at each line feed, one carriage return before the
// line feed removed; every line cut at MaxLineLength, or before a UTF-8 character (a lead byte
// and one to three continuation bytes) that the cut would split. An unterminated last line is no
// line, unless it is long enough to be cut.
inline std::vector<std::string> ExpectedLines(std::string_view bytes) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        std::string_view line = bytes.substr(0, lf);
        if (lf == std::string_view::npos && line.size() <= TIdTCPClient::MaxLineLength) {
            break;
        }
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        std::size_t keep = std::min(line.size(), TIdTCPClient::MaxLineLength);
        if (keep < line.size()) {
            // The character that the byte after the cut belongs to, if it is a continuation.
            std::size_t lead = keep;
            while (lead + 3 > keep && (static_cast<unsigned char>(line[lead]) >> 6) == 2) {
                --lead;
            }
            if (lead != keep && static_cast<unsigned char>(line[lead]) >= 0xC0) {
                keep = lead;
            }
        }
        lines.emplace_back(line.substr(0, keep));
        bytes = lf == std::string_view::npos ? std::string_view{} : bytes.substr(lf + 1);
    }
    return lines;
}

// Writes bytes into one end of a socket pair in pieces of the given sizes (taken in turn, from
// the start again when they run out) while client reads the other end, so lines arrive split
// at every kind of place. Each line is handed to onLine as soon as it is read. The client is
// closed again at the end and may be used for the next replay, as after a reconnect.
template <typename OnLine>
void ReplayInbound(TIdTCPClient& client, std::string_view bytes,
                   const std::vector<std::size_t>& pieces, OnLine&& onLine) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw std::runtime_error(std::string("socketpair: ") + std::strerror(errno));
    }
    const int server = ends[1];
    client.Attach(ends[0]);

    std::string_view line;
    // Reads every line that is complete in what has arrived so far.
    auto readArrived = [&] {
        while (client.ReadLine(line, 0) == TIdReadResult::Line) {
            onLine(line);
        }
    };
    std::size_t turn = 0;
    while (!bytes.empty()) {
        const std::size_t size = pieces.empty() ? bytes.size() : pieces[turn++ % pieces.size()];
        std::string_view piece = bytes.substr(0, std::max<std::size_t>(size, 1));
        bytes.remove_prefix(piece.size());
        while (!piece.empty()) {
            // A piece larger than the socket holds goes in as the reader makes room.
            const ssize_t sent =
                ::send(server, piece.data(), piece.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent > 0) {
                piece.remove_prefix(static_cast<std::size_t>(sent));
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                ::close(server);
                throw std::runtime_error(std::string("send: ") + std::strerror(errno));
            }
            readArrived();
        }
    }
    ::shutdown(server, SHUT_WR);
    TIdReadResult result;
    while ((result = client.ReadLine(line, 5000)) == TIdReadResult::Line) {
        onLine(line);
    }
    if (result == TIdReadResult::Unterminated) {
        result = client.ReadLine(line, 5000); // no line: the close comes next
    }
    client.Close();
    ::close(server);
    if (result != TIdReadResult::Closed) {
        throw std::runtime_error("the reader did not reach the end of the input");
    }
}

// Piece sizes for ReplayInbound drawn from the input's own bytes, so a failing input replays the
// same way every time: mostly short pieces that cut lines anywhere, now and then a long one,
// sometimes the whole input at once.
inline std::vector<std::size_t> PiecesFor(std::string_view bytes) {
    std::uint32_t hash = 2166136261u;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    if (hash % 4 == 0) {
        return {};
    }
    std::vector<std::size_t> pieces;
    for (int i = 0; i < 8; ++i) {
        hash ^= hash << 13;
        hash ^= hash >> 17;
        hash ^= hash << 5;
        pieces.push_back(hash % 8 == 0 ? 1 + hash % 20000 : 1 + hash % 64);
    }
    return pieces;
}

// Attaches a handler to every event of an engine that is not connected and dispatches lines
// through it. Each handler reads every byte it is given (so freed or unset memory shows under a
// sanitizer) and checks what the engine promises for one line: OnRaw once with the line less
// its prefix, one other event exactly when the command word is in the table, every text a piece
// of the line, lists of one line at most. Broken promises are collected in Faults().
class InboundChecker {
public:
    explicit InboundChecker(TIdIRC& irc) : irc_(irc) { Attach(); }
    // The engine may outlive the checker and raises events as it goes (OnStopRequested).
    ~InboundChecker() {
        for (const auto& detach : detach_) {
            detach();
        }
    }
    InboundChecker(const InboundChecker&) = delete;
    InboundChecker& operator=(const InboundChecker&) = delete;

    void Dispatch(std::string_view line) {
        line_ = line;
        raws_ = 0;
        events_ = 0;
        irc_.DispatchLine(line);
        if (raws_ != 1) {
            Fault("OnRaw ran " + std::to_string(raws_) + " times");
        }
        const int expected = RaisesEvent(Command()) ? 1 : 0;
        if (events_ != expected) {
            Fault(std::to_string(events_) + " events where " + std::to_string(expected) +
                  " belong");
        }
        ++lines_;
    }

    std::size_t Lines() const { return lines_; }
    // Events other than OnRaw raised so far.
    std::size_t Events() const { return totalEvents_; }
    // Sum of every byte handed to a handler; keeps the reads from being optimised away.
    unsigned long Touched() const { return touched_; }
    const std::vector<std::string>& Faults() const { return faults_; }
    void ClearFaults() { faults_.clear(); }

private:
    using S = const std::string&;
    using L = const TIdStrings&;

    void Fault(const std::string& what) {
        if (faults_.size() < 20) {
            faults_.push_back(what + " on line \"" + std::string(line_.substr(0, 200)) + "\"");
        }
    }

    void Sender(const char* event, TIdContext* sender) {
        if (sender == nullptr || sender->Engine != &irc_) {
            Fault(std::string(event) + ": wrong sender");
        }
    }

    void Text(const char* event, S text) {
        for (const char c : text) {
            touched_ += static_cast<unsigned char>(c);
        }
        if (line_.find(text) == std::string_view::npos) {
            Fault(std::string(event) + ": \"" + text.substr(0, 200) + "\" is not in the line");
        }
    }

    void Event(const char* event, TIdContext* sender,
               std::initializer_list<const std::string*> texts, const TIdStrings* list = nullptr) {
        ++events_;
        ++totalEvents_;
        Sender(event, sender);
        for (const std::string* text : texts) {
            Text(event, *text);
        }
        if (list != nullptr) {
            if (list->size() > 1) {
                Fault(std::string(event) + ": list of " + std::to_string(list->size()) + " lines");
            }
            for (const std::string& item : *list) {
                Text(event, item);
            }
        }
    }

    // Whether a line with this command raises an event, by a search of the command words of
    // its own, apart from the engine's lookup. Every handler is attached, so each word of the
    // table raises one, except those that take the line silently.
    static bool RaisesEvent(std::string_view command) {
        std::string word(command.substr(0, command.find(' ')));
        for (char& c : word) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        static const auto words = TIdIRC::CommandWords();
        return word != "235" && word != "381" &&
               std::find(words.begin(), words.end(), word) != words.end();
    }

    // What OnRaw must be given: the line without its tags (and the blanks after them), its
    // prefix and the blank after it.
    std::string_view Command() const {
        std::string_view line = line_;
        if (!line.empty() && line.front() == '@') {
            const std::size_t end = line.find(' ');
            const std::size_t next =
                end == std::string_view::npos ? end : line.find_first_not_of(' ', end);
            line = next == std::string_view::npos ? std::string_view{} : line.substr(next);
        }
        if (line.empty() || line.front() != ':') {
            return line;
        }
        const std::size_t blank = line.find(' ');
        return blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
    }

    template <typename Handler, typename Function> void Set(Handler& event, Function function) {
        event = std::move(function);
        detach_.push_back([&event] { event = nullptr; });
    }

    void Attach() {
        TIdIRC& irc = irc_;
        Set(irc.OnRaw, [this](TIdContext* sender, bool in, S message) {
            ++raws_;
            Sender("OnRaw", sender);
            if (!in) {
                Fault("OnRaw for an outbound line while not connected");
            }
            if (message != Command()) {
                Fault("OnRaw: \"" + message.substr(0, 200) + "\" is not the command line");
            }
            Text("OnRaw", message);
            Text("SenderNickname", irc_.SenderNickname());
            Text("SenderHost", irc_.SenderHost());
            // Tag keys are as sent; values are unescaped, so only their length is bounded.
            for (const TIdMessageTag& tag : irc_.Tags()) {
                Text("tag key", tag.Key);
                if (tag.Value.size() > line_.size()) {
                    Fault("a tag value longer than the line");
                }
            }
            if (irc_.ServerTime()) {
                Fault("a server time without server-time negotiated");
            }
        });
        // Nothing is connected, so none of these may run while a line is dispatched.
        Set(irc.OnStatus, [this](TIdContext*, TIdStatus, S text) { Fault("OnStatus " + text); });
        Set(irc.OnConnected, [this](TIdContext*) { Fault("OnConnected"); });
        Set(irc.OnDisconnected, [this](TIdContext*) { Fault("OnDisconnected"); });
        Set(irc.OnStopRequested, [this] { Fault("OnStopRequested"); });
        Set(irc.OnHandlerFailure, [this](S text) { Fault("OnHandlerFailure " + text); });

        auto notify = [this](const char* name) {
            return [this, name](TIdContext* c) { Event(name, c, {}); };
        };
        auto text2 = [this](const char* name) {
            return [this, name](TIdContext* c, S a, S b) { Event(name, c, {&a, &b}); };
        };
        auto text3 = [this](const char* name) {
            return [this, name](TIdContext* c, S a, S b, S d) { Event(name, c, {&a, &b, &d}); };
        };
        auto text4 = [this](const char* name) {
            return [this, name](TIdContext* c, S a, S b, S d, S e) {
                Event(name, c, {&a, &b, &d, &e});
            };
        };
        auto text5 = [this](const char* name) {
            return [this, name](TIdContext* c, S a, S b, S d, S e, S f) {
                Event(name, c, {&a, &b, &d, &e, &f});
            };
        };
        auto list = [this](const char* name) {
            return [this, name](TIdContext* c, L l) { Event(name, c, {}, &l); };
        };
        auto textList = [this](const char* name) {
            return [this, name](TIdContext* c, S a, L l) { Event(name, c, {&a}, &l); };
        };

        Set(irc.OnServerWelcome, list("OnServerWelcome"));
        Set(irc.OnPingPong, notify("OnPingPong"));
        Set(irc.OnPrivateMessage, text4("OnPrivateMessage"));
        Set(irc.OnNotice, text4("OnNotice"));
        Set(irc.OnRehash, text2("OnRehash"));
        Set(irc.OnSummon, text2("OnSummon"));
        Set(irc.OnWallops, text3("OnWallops"));
        Set(irc.OnIsOnIRC, text2("OnIsOnIRC"));
        Set(irc.OnJoin, text3("OnJoin"));
        Set(irc.OnPart, text3("OnPart"));
        Set(irc.OnTopic, text4("OnTopic"));
        Set(irc.OnKick, text5("OnKick"));
        Set(irc.OnMOTD, list("OnMOTD"));
        Set(irc.OnInviting, text2("OnInviting"));
        Set(irc.OnInvite, text4("OnInvite"));
        Set(irc.OnBanListReceived, textList("OnBanListReceived"));
        Set(irc.OnExceptionListReceived, textList("OnExceptionListReceived"));
        Set(irc.OnInvitationListReceived, textList("OnInvitationListReceived"));
        Set(irc.OnServerListReceived, list("OnServerListReceived"));
        Set(irc.OnNicknamesListReceived, textList("OnNicknamesListReceived"));
        Set(irc.OnServerUsersListReceived, list("OnServerUsersListReceived"));
        Set(irc.OnServerStatsReceived, list("OnServerStatsReceived"));
        Set(irc.OnKnownServersListReceived, list("OnKnownServersListReceived"));
        Set(irc.OnUserInfoReceived, list("OnUserInfoReceived"));
        Set(irc.OnWho, list("OnWho"));
        Set(irc.OnWhoIs, list("OnWhoIs"));
        Set(irc.OnWhoWas, list("OnWhoWas"));
        Set(irc.OnChannelMode, notify("OnChannelMode"));
        Set(irc.OnUserMode, text3("OnUserMode"));
        Set(irc.OnNicknameChange, text3("OnNicknameChange"));
        Set(irc.OnKill, text4("OnKill"));
        Set(irc.OnQuit, text3("OnQuit"));
        Set(irc.OnServerTime, text2("OnServerTime"));
        Set(irc.OnService, notify("OnService"));
        Set(irc.OnServerVersion, text3("OnServerVersion"));
        // No login runs on an engine that never connected.
        Set(irc.OnSasl, [this](TIdContext*, TIdSaslOutcome, S, S) { Fault("OnSasl"); });
    }

    TIdIRC& irc_;
    std::string_view line_;
    int raws_ = 0;
    int events_ = 0;
    std::size_t lines_ = 0;
    std::size_t totalEvents_ = 0;
    unsigned long touched_ = 0;
    std::vector<std::string> faults_;
    std::vector<std::function<void()>> detach_;
};

// Feeds lines, as a server's answers, to a capability negotiation that has begun with an
// account set, and checks what it answers: whole lines only, one CAP END at most and no login
// line after it, and one final login result at most. Returns the broken promises.
inline std::vector<std::string> NegotiationFaults(const std::vector<std::string>& lines) {
    std::vector<std::string> faults;
    std::vector<std::string> sent;
    int ends = 0, finals = 0;
    TIdCapNegotiation cap;
    TIdCapNegotiation::Settings settings;
    settings.Account = "acct";
    cap.Start(
        settings,
        [&](const std::string& line) {
            if (line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
                faults.push_back("a line break in \"" + line + "\"");
            }
            if (line.rfind("AUTHENTICATE", 0) == 0 && ends > 0) {
                faults.push_back("\"" + line + "\" after CAP END");
            }
            ends += line == "CAP END" ? 1 : 0;
            sent.push_back(line);
        },
        [&](TIdSaslOutcome outcome, const std::string&, const std::string&) {
            finals += outcome == TIdSaslOutcome::LoggedIn ? 0 : 1;
        });
    for (const std::string& whole : lines) {
        std::string_view tags;
        std::string_view line = CutMessageTags(whole, tags);
        if (!line.empty() && line.front() == ':') {
            const std::size_t blank = line.find(' ');
            line = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
        }
        const std::size_t blank = line.find(' ');
        cap.Take(line.substr(0, blank),
                 blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1));
        cap.CheckTimeout();
    }
    if (ends > 1 || finals > 1) {
        faults.push_back(std::to_string(ends) + " CAP END lines and " + std::to_string(finals) +
                         " login results");
    }
    return faults;
}

} // namespace norvale::test
