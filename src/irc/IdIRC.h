#pragma once

#include "IdCapNegotiation.h"
#include "IdTCPClient.h"
#include "MessageTags.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class TIdIRC;

// The connection an inbound event arrived on. Outbound raw lines carry no context (null).
struct TIdContext {
    TIdIRC* Engine = nullptr;
};

// User modes requested at registration, in the order their letters are written: a i w r o O s.
enum TIdIRCUserMode {
    amAway,
    amInvisible,
    amWallops,
    amRestricted,
    amOperator,
    amLocalOperator,
    amReceiveServerNotices
};
using TIdIRCUserModes = std::set<TIdIRCUserMode>;

// The port an IRC server listens on unless it is told otherwise.
inline constexpr std::uint16_t kDefaultIrcPort = 6667;
// The longest line a server reads, CR LF not counted.
inline constexpr std::size_t kMostIrcLineBytes = 510;

enum TIdIPVersion { Id_IPv4 };
enum TIdReuseSocket { rsOSDependent, rsTrue, rsFalse };

// A list argument: valid only while the handler runs; a handler that keeps it copies it.
using TIdStrings = std::vector<std::string>;

using TIdNotifyEvent = std::function<void(TIdContext* ASender)>;
using TIdStatusEvent =
    std::function<void(TIdContext* ASender, TIdStatus AStatus, const std::string& AStatusText)>;
using TIdRawEvent = std::function<void(TIdContext* ASender, bool AIn, const std::string& AMessage)>;
using TIdRawLineEvent = std::function<void(TIdContext* ASender, const std::string& ALine)>;
using TIdText2Event =
    std::function<void(TIdContext* ASender, const std::string&, const std::string&)>;
using TIdText3Event = std::function<void(TIdContext* ASender, const std::string&,
                                         const std::string&, const std::string&)>;
using TIdText4Event =
    std::function<void(TIdContext* ASender, const std::string&, const std::string&,
                       const std::string&, const std::string&)>;
using TIdText5Event =
    std::function<void(TIdContext* ASender, const std::string&, const std::string&,
                       const std::string&, const std::string&, const std::string&)>;
using TIdListEvent = std::function<void(TIdContext* ASender, const TIdStrings& AList)>;
using TIdTextListEvent =
    std::function<void(TIdContext* ASender, const std::string& AText, const TIdStrings& AList)>;
// AAccount: the account of a 900 reply, otherwise the account asked for; AText: the server's.
using TIdSaslEvent = std::function<void(TIdContext* ASender, TIdSaslOutcome AOutcome,
                                        const std::string& AAccount, const std::string& AText)>;

// IRC client protocol over one TCP connection: registration, the command table that turns
// inbound lines into typed events, every outbound command, PING answers and CTCP framing.
//
// Threads: a reader thread (started by Connect) reads lines and raises every inbound event,
// one line at a time; OnRaw for an outbound line runs on the writing thread. Lines written
// from several threads reach the wire whole. Disconnect may be called from any thread,
// including from inside an event handler. Connect may not: called from an event handler it
// throws EIdException and changes nothing.
//
// The engine works on bytes: texts are passed through as received and written as given.
class TIdIRC {
public:
    TIdIRC();
    ~TIdIRC();
    TIdIRC(const TIdIRC&) = delete;
    TIdIRC& operator=(const TIdIRC&) = delete;

    // --- settings ---
    const std::string& Host() const { return host_; }
    void SetHost(std::string AHost) { host_ = std::move(AHost); }
    std::uint16_t Port() const { return port_; }
    void SetPort(std::uint16_t APort) { port_ = APort; }
    int ConnectTimeout() const { return connectTimeout_; }
    void SetConnectTimeout(int AMilliseconds) { connectTimeout_ = AMilliseconds; }
    int ReadTimeout() const { return readTimeout_.load(); }
    void SetReadTimeout(int AMilliseconds) { readTimeout_.store(AMilliseconds); }
    TIdIPVersion IPVersion() const { return ipVersion_; }
    void SetIPVersion(TIdIPVersion AVersion) { ipVersion_ = AVersion; }
    TIdReuseSocket ReuseSocket() const { return reuseSocket_; }
    void SetReuseSocket(TIdReuseSocket AReuse) { reuseSocket_ = AReuse; }
    // While connected, setting the nickname writes NICK and keeps the stored value.
    const std::string& Nickname() const { return nickname_; }
    void SetNickname(std::string ANickname);
    const std::string& AltNickname() const { return altNickname_; }
    void SetAltNickname(std::string ANickname) { altNickname_ = std::move(ANickname); }
    // While connected, setting the user name writes USER and keeps the stored value.
    const std::string& Username() const { return username_; }
    void SetUsername(std::string AUsername);
    const std::string& RealName() const { return realName_; }
    void SetRealName(std::string ARealName) { realName_ = std::move(ARealName); }
    const std::string& Password() const { return password_; }
    void SetPassword(std::string APassword) { password_ = std::move(APassword); }
    const TIdIRCUserModes& UserMode() const { return userMode_; }
    void SetUserMode(TIdIRCUserModes AModes) { userMode_ = std::move(AModes); }
    // TLS for the next Connect: the handshake is part of it and counts against ConnectTimeout.
    // A certificate that fails verification throws EIdCertificateRejected, unless its
    // fingerprint is the pinned one.
    bool UseTLS() const { return tcp_.UseTLS(); }
    void SetUseTLS(bool AUse) { tcp_.SetUseTLS(AUse); }
    const std::string& PinnedFingerprint() const { return tcp_.PinnedFingerprint(); }
    void SetPinnedFingerprint(std::string AFingerprint) {
        tcp_.SetPinnedFingerprint(std::move(AFingerprint));
    }
    const std::string& ClientCertificate() const { return tcp_.ClientCertificate(); }
    void SetClientCertificate(std::string APath) { tcp_.SetClientCertificate(std::move(APath)); }

    // --- account login (SASL) at registration: with an account set, the login runs when the
    // server offers it; otherwise OnSasl reports that it does not ---
    const std::string& SaslAccount() const { return saslAccount_; }
    void SetSaslAccount(std::string AAccount) { saslAccount_ = std::move(AAccount); }
    const std::string& SaslPassword() const { return saslPassword_; }
    void SetSaslPassword(std::string APassword) { saslPassword_ = std::move(APassword); }
    TIdSaslMechanism SaslMechanism() const { return saslMechanism_; }
    void SetSaslMechanism(TIdSaslMechanism AMechanism) { saslMechanism_ = AMechanism; }
    // How long the server may take to finish a login before it is aborted and registration goes
    // on without it.
    int SaslTimeout() const { return saslTimeout_; }
    void SetSaslTimeout(int AMilliseconds) { saslTimeout_ = AMilliseconds; }

    // Sender of the line being dispatched (reader thread only).
    const std::string& SenderNickname() const {
        SplitSender();
        return senderNickname_;
    }
    const std::string& SenderHost() const {
        SplitSender();
        return senderHost_;
    }
    // Tags of the line being dispatched, values unescaped (reader thread only).
    const TIdMessageTags& Tags() const;
    // The time the server gives the line being dispatched ("time" tag), when server-time was
    // negotiated on this connection; nothing otherwise (reader thread only).
    std::optional<TIdServerTime> ServerTime() const;
    // Whether the server enabled a capability on this connection (reader thread only).
    bool CapabilityEnabled(std::string_view ACapability) const { return cap_.Enabled(ACapability); }

    // --- connection ---
    // Opens the connection, starts the reader and writes the registration lines ("CAP LS 302",
    // then PASS when a password is set, NICK and USER; see TIdCapNegotiation). Blocks up to
    // ConnectTimeout, the name lookup included. Throws EIdException (std::runtime_error) on
    // failure, and when called from an event handler (the reader's thread); EIdConnectCancelled
    // when Disconnect is called from another thread while it runs.
    void Connect();
    // Ends the connection, or cancels a Connect under way on another thread.
    void Disconnect();
    bool Connected() const { return open_.load(); }
    // How the connection is secured; Secure is false on a plain one and while not connected.
    TIdTlsInfo TlsInfo() const { return open_.load() ? tcp_.TlsInfo() : TIdTlsInfo{}; }

    // How many lines the reader has read since the engine was made (read time-outs and a line
    // cut off by the close not counted). Any thread; it counts a line before its events run.
    std::uint64_t LinesRead() const { return linesRead_.load(std::memory_order_relaxed); }

    // --- sending (each does nothing while not connected) ---
    // CR, LF and NUL inside a line are written as blanks: one call is one line on the wire. A
    // line longer than kMostIrcLineBytes is cut there (at a UTF-8 boundary), and OnLineCut says so.
    void SendLine(const std::string& ALine);
    void SendPrivateMessage(const std::string& ATarget, const std::string& AText);
    void JoinChannel(const std::string& AChannel, const std::string& AKey = {});
    void PartChannel(const std::string& AChannel, const std::string& AReason = {});
    void ListChannelNicknames(const std::string& AChannel, const std::string& AServer = {});
    void SendPong(const std::string& AServer, const std::string& AServer2 = {});
    // Writes QUIT, then disconnects (the disconnect happens even when not connected).
    void SendQuit(const std::string& AReason);
    void SendCTCP(const std::string& ATarget, const std::string& ACommand,
                  const std::string& AParameters);
    void SendAction(const std::string& ATarget, const std::string& AText);
    // Answers a CTCP request with a NOTICE; without parameters the command alone is framed.
    void SendCTCPReply(const std::string& ATarget, const std::string& ACommand,
                       const std::string& AParameters);
    // The line SendCTCPReply writes, for a caller that paces its own writes.
    static std::string CTCPReplyLine(const std::string& ATarget, const std::string& ACommand,
                                     const std::string& AParameters);

    // --- helpers ---
    static bool IsChannelName(std::string_view AName);
    // Whether a channel name can go into a command as one parameter: a channel name of at most
    // AMostBytes without blanks, commas or control bytes, which would change what the line says.
    static bool IsValidChannelName(std::string_view AName, std::size_t AMostBytes);
    std::string UserModeText() const;
    // Takes the next parameter off ARest and leaves what follows in ARest.
    static std::string NextParameter(std::string& ARest);
    // The parameter text split at blanks, empty pieces dropped.
    static TIdStrings SplitParameters(std::string_view AText);
    // Command words of the inbound table, in matching order.
    static std::vector<std::string_view> CommandWords();

    // Handles one inbound line exactly as the reader does (prefix split, OnRaw, table).
    // Used by the reader; callable without a socket.
    void DispatchLine(std::string_view ALine);

    // --- events ---
    TIdStatusEvent OnStatus;
    TIdNotifyEvent OnConnected;
    TIdNotifyEvent OnDisconnected;
    TIdRawEvent OnRaw;

    TIdListEvent OnServerWelcome;       // (ASender, AWelcomeInfo)
    TIdNotifyEvent OnPingPong;          // (ASender)
    TIdText4Event OnPrivateMessage;     // (ASender, ANicknameFrom, AHost, ANicknameTo, AMessage)
    TIdText4Event OnNotice;             // (ASender, ANicknameFrom, AHost, ANicknameTo, ANotice)
    TIdText2Event OnRehash;             // (ASender, ANickname, AHost)
    TIdText2Event OnSummon;             // (ASender, ANickname, AHost)
    TIdText3Event OnWallops;            // (ASender, ANickname, AHost, AMessage)
    TIdText2Event OnIsOnIRC;            // (ASender, ANickname, AHost)
    TIdText3Event OnJoin;               // (ASender, ANickname, AHost, AChannel)
    TIdText3Event OnPart;               // (ASender, ANickname, AHost, AChannel)
    TIdText4Event OnTopic;              // (ASender, ANickname, AHost, AChannel, ATopic)
    TIdText5Event OnKick;               // (ASender, ANickname, AHost, AChannel, ATarget, AReason)
    TIdListEvent OnMOTD;                // (ASender, AMOTD)
    TIdText2Event OnInviting;           // (ASender, ANickname, AHost)
    TIdText4Event OnInvite;             // (ASender, ANicknameFrom, AHost, ANicknameTo, AChannel)
    TIdTextListEvent OnBanListReceived; // (ASender, AChannel, ABanList)
    TIdTextListEvent OnExceptionListReceived;  // (ASender, AChannel, AExceptList)
    TIdTextListEvent OnInvitationListReceived; // (ASender, AChannel, AInviteList)
    TIdListEvent OnServerListReceived;         // (ASender, AServerList)
    TIdTextListEvent OnNicknamesListReceived;  // (ASender, AChannel, ANicknameList)
    TIdListEvent OnServerUsersListReceived;    // (ASender, AUsers)
    TIdListEvent OnServerStatsReceived;        // (ASender, AStatus)
    TIdListEvent OnKnownServersListReceived;   // (ASender, AKnownServers)
    TIdListEvent OnUserInfoReceived;           // (ASender, AUserInfo)
    TIdListEvent OnWho;                        // (ASender, AWhoResults)
    TIdListEvent OnWhoIs;                      // (ASender, AWhoIsResults)
    TIdListEvent OnWhoWas;                     // (ASender, AWhoWasResults)
    TIdNotifyEvent OnChannelMode;              // (ASender)
    TIdText3Event OnUserMode;                  // (ASender, ANickname, AHost, AUserMode)
    TIdText3Event OnNicknameChange;            // (ASender, AOldNickname, AHost, ANewNickname)
    TIdText4Event OnKill;          // (ASender, ANicknameFrom, AHost, ANicknameTo, AReason)
    TIdText3Event OnQuit;          // (ASender, ANickname, AHost, AReason)
    TIdText2Event OnServerTime;    // (ASender, AHost, ATime)
    TIdNotifyEvent OnService;      // (ASender)
    TIdText3Event OnServerVersion; // (ASender, AVersion, AHost, AComments)
    TIdSaslEvent OnSasl;           // (ASender, AOutcome, AAccount, AText)

    // Runs on the thread that stops the connection (Disconnect, or the engine's end) before it
    // waits for the reader: whatever an event handler of the reader may be waiting on must be
    // released here, or the wait would never end.
    std::function<void()> OnStopRequested;

    // A handler that threw while the reader ran it (or a connection event failed): the text
    // names the event's line and the failure. Reading goes on with the next line.
    std::function<void(const std::string& AMessage)> OnHandlerFailure;

    // The peer closed the connection in the middle of a line: its bytes, which are dropped, not
    // dispatched (reader thread).
    TIdRawLineEvent OnUnterminatedLine;
    // A line to write was longer than a server reads: the line as it was cut, and its length
    // before (the writing thread).
    std::function<void(const std::string& ALine, std::size_t ABytes)> OnLineCut;

private:
    friend struct TIdIRCCommandActions;

    void ReaderLoop();
    // Frames a line to write: one line, no longer than a server reads.
    void MakeWritable(std::string& ALine);
    // Writes the lines, each as SendLine would, in one piece.
    void SendLines(std::vector<std::string> ALines);
    void ReportStatus(TIdStatus AStatus, const std::string& AText);
    void ReportFailure(const std::string& AWhat);
    void ReleaseFinishedReader();
    void StopReader();
    // Fills params_[0..count) with successive parameters of AText.
    void TakeParameters(std::string_view AText, int ACount);
    // The sender fields are cut from the prefix only when someone asks for them.
    void SplitSender() const {
        if (!senderSplit_) {
            SplitSenderNow();
        }
    }
    void SplitSenderNow() const;
    // Capability negotiation for a new connection (before the reader starts).
    void StartNegotiation();
    // How long the reader may wait for a line before a SASL login under way times out.
    int ReadWait(bool& AForLogin) const;
    // Aborts a SASL login whose time is up.
    void CheckLoginTimeout();

    // settings
    std::string host_ = "irc.example.net";
    std::uint16_t port_ = kDefaultIrcPort;
    int connectTimeout_ = 10000;
    std::atomic<int> readTimeout_{5000};
    TIdIPVersion ipVersion_ = Id_IPv4;
    TIdReuseSocket reuseSocket_ = rsTrue;
    std::string nickname_;
    std::string altNickname_;
    std::string username_;
    std::string realName_ = "user@example.net";
    std::string password_;
    TIdIRCUserModes userMode_;
    std::string saslAccount_;
    std::string saslPassword_;
    TIdSaslMechanism saslMechanism_ = TIdSaslMechanism::Plain;
    int saslTimeout_ = 15000;

    // connection
    TIdTCPClient tcp_;
    TIdContext context_;
    std::atomic<bool> open_{false};
    std::thread reader_;
    std::atomic<std::thread::id> readerId_{}; // while the reader runs
    std::atomic<std::uint64_t> linesRead_{0};
    std::mutex joinMutex_;
    std::mutex connectMutex_; // guards the two flags below and the step to open_
    bool connectRunning_ = false;
    bool connectCancelled_ = false;

    // per-line state of the reader
    std::string tagText_; // the line's tags as received, without the "@"
    mutable bool tagsRead_ = true;
    mutable TIdMessageTags tags_;
    std::string prefix_; // sender prefix without its colon; empty when the line has none
    mutable bool senderSplit_ = true;
    mutable std::string senderNickname_;
    mutable std::string senderHost_;
    std::string commandLine_;
    std::string params_[3];
    TIdStrings resultList_;
    TIdCapNegotiation cap_; // reader thread, once Connect has started it
};
