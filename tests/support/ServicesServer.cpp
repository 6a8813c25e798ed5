/*
 * Runs an IRC server that offers TLS and a link for services, then a services program as a second
 * process that connects to that link and provides NickServ with SASL. Start brings up the server
 * first, because the services connect to its link port. It reports success only once a probe
 * client sees NickServ online. RegisterAccount and AddCertificate each work through a short-lived
 * raw client that messages NickServ, waits for its notice and quits before returning. Stop ends
 * the services before the server.
 */
#include "ServicesServer.h"

#include "RawIrcClient.h"
#include "TestCertificates.h"
#include "TlsSession.h"

#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <utility>

namespace norvale::test {

namespace {

// Written into both the services' configuration and the server's options; the link is refused
// unless the name and password match on both sides.
const char* const kServicesName = "services.test.local";
const char* const kLinkPassword = "linkpass";

// Empty when neither location holds a runnable program, which makes Available false.
std::string ServicesProgram() {
    return ServerProcess::FindProgram({"/usr/sbin/anope", "/usr/bin/anope"});
}

// The services' configuration: linked to 127.0.0.1:`linkPort` with the InspIRCd 3 protocol;
// NickServ registers without e-mail confirmation and leaves nicknames unowned, so a test's
// client may use the name of an account it is not logged into; SASL and certificate lists.
std::string ServicesConfig(const std::string& folder, std::uint16_t linkPort) {
    // linkPort comes from the running server. The pid, motd and database paths all sit inside the
    // services' own folder.
    std::ostringstream config;
    config << "define { name = \"services.host\"; value = \"" << kServicesName << "\" }\n"
           << "uplink { host = \"127.0.0.1\"; ipv6 = no; ssl = no; port = " << linkPort
           << "; password = \"" << kLinkPassword << "\" }\n"
           << "serverinfo { name = \"" << kServicesName
           << "\"; description = \"test services\"; id = \"00A\"; pid = \"" << folder
           << "/data/services.pid\"; motd = \"" << folder << "/motd.txt\" }\n"
           << "module { name = \"inspircd3\"; use_server_side_mlock = yes; "
              "use_server_side_topiclock = yes }\n"
           << "networkinfo { networkname = \"TestNet\"; nicklen = 30; userlen = 10; "
              "hostlen = 64; chanlen = 32; modelistsize = 100; "
              "vhost_chars = \"abcdefghijklmnopqrstuvwxyz0123456789.-\"; "
              "allow_undotted_vhosts = false; disallow_start_or_end = \".-\" }\n"
           // The server compares names by rfc1459; the services must agree to link.
           << "options { casemap = \"rfc1459\"; seed = 20261214; strictpasswords = no; "
              "badpasslimit = 0; badpasstimeout = 1h; updatetimeout = 5m; expiretimeout = 30m; "
              "readtimeout = 5s; warningtimeout = 4h; timeoutcheck = 3s; retrywait = 1s; "
              "hideprivilegedcommands = yes; hideregisteredcommands = yes }\n"
           << "mail { usemail = no }\n"
           << "module { name = \"db_flatfile\"; database = \"services.db\"; keepbackups = 0; "
              "fork = no }\n"
           << "module { name = \"enc_sha256\" }\n"
           << "module { name = \"help\" }\n"
           << "service { nick = \"NickServ\"; user = \"services\"; host = \"services.host\"; "
              "gecos = \"Nickname Registration Service\" }\n"
           << "module { name = \"nickserv\"; client = \"NickServ\"; forceemail = no; "
              "confirmemailchanges = no; defaults = \"ns_secure hide_email hide_mask\"; "
              "regdelay = 0s; expire = 21d; secureadmins = yes; modeonid = yes; "
              "hidenetsplitquit = no; killquick = 20s; kill = 60s; enforceruser = \"enforcer\"; "
              "enforcerhost = \"services.host\"; releasetimeout = 1m; "
              "guestnickprefix = \"Guest\"; nonicknameownership = yes; passlen = 32 }\n"
           << "command { service = \"NickServ\"; name = \"HELP\"; command = \"generic/help\" }\n"
           << "module { name = \"ns_register\"; registration = \"none\"; resenddelay = 90s }\n"
           << "module { name = \"ns_identify\"; maxlogins = 10 }\n"
           << "module { name = \"ns_cert\"; max = 5 }\n"
           << "module { name = \"ns_info\" }\n"
           << "module { name = \"m_sasl\" }\n";
    // Each NickServ command the tests use needs its own command block mapping the name to its
    // module.
    for (const auto& [name, command] : {std::pair{"REGISTER", "register"},
                                        {"IDENTIFY", "identify"},
                                        {"CERT", "cert"},
                                        {"INFO", "info"}}) {
        config << "command { service = \"NickServ\"; name = \"" << name
               << "\"; command = \"nickserv/" << command << "\" }\n";
    }
    return config.str();
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Quits and waits until the server has closed the link, so that the nickname is free again.
void QuitAndWait(RawIrcClient& client, std::chrono::milliseconds timeout) {
    // A timeout here is not reported; the callers' results are settled before the quit.
    client.SendLine("QUIT");
    client.Received().WaitFor([](const std::string& l) { return l.starts_with("ERROR "); },
                              timeout);
}

} // namespace

ServicesServer::ServicesServer() = default;

ServicesServer::~ServicesServer() {
    Stop();
}

// Needs the server program, the services program and openssl, which makes the TLS certificates.
bool ServicesServer::Available() {
    return InspircdServer::Available() && !ServicesProgram().empty() &&
           !ServerProcess::FindProgram({"/usr/bin/openssl"}).empty();
}

const std::string& ServicesServer::Name() const {
    // A static empty string lets the method return a reference before Start has made the server.
    static const std::string none;
    return ircd_ ? ircd_->Name() : none;
}

std::string ServicesServer::Log() const {
    // The server log comes first, then the services' output under a separator. Either part is
    // empty when its process was never made.
    return (ircd_ ? ircd_->Log() : std::string()) + "\n--- services ---\n" +
           (services_ ? services_->Output() : std::string());
}

bool ServicesServer::Start(std::chrono::milliseconds timeout) {
    // Start runs once: a second call, with the server already made, returns false.
    if (!Available() || ircd_) {
        return false;
    }
    // One deadline covers all three stages, so each later stage gets only the time left over.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    InspircdServer::Options options;
    // Building the shared certificates can throw; that counts as a failed start.
    try {
        const TestCertificates& certificates = TestCertificates::Get();
        options.tls = ServerTls{certificates.server.certificate, certificates.server.key,
                                certificates.dhParameters};
    } catch (const std::exception&) {
        return false;
    }
    options.servicesName = kServicesName;
    options.linkPassword = kLinkPassword;
    ircd_ = std::make_unique<InspircdServer>(options);
    if (!ircd_->Start(timeout)) {
        return false;
    }
    // Recomputed for each stage. With 20 s in all and the server ready after 3 s, the services get
    // about 17 s.
    const auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
    };
    // Because of &&, WaitForNickServ runs only after StartServices succeeds.
    return StartServices(left()) && WaitForNickServ(left());
}

bool ServicesServer::StartServices(std::chrono::milliseconds timeout) {
    services_ = std::make_unique<ServerProcess>("norvale-services");
    const std::string& folder = services_->Folder();
    if (folder.empty()) {
        return false;
    }
    // The database and log folders must exist before the program starts. They are made before
    // Start hands the folder to the unprivileged user.
    for (const char* sub : {"/data", "/logs"}) {
        ::mkdir((folder + sub).c_str(), 0755);
    }
    services_->WriteFile("motd.txt", kTestMotd);
    services_->WriteFile("services.conf", ServicesConfig(folder, ircd_->LinkPort()));
    // Run as root, the services warn and wait three seconds before they start.
    services_->RunAs(ServerProcess::UnprivilegedUser());
    // Port 0 because the services listen on no port of their own; their readiness is judged by
    // WaitForNickServ instead.
    return services_->Start(ServicesProgram(),
                            {"--nofork", "--confdir=" + folder, "--dbdir=" + folder + "/data",
                             "--logdir=" + folder + "/logs", "--modulesdir=/usr/lib/anope",
                             "--localedir=/usr/share/anope/locale"},
                            0, timeout);
}

bool ServicesServer::WaitForNickServ(std::chrono::milliseconds timeout) const {
    // MONITOR answers at once when NickServ is there, and again the moment it arrives.
    RawIrcClient probe("127.0.0.1", Port());
    // The probe must be fully registered before the server accepts MONITOR.
    if (!probe.Register("linkprobe", timeout)) {
        return false;
    }
    probe.SendLine("MONITOR + NickServ");
    const bool online = probe.Received()
                            .WaitFor(
                                [](const std::string& l) {
                                    // 730 is the numeric reporting that a monitored nick is
                                    // online.
                                    return Contains(l, " 730 ") && Contains(l, "NickServ");
                                },
                                timeout)
                            .has_value();
    QuitAndWait(probe, timeout);
    return online;
}

bool ServicesServer::RegisterAccount(const std::string& account, const std::string& password,
                                     std::chrono::milliseconds timeout) const {
    RawIrcClient client("127.0.0.1", Port());
    if (!client.Register(account, timeout)) {
        return false;
    }
    // The mail address is built from the account name, since the configuration turns mail off.
    client.SendLine("PRIVMSG NickServ :REGISTER " + password + " " + account + "@example.com");
    const bool registered =
        client.Received()
            .WaitFor(
                [&](const std::string& l) {
                    // NickServ answers with a NOTICE to the account's nick, and " registered."
                    // marks success.
                    return Contains(l, "NOTICE " + account + " :") && Contains(l, " registered.");
                },
                timeout)
            .has_value();
    QuitAndWait(client, timeout);
    return registered;
}

std::string ServicesServer::AddCertificate(const std::string& account, const std::string& password,
                                           const std::string& certificateAndKeyFile,
                                           std::chrono::milliseconds timeout) const {
    // The connection carries the client certificate, so CERT ADD with no argument adds the
    // fingerprint of this very connection.
    const TlsClientContext tls(certificateAndKeyFile);
    RawIrcClient client("127.0.0.1", TlsPort(), &tls);
    if (!client.Register(account, timeout)) {
        return {};
    }
    client.SendLine("PRIVMSG NickServ :IDENTIFY " + account + " " + password);
    // 900 (logged in) confirms that IDENTIFY worked before CERT ADD is sent.
    if (!client.Received().WaitFor([](const std::string& l) { return Contains(l, " 900 "); },
                                   timeout)) {
        return {};
    }
    // "<hex> added to <account>'s certificate list.", the fingerprint in bold.
    client.SendLine("PRIVMSG NickServ :CERT ADD");
    const std::string notice = "NOTICE " + account + " :";
    const auto added = client.Received().WaitFor(
        [&](const std::string& l) {
            return l.starts_with(":NickServ!") && Contains(l, notice) &&
                   Contains(l, " added to " + account + "'s certificate list.");
        },
        timeout);
    QuitAndWait(client, timeout);
    if (!added) {
        return {};
    }
    // Takes the word after the notice prefix and drops the bold code 0x02. "...NOTICE carol
    // :\x02ab12\x02 added to carol's certificate list." gives "ab12".
    const auto begin = added->find(notice) + notice.size();
    std::string fingerprint = added->substr(begin, added->find(' ', begin) - begin);
    std::erase(fingerprint, '\x02');
    return fingerprint;
}

// Services first, then the server they link to. Neither object is released, so Log still reads
// their output after Stop.
void ServicesServer::Stop() {
    if (services_) {
        services_->Stop();
    }
    if (ircd_) {
        ircd_->Stop();
    }
}

} // namespace norvale::test
