/*
 * Records the engine's inbound events as text lines for tests to compare. The constructor replaces
 * the engine's event handlers with lambdas that capture this recorder. Each lambda formats its
 * arguments with Join and List and passes one line per call through Add into the shared
 * LineRecorder. Tests then either wait on Events() while the engine runs or take a snapshot with
 * Lines(). Every handler holds a pointer to the recorder, so the recorder has to stay at its
 * address and outlive any event the engine raises.
 */
#pragma once

#include "IdIRC.h"
#include "LineRecorder.h"

#include <string>
#include <vector>

namespace norvale::test {

// Attaches a handler to every inbound event of an engine and records each call as one text:
// the event name and its arguments joined by "|", lists in brackets, e.g.
// "OnJoin(bob|~b@h|#room)" or "OnWhoIs([alice])".
class EventRecorder {
public:
    // With includeRaw false the engine's OnRaw handler is left as it was, so raw traffic stays out
    // of the record unless a test asks for it.
    explicit EventRecorder(TIdIRC& irc, bool includeRaw = false);

    // The live recorder, for waiting on lines that arrive from the engine's side while it runs.
    LineRecorder& Events() { return events_; }
    // A copy of the lines recorded so far; events recorded later do not change it.
    std::vector<std::string> Lines() const { return events_.Lines(); }

private:
    // The separator goes in only once the text is non-empty, so leading empty parts vanish:
    // Join({"", "b"}) gives "b" and Join({"", "", "c"}) gives "c", while Join({"a", "", "c"})
    // keeps the gap as "a||c".
    static std::string Join(std::initializer_list<std::string> parts) {
        std::string text;
        for (const std::string& part : parts) {
            if (!text.empty()) {
                text += '|';
            }
            text += part;
        }
        return text;
    }
    // Entries are joined with commas and no spaces; an empty list gives "[]" and {"x", "y"} gives
    // "[x,y]".
    static std::string List(const TIdStrings& list) {
        std::string text = "[";
        for (std::size_t i = 0; i < list.size(); ++i) {
            text += (i > 0 ? "," : "") + list[i];
        }
        return text + "]";
    }
    // Events without arguments still get their parentheses, for example "OnPingPong()".
    void Add(const char* name, const std::string& args) {
        events_.Add(std::string(name) + "(" + args + ")");
    }

    LineRecorder events_;
};

// Each assignment replaces any handler already set on the engine, so a test that wants a handler
// of its own must set it after the recorder is built. Every handler drops the sender context.
inline EventRecorder::EventRecorder(TIdIRC& irc, bool includeRaw) {
    using S = const std::string&;
    using L = const TIdStrings&;
    // The direction comes first, giving "OnRaw(in|...)" or "OnRaw(out|...)".
    if (includeRaw) {
        irc.OnRaw = [this](TIdContext*, bool in, S m) {
            Add("OnRaw", Join({in ? "in" : "out", m}));
        };
    }
    irc.OnServerWelcome = [this](TIdContext*, L l) { Add("OnServerWelcome", List(l)); };
    irc.OnPingPong = [this](TIdContext*) { Add("OnPingPong", ""); };
    irc.OnPrivateMessage = [this](TIdContext*, S a, S b, S c, S d) {
        Add("OnPrivateMessage", Join({a, b, c, d}));
    };
    irc.OnNotice = [this](TIdContext*, S a, S b, S c, S d) { Add("OnNotice", Join({a, b, c, d})); };
    irc.OnRehash = [this](TIdContext*, S a, S b) { Add("OnRehash", Join({a, b})); };
    irc.OnSummon = [this](TIdContext*, S a, S b) { Add("OnSummon", Join({a, b})); };
    irc.OnWallops = [this](TIdContext*, S a, S b, S c) { Add("OnWallops", Join({a, b, c})); };
    irc.OnIsOnIRC = [this](TIdContext*, S a, S b) { Add("OnIsOnIRC", Join({a, b})); };
    irc.OnJoin = [this](TIdContext*, S a, S b, S c) { Add("OnJoin", Join({a, b, c})); };
    irc.OnPart = [this](TIdContext*, S a, S b, S c) { Add("OnPart", Join({a, b, c})); };
    irc.OnTopic = [this](TIdContext*, S a, S b, S c, S d) { Add("OnTopic", Join({a, b, c, d})); };
    irc.OnKick = [this](TIdContext*, S a, S b, S c, S d, S e) {
        Add("OnKick", Join({a, b, c, d, e}));
    };
    irc.OnMOTD = [this](TIdContext*, L l) { Add("OnMOTD", List(l)); };
    irc.OnInviting = [this](TIdContext*, S a, S b) { Add("OnInviting", Join({a, b})); };
    irc.OnInvite = [this](TIdContext*, S a, S b, S c, S d) { Add("OnInvite", Join({a, b, c, d})); };
    // The channel comes before the bracketed list, e.g. "OnBanListReceived(#room|[a,b])".
    irc.OnBanListReceived = [this](TIdContext*, S c, L l) {
        Add("OnBanListReceived", Join({c, List(l)}));
    };
    irc.OnExceptionListReceived = [this](TIdContext*, S c, L l) {
        Add("OnExceptionListReceived", Join({c, List(l)}));
    };
    irc.OnInvitationListReceived = [this](TIdContext*, S c, L l) {
        Add("OnInvitationListReceived", Join({c, List(l)}));
    };
    irc.OnServerListReceived = [this](TIdContext*, L l) { Add("OnServerListReceived", List(l)); };
    irc.OnNicknamesListReceived = [this](TIdContext*, S c, L l) {
        Add("OnNicknamesListReceived", Join({c, List(l)}));
    };
    irc.OnServerUsersListReceived = [this](TIdContext*, L l) {
        Add("OnServerUsersListReceived", List(l));
    };
    irc.OnServerStatsReceived = [this](TIdContext*, L l) { Add("OnServerStatsReceived", List(l)); };
    irc.OnKnownServersListReceived = [this](TIdContext*, L l) {
        Add("OnKnownServersListReceived", List(l));
    };
    irc.OnUserInfoReceived = [this](TIdContext*, L l) { Add("OnUserInfoReceived", List(l)); };
    irc.OnWho = [this](TIdContext*, L l) { Add("OnWho", List(l)); };
    irc.OnWhoIs = [this](TIdContext*, L l) { Add("OnWhoIs", List(l)); };
    irc.OnWhoWas = [this](TIdContext*, L l) { Add("OnWhoWas", List(l)); };
    irc.OnChannelMode = [this](TIdContext*) { Add("OnChannelMode", ""); };
    irc.OnUserMode = [this](TIdContext*, S a, S b, S c) { Add("OnUserMode", Join({a, b, c})); };
    irc.OnNicknameChange = [this](TIdContext*, S a, S b, S c) {
        Add("OnNicknameChange", Join({a, b, c}));
    };
    irc.OnKill = [this](TIdContext*, S a, S b, S c, S d) { Add("OnKill", Join({a, b, c, d})); };
    irc.OnQuit = [this](TIdContext*, S a, S b, S c) { Add("OnQuit", Join({a, b, c})); };
    irc.OnServerTime = [this](TIdContext*, S a, S b) { Add("OnServerTime", Join({a, b})); };
    irc.OnService = [this](TIdContext*) { Add("OnService", ""); };
    irc.OnServerVersion = [this](TIdContext*, S a, S b, S c) {
        Add("OnServerVersion", Join({a, b, c}));
    };
    // The outcome is written as its underlying integer, not as a name, so expected lines must use
    // the same numbering.
    irc.OnSasl = [this](TIdContext*, TIdSaslOutcome o, S a, S b) {
        Add("OnSasl", Join({std::to_string(static_cast<int>(o)), a, b}));
    };
}

} // namespace norvale::test
