#include "IdCapNegotiation.h"

#include <algorithm>
#include <array>

namespace {

std::string_view SkipBlanks(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

// The next parameter of a parameter text: the rest after ":", or one word.
std::string_view NextParameter(std::string_view& rest) {
    rest = SkipBlanks(rest);
    if (!rest.empty() && rest.front() == ':') {
        const std::string_view parameter = rest.substr(1);
        rest = {};
        return parameter;
    }
    const std::size_t blank = rest.find(' ');
    const std::string_view parameter = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
    return parameter;
}

// The words of a capability list.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    while (!(text = SkipBlanks(text)).empty()) {
        const std::size_t blank = text.find(' ');
        words.push_back(text.substr(0, blank));
        text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
    }
    return words;
}

// Sub-commands and numerics in either letter case of A to Z.
bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto upper = [](char c) {
                   return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
               };
               return upper(x) == upper(y);
           });
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

constexpr std::string_view kSasl = "sasl";

} // namespace

const std::vector<std::string_view>& TIdCapNegotiation::WantedCapabilities() {
    static const std::vector<std::string_view> wanted{
        "multi-prefix",   "server-time",   "message-tags", "away-notify",
        "account-notify", "extended-join", "cap-notify"};
    return wanted;
}

std::string TIdCapNegotiation::Base64(std::string_view ABytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((ABytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < ABytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, ABytes.size() - i);
        unsigned value = 0;
        for (std::size_t j = 0; j < 3; ++j) {
            value = value << 8 | (j < count ? static_cast<unsigned char>(ABytes[i + j]) : 0U);
        }
        for (std::size_t j = 0; j < 4; ++j) {
            text += j <= count ? kDigits[(value >> (18 - 6 * j)) & 63] : '=';
        }
    }
    return text;
}

std::vector<std::string> TIdCapNegotiation::AuthenticateLines(std::string_view APayload) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < APayload.size(); at += kChunkSize) {
        lines.push_back("AUTHENTICATE " + std::string(APayload.substr(at, kChunkSize)));
    }
    // The server waits for more after a full piece: "+" says there is none.
    if (APayload.size() % kChunkSize == 0) {
        lines.emplace_back("AUTHENTICATE +");
    }
    return lines;
}

void TIdCapNegotiation::Start(Settings ASettings, SendFunction ASend, ResultFunction AResult) {
    settings_ = std::move(ASettings);
    send_ = std::move(ASend);
    result_ = std::move(AResult);
    phase_ = Phase::Listing;
    offered_.clear();
    enabled_.clear();
    requests_.clear();
    saslTried_ = false;
    payloadSent_ = false;
    deadline_.reset();
}

// Only what the program asks for is kept of what a server offers or grants, so a server cannot
// fill the memory with names.
bool TIdCapNegotiation::Understood(std::string_view AName) {
    const auto& wanted = WantedCapabilities();
    return AName == kSasl || std::find(wanted.begin(), wanted.end(), AName) != wanted.end();
}

bool TIdCapNegotiation::Enabled(std::string_view ACapability) const {
    return enabled_.find(ACapability) != enabled_.end();
}

std::optional<TIdCapNegotiation::Clock::time_point> TIdCapNegotiation::Deadline() const {
    return deadline_;
}

void TIdCapNegotiation::Send(const std::string& ALine) {
    if (send_) {
        send_(ALine);
    }
}

void TIdCapNegotiation::Report(TIdSaslOutcome AOutcome, const std::string& AAccount,
                               const std::string& AText) {
    if (result_) {
        result_(AOutcome, AAccount, AText);
    }
}

void TIdCapNegotiation::Take(std::string_view ACommand, std::string_view AParameters) {
    if (phase_ == Phase::Off) {
        return;
    }
    if (SameWord(ACommand, "CAP")) {
        TakeCap(AParameters);
    } else if (SameWord(ACommand, "AUTHENTICATE")) {
        TakeAuthenticate(AParameters);
    } else if (ACommand == "001") {
        // Registered: whatever was under way has nothing left to hold.
        const bool tell = phase_ != Phase::Over && !settings_.Account.empty() && !saslTried_;
        phase_ = Phase::Over;
        deadline_.reset();
        if (tell) {
            ReportNotOffered();
        }
    } else if (ACommand == "421") {
        // "421 <nick> CAP :Unknown command": a server without capabilities; it registers as
        // it always has once NICK and USER are in.
        std::string_view rest = AParameters;
        NextParameter(rest);
        if (phase_ == Phase::Listing && SameWord(NextParameter(rest), "CAP")) {
            phase_ = Phase::Over;
            if (!settings_.Account.empty()) {
                ReportNotOffered();
            }
        }
    } else if (ACommand.size() == 3 && ACommand[0] == '9' && ACommand[1] == '0' &&
               ACommand[2] >= '0' && ACommand[2] <= '8') {
        TakeSaslReply(900 + (ACommand[2] - '0'), AParameters);
    }
}

// "CAP <nick> <sub-command> [*] :<capabilities>"
void TIdCapNegotiation::TakeCap(std::string_view AParameters) {
    std::string_view rest = AParameters;
    NextParameter(rest); // our nickname, or "*" before we have one
    const std::string_view command = NextParameter(rest);
    std::string_view list = NextParameter(rest);
    const bool more = list == "*" && !SkipBlanks(rest).empty();
    if (more) {
        list = NextParameter(rest);
    }
    if (SameWord(command, "LS")) {
        TakeList(list, more);
    } else if (SameWord(command, "ACK")) {
        TakeAnswer(list, true);
    } else if (SameWord(command, "NAK")) {
        TakeAnswer(list, false);
    } else if (SameWord(command, "NEW")) {
        TakeNew(list);
    } else if (SameWord(command, "DEL")) {
        for (const std::string_view name : Words(list)) {
            offered_.erase(std::string(name));
            enabled_.erase(std::string(name));
        }
    }
}

void TIdCapNegotiation::TakeList(std::string_view ACapabilities, bool AMore) {
    for (const std::string_view entry : Words(ACapabilities)) {
        const std::string_view name = entry.substr(0, entry.find('='));
        if (Understood(name)) {
            offered_.emplace(name);
        }
    }
    if (AMore || phase_ != Phase::Listing) {
        return; // the list goes on in the next line, or it answers a later LS of someone else's
    }
    phase_ = Phase::Requesting;
    std::vector<std::string> batch;
    for (const std::string_view name : WantedCapabilities()) {
        if (offered_.find(name) != offered_.end()) {
            batch.emplace_back(name);
        }
    }
    if (!batch.empty()) {
        Request(std::move(batch));
    }
    if (!settings_.Account.empty() && offered_.find(kSasl) != offered_.end()) {
        Request({std::string(kSasl)});
    }
    if (requests_.empty()) {
        RequestsAnswered();
    }
}

void TIdCapNegotiation::Request(std::vector<std::string> ACapabilities) {
    Send("CAP REQ :" + Joined(ACapabilities));
    requests_.push_back(std::move(ACapabilities));
}

// The server answers requests in the order they were sent, each as a whole.
void TIdCapNegotiation::TakeAnswer(std::string_view ACapabilities, bool AAcknowledged) {
    std::vector<std::string> answered;
    if (!requests_.empty()) {
        answered = std::move(requests_.front());
        requests_.pop_front();
    }
    if (AAcknowledged) {
        for (std::string_view name : Words(ACapabilities)) {
            if (name.front() == '-') {
                enabled_.erase(std::string(name.substr(1)));
            } else if (Understood(name)) {
                enabled_.emplace(name);
            }
        }
    } else if (answered.size() > 1) {
        // One refused capability refuses the batch: the others are asked for one by one.
        for (std::string& name : answered) {
            Request({std::move(name)});
        }
    }
    if (requests_.empty() && phase_ == Phase::Requesting) {
        RequestsAnswered();
    }
}

// cap-notify: a capability the server has begun to offer is asked for as at the start; sasl
// only matters while registering.
void TIdCapNegotiation::TakeNew(std::string_view ACapabilities) {
    std::vector<std::string> batch;
    for (const std::string_view entry : Words(ACapabilities)) {
        const std::string_view name = entry.substr(0, entry.find('='));
        if (!Understood(name)) {
            continue;
        }
        offered_.emplace(name);
        const bool asked = std::any_of(requests_.begin(), requests_.end(), [name](const auto& r) {
            return std::find(r.begin(), r.end(), name) != r.end();
        });
        if (name != kSasl && !Enabled(name) && !asked &&
            std::find(batch.begin(), batch.end(), name) == batch.end()) {
            batch.emplace_back(name);
        }
    }
    if (!batch.empty()) {
        Request(std::move(batch));
    }
}

void TIdCapNegotiation::RequestsAnswered() {
    if (!settings_.Account.empty() && !saslTried_ && Enabled(kSasl)) {
        StartSasl();
        return;
    }
    End();
    if (!settings_.Account.empty() && !saslTried_) {
        ReportNotOffered();
    }
}

void TIdCapNegotiation::ReportNotOffered() {
    saslTried_ = true;
    Report(TIdSaslOutcome::NotOffered, settings_.Account, {});
}

void TIdCapNegotiation::StartSasl() {
    saslTried_ = true;
    phase_ = Phase::Authenticating;
    payloadSent_ = false;
    deadline_ = clock_() + settings_.Timeout;
    Send(settings_.Mechanism == TIdSaslMechanism::External ? "AUTHENTICATE EXTERNAL"
                                                           : "AUTHENTICATE PLAIN");
}

// The server is ready for our payload ("AUTHENTICATE +"); both mechanisms need one turn.
void TIdCapNegotiation::TakeAuthenticate(std::string_view) {
    if (phase_ != Phase::Authenticating || payloadSent_) {
        return;
    }
    payloadSent_ = true;
    std::string payload;
    if (settings_.Mechanism == TIdSaslMechanism::Plain) {
        // authorisation identity, authentication identity, password
        payload = Base64(settings_.Account + '\0' + settings_.Account + '\0' + settings_.Password);
    }
    for (const std::string& line : AuthenticateLines(payload)) {
        Send(line);
    }
}

void TIdCapNegotiation::TakeSaslReply(int ANumeric, std::string_view AParameters) {
    // "900 <nick> <nick!user@host> <account> :You are now logged in as <account>"
    // "90x <nick> :<text>"
    if (phase_ != Phase::Authenticating) {
        return;
    }
    std::string_view rest = AParameters;
    NextParameter(rest);
    if (ANumeric == 900) {
        NextParameter(rest);
        const std::string account(NextParameter(rest));
        Report(TIdSaslOutcome::LoggedIn, account, std::string(NextParameter(rest)));
        return;
    }
    const std::string text(NextParameter(rest));
    switch (ANumeric) {
    case 903:
        EndSasl(TIdSaslOutcome::Succeeded, text);
        break;
    case 902:
    case 904:
    case 905:
    case 906:
    case 907:
        EndSasl(TIdSaslOutcome::Failed, text);
        break;
    default:
        break; // 908 lists the mechanisms the server has; the 904 that follows it ends the turn
    }
}

void TIdCapNegotiation::EndSasl(TIdSaslOutcome AOutcome, const std::string& AText) {
    deadline_.reset();
    End(); // registration goes on whatever a handler of the result does
    Report(AOutcome, settings_.Account, AText);
}

void TIdCapNegotiation::CheckTimeout() {
    if (phase_ != Phase::Authenticating || !deadline_ || clock_() < *deadline_) {
        return;
    }
    Send("AUTHENTICATE *");
    EndSasl(TIdSaslOutcome::TimedOut, {});
}

void TIdCapNegotiation::End() {
    phase_ = Phase::Over;
    Send("CAP END");
}
