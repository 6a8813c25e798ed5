/*
 * Builds a throwaway certificate authority and a set of certificates by running the openssl tool
 * in a fresh temporary folder. Maker wraps the tool. Run executes one command in the folder and
 * captures its output in tool.log. Signed makes a key and request, then has the authority sign it
 * with an extension file. SelfSigned does it in one step. Files gathers the paths and the
 * fingerprint. Get builds the set once through a function-local static, and the destructor removes
 * the folder.
 */
#include "TestCertificates.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace norvale::test {

namespace {

// Each new key is a P-256 elliptic-curve key written without a passphrase (-nodes), so a server
// can load it unattended.
constexpr const char* NewKey = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
constexpr const char* LocalNames = "subjectAltName=IP:127.0.0.1,DNS:localhost";

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWhole(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

class Maker {
public:
    explicit Maker(std::string folder) : folder_(std::move(folder)) {}

    // Runs the openssl tool in the folder; throws with its output when it fails.
    void Run(const std::string& arguments) const {
        const std::string command =
            "cd '" + folder_ + "' && openssl " + arguments + " >tool.log 2>&1";
        // Output goes to tool.log so that a failure message can include it. Fingerprint also reads
        // its answer from this file, which each Run overwrites.
        if (std::system(command.c_str()) != 0) {
            throw std::runtime_error("test certificates: openssl " + arguments + ": " +
                                     ReadWhole(folder_ + "/tool.log"));
        }
    }

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    std::string Fingerprint(const std::string& name) const {
        Run("x509 -in " + name + " -noout -fingerprint -sha256");
        const std::string output = ReadWhole(Path("tool.log"));
        // The tool prints a label, '=', then the colon-separated hex; the value runs from after
        // '=' to the first line end.
        const auto equals = output.find('=');
        const auto end = output.find_first_of("\r\n", equals);
        if (equals == std::string::npos) {
            throw std::runtime_error("test certificates: no fingerprint in " + output);
        }
        return output.substr(equals + 1, end - equals - 1);
    }

    CertificateFiles Files(const std::string& name) const {
        return {Path(name + ".pem"), Path(name + ".key"), Fingerprint(name + ".pem")};
    }

    CertificateFiles SelfSigned(const std::string& name, const std::string& subject,
                                const std::string& extension) const {
        Run(std::string("req -x509 ") + NewKey + " -keyout " + name + ".key -out " + name +
            ".pem -days 3650 -subj " + subject + " -addext " + extension);
        return Files(name);
    }

    // A certificate for the names in `extension`, signed by the test authority; `dates` sets its
    // validity; `sections` are further sections of the extension file that `extension` names.
    CertificateFiles Signed(const std::string& name, const std::string& subject,
                            const std::string& extension, const std::string& dates,
                            const std::string& sections = {}) const {
        Run(std::string("req -new ") + NewKey + " -keyout " + name + ".key -out " + name +
            ".csr -subj " + subject);
        // The extension file marks the certificate as no authority and for server use. sections
        // are appended after it so that '@names' in extension can refer to them.
        WriteWhole(Path(name + ".ext"), extension +
                                            "\nbasicConstraints=CA:FALSE\n"
                                            "extendedKeyUsage=serverAuth\n" +
                                            sections);
        // -batch signs without prompting. ca.cnf points at index.txt and serial in the folder, and
        // dates is either -days or explicit start and end dates.
        Run("ca -batch -notext -config ca.cnf -cert ca.pem -keyfile ca.key -in " + name +
            ".csr -out " + name + ".pem -extfile " + name + ".ext " + dates);
        return Files(name);
    }

private:
    std::string folder_;
};

} // namespace

const TestCertificates& TestCertificates::Get() {
    static const TestCertificates certificates;
    return certificates;
}

TestCertificates::TestCertificates() {
    std::string pattern = (std::filesystem::temp_directory_path() / "certs-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the new folder's path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("test certificates: no temporary folder");
    }
    folder = pattern;
    ::chmod(folder.c_str(), 0755);
    const Maker make(folder);

    make.Run(std::string("req -x509 ") + NewKey +
             " -keyout ca.key -out ca.pem -days 3650 -subj /CN=Test\\ Authority"
             " -addext basicConstraints=critical,CA:TRUE"
             " -addext keyUsage=critical,keyCertSign,cRLSign");
    caFile = make.Path("ca.pem");
    // A minimal ca configuration. unique_subject = no lets several certificates share
    // /CN=localhost, and policy any requires only a common name.
    WriteWhole(make.Path("ca.cnf"), "[ca]\ndefault_ca = test\n"
                                    "[test]\ndatabase = index.txt\nnew_certs_dir = .\n"
                                    "serial = serial\ndefault_md = sha256\n"
                                    "policy = any\nunique_subject = no\n"
                                    "[any]\ncommonName = supplied\n");
    WriteWhole(make.Path("index.txt"), "");
    // The serial file holds the authority's next serial number, which the ca command reads and
    // then advances.
    WriteWhole(make.Path("serial"), "1000\n");

    server = make.Signed("server", "/CN=localhost", LocalNames, "-days 3650");
    wrongHost = make.Signed("wronghost", "/CN=irc.example.org",
                            "subjectAltName=DNS:irc.example.org", "-days 3650");
    // The extension file reads \r\n in a value as CR LF.
    std::string crowdedNames = "[names]\nDNS.1 = spoof.example\\r\\nServer: 127.0.0.1\n";
    // Names 2 to CrowdedNames are filler, so together with the CR LF name the certificate holds
    // CrowdedNames DNS names, 1200 in all.
    for (int i = 2; i <= CrowdedNames; ++i) {
        crowdedNames += "DNS." + std::to_string(i) + " = name" + std::to_string(i) + ".example\n";
    }
    crowded =
        make.Signed("crowded", "/CN=crowded", "subjectAltName=@names", "-days 3650", crowdedNames);
    expired = make.Signed("expired", "/CN=localhost", LocalNames,
                          "-startdate 20200101000000Z -enddate 20200201000000Z");
    selfSigned = make.SelfSigned("selfsigned", "/CN=localhost", LocalNames);
    changed = make.SelfSigned("changed", "/CN=localhost", LocalNames);
    client = make.SelfSigned("client", "/CN=alice", "extendedKeyUsage=clientAuth");
    // Certificate, then key, in one PEM file, which a client can load for both.
    WriteWhole(make.Path("client-both.pem"), ReadWhole(client.certificate) + ReadWhole(client.key));
    // The fingerprint stays that of client.pem, which is the same certificate.
    client.certificate = client.key = make.Path("client-both.pem");
    // ffdhe2048 names a standard group, so the file holds that group's parameters.
    make.Run("genpkey -genparam -algorithm DH -pkeyopt dh_param:ffdhe2048 -out dh.pem");
    dhParameters = make.Path("dh.pem");

    // This runs after every file is made, tool.log included, so each one ends up readable by every
    // user.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ::chmod(entry.path().c_str(), 0644);
    }
}

TestCertificates::~TestCertificates() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(folder, ignored);
}

} // namespace norvale::test
