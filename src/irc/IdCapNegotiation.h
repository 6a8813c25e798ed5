#pragma once
// Capability negotiation and SASL login at registration, as a state machine without a socket:
// it reads the server's CAP, AUTHENTICATE and SASL replies and answers through a send function.
//
// "CAP LS 302" goes out before NICK and USER, which holds the registration until "CAP END". Of
// what the server offers, the capabilities the program understands are requested together, and
// sasl (only with an account) on its own; a refused batch is asked for again one capability at
// a time. With sasl acknowledged the AUTHENTICATE exchange runs, and "CAP END" follows it. A
// server that knows no CAP registers as without it, and the welcome (001) ends the negotiation
// in any case: nothing is sent for it afterwards.

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

enum class TIdSaslMechanism { Plain, External };

// How a SASL login went, as the SASL event reports it.
enum class TIdSaslOutcome {
    LoggedIn,   // 900: the account we are logged in as
    Succeeded,  // 903: the exchange is over and registration goes on
    Failed,     // 902, 904, 905, 906, 907: the server's text says why
    NotOffered, // an account is set, but the server offers no sasl capability
    TimedOut    // the server did not finish the exchange in time; it was aborted
};

class TIdCapNegotiation {
public:
    using Clock = std::chrono::steady_clock;
    using SendFunction = std::function<void(const std::string& ALine)>;
    using ResultFunction = std::function<void(TIdSaslOutcome AOutcome, const std::string& AAccount,
                                              const std::string& AText)>;

    // The capabilities asked for when offered, in the order they are requested.
    static const std::vector<std::string_view>& WantedCapabilities();

    // A SASL payload is sent in pieces of this many bytes.
    static constexpr std::size_t kChunkSize = 400;
    // "AUTHENTICATE" lines for a payload: base64 in pieces of kChunkSize, and "+" after a last
    // piece of exactly kChunkSize (or for an empty payload).
    static std::vector<std::string> AuthenticateLines(std::string_view APayload);
    static std::string Base64(std::string_view ABytes);

    explicit TIdCapNegotiation(std::function<Clock::time_point()> AClock = &Clock::now)
        : clock_(std::move(AClock)) {}

    struct Settings {
        std::string Account; // empty: no login
        std::string Password;
        TIdSaslMechanism Mechanism = TIdSaslMechanism::Plain;
        std::chrono::milliseconds Timeout{15000};
    };

    // A new connection: forgets everything of the last one and takes the login settings. Until
    // this is called, every line is ignored.
    void Start(Settings ASettings, SendFunction ASend, ResultFunction AResult);

    // One inbound line's command word and parameter text (after the tags and the prefix).
    void Take(std::string_view ACommand, std::string_view AParameters);

    // When the SASL exchange times out, if one runs.
    std::optional<Clock::time_point> Deadline() const;
    // Aborts a SASL exchange whose time is up.
    void CheckTimeout();

    bool Enabled(std::string_view ACapability) const;
    const std::set<std::string, std::less<>>& EnabledCapabilities() const { return enabled_; }
    // Registration is no longer held for the negotiation (CAP END sent, or a welcome came).
    bool Over() const { return phase_ == Phase::Over; }

private:
    enum class Phase { Off, Listing, Requesting, Authenticating, Over };

    static bool Understood(std::string_view AName);
    void TakeCap(std::string_view AParameters);
    void TakeList(std::string_view ACapabilities, bool AMore);
    void Request(std::vector<std::string> ACapabilities);
    void TakeAnswer(std::string_view ACapabilities, bool AAcknowledged);
    void TakeNew(std::string_view ACapabilities);
    void RequestsAnswered();
    void StartSasl();
    void TakeAuthenticate(std::string_view AParameters);
    void TakeSaslReply(int ANumeric, std::string_view AParameters);
    void EndSasl(TIdSaslOutcome AOutcome, const std::string& AText);
    void End();
    void ReportNotOffered();
    void Report(TIdSaslOutcome AOutcome, const std::string& AAccount, const std::string& AText);
    void Send(const std::string& ALine);

    std::function<Clock::time_point()> clock_;
    Settings settings_;
    SendFunction send_;
    ResultFunction result_;
    Phase phase_ = Phase::Off;
    std::set<std::string, std::less<>> offered_; // of the capabilities the program understands
    std::set<std::string, std::less<>> enabled_;
    std::deque<std::vector<std::string>> requests_; // sent, not yet answered, oldest first
    bool saslTried_ = false; // the exchange has begun (or sasl was found missing)
    bool payloadSent_ = false;
    std::optional<Clock::time_point> deadline_;
};
