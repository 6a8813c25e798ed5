/*
 * Makes a throwaway self-signed certificate by running the openssl program twice: once to create a
 * P-256 key and a certificate valid for two days, and once to print the certificate's SHA-256
 * fingerprint. Each run sends its standard output and error into one scratch file. The fingerprint
 * is parsed from that file after the second run. The certificate and key are then joined into one
 * PEM file, and all three files are made readable by every user.
 */
#include "SelfSignedCertificate.h"

#include <cctype>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace norvale::test {

namespace {

// An absolute path, because posix_spawn does not search PATH; Available checks this same path.
const char* const kOpenssl = "/usr/bin/openssl";

// Runs openssl with `arguments`, its output into `outputFile`, and tells whether it succeeded.
bool RunOpenssl(const std::vector<std::string>& arguments, const std::string& outputFile) {
    // argv[0] is the program path. The pointers stay valid because `arguments` outlives the call,
    // and the list ends with the null that posix_spawn needs.
    std::vector<char*> argv{const_cast<char*>(kOpenssl)};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Duplicating descriptor 1 onto 2 sends error messages into the same file, so a failed run
    // leaves its reason there.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, kOpenssl, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // True only when the spawn worked, the child was reaped and it exited normally with status 0;
    // a failed spawn skips waitpid entirely.
    return rc == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "sha256 Fingerprint=AB:CD:..." as "abcd...".
std::string FingerprintFrom(const std::string& output) {
    // The text before '=' is skipped because "sha256" itself holds hex digits (a, 2, 5, 6) that
    // would otherwise be collected.
    const auto equals = output.find('=');
    if (equals == std::string::npos) {
        return {};
    }
    std::string hex;
    for (char c : output.substr(equals + 1)) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    // 32 bytes give 64 hex digits. "sha256 Fingerprint=AB:CD:..." with 32 pairs yields "abcd..."
    // of length 64; anything shorter or longer becomes empty.
    return hex.size() == 64 ? hex : std::string();
}

} // namespace

bool SelfSignedCertificate::Available() {
    return ::access(kOpenssl, X_OK) == 0;
}

std::optional<SelfSignedCertificate> SelfSignedCertificate::Make(const std::string& folder,
                                                                 const std::string& name) {
    SelfSignedCertificate made;
    const std::string base = folder + "/" + name;
    made.certificateFile = base + ".crt";
    made.keyFile = base + ".key";
    made.pemFile = base + ".pem";
    // Both openssl runs truncate this file, so after the second run only the fingerprint line is
    // left.
    const std::string output = base + ".out";
    if (!RunOpenssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                     "-nodes", "-days", "2", "-subj", "/CN=" + name, "-keyout", made.keyFile,
                     "-out", made.certificateFile},
                    output) ||
        !RunOpenssl({"x509", "-in", made.certificateFile, "-noout", "-fingerprint", "-sha256"},
                    output)) {
        return std::nullopt;
    }
    made.fingerprint = FingerprintFrom(ReadAll(output));
    {
        std::ofstream pem(made.pemFile, std::ios::binary | std::ios::trunc);
        pem << ReadAll(made.certificateFile) << ReadAll(made.keyFile);
    }
    // A server started as root reads them as an unprivileged user.
    for (const std::string* file : {&made.certificateFile, &made.keyFile, &made.pemFile}) {
        ::chmod(file->c_str(), 0644);
    }
    // Checked only after the files are written, so a bad fingerprint still leaves the files on
    // disk but reports failure.
    if (made.fingerprint.empty()) {
        return std::nullopt;
    }
    return made;
}

} // namespace norvale::test
