/*
 * Runs a local HTTPS server as a python3 child process for network tests, and opens a port that
 * stays silent. The server's constructor works in a fixed order: openssl makes the certificate,
 * then the script starts with it and reports its port as the first line on a pipe. Requests are
 * read back later from the log file whose path the script was given.
 */
#include "tests/hilfe/HttpsServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testhilfe {

namespace {

// Starts a program without waiting; the caller must reap the returned pid. The first argument has
// to be a full path, since posix_spawn does not search PATH. A negative `ausgabe` discards
// standard output.
pid_t starten(const std::vector<std::string>& argumente, int ausgabe) {
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    if (ausgabe >= 0) posix_spawn_file_actions_adddup2(&aktionen, ausgabe, STDOUT_FILENO);
    else posix_spawn_file_actions_addopen(&aktionen, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&aktionen, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    // The pointers refer to the strings in `argumente`, which outlive the spawn call.
    for (const auto& a : argumente) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int r = posix_spawn(&pid, argv[0], &aktionen, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&aktionen);
    if (r != 0) throw std::runtime_error("Start fehlgeschlagen: " + argumente[0]);
    return pid;
}

}  // namespace

HttpsServer::HttpsServer(const std::filesystem::path& antworten) {
    // A proxy from the environment must not carry requests to 127.0.0.1.
    for (const char* n : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "http_proxy"}) ::unsetenv(n);

    const auto zert = caDatei().string();
    const auto schl = (ordner_ / "schluessel.pem").string();
    // The address must stand in subjectAltName because clients check an IP address against that
    // entry. -nodes leaves the key unencrypted, so no passphrase is asked for.
    pid_t ssl = starten({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                         "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", schl, "-out", zert, "-days", "2",
                         "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                        -1);
    int st = 0;
    if (::waitpid(ssl, &st, 0) != ssl || !WIFEXITED(st) || WEXITSTATUS(st) != 0)
        throw std::runtime_error("openssl konnte kein Zertifikat erzeugen");

    int rohr[2];
    if (::pipe2(rohr, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> arg{"/usr/bin/python3", std::string(BROVANE_QUELLEN) + "/tests/hilfe/https_server.py",
                                 zert, schl, (ordner_ / "anfragen.log").string()};
    if (!antworten.empty()) arg.push_back(antworten.string());
    // The write end is closed here right after the start. If it stayed open, a script that died
    // before printing would leave the read below waiting forever instead of meeting the end of the
    // pipe.
    pid_ = starten(arg, rohr[1]);
    ::close(rohr[1]);
    std::string zeile;
    char z;
    while (::read(rohr[0], &z, 1) == 1 && z != '\n') zeile += z;
    ::close(rohr[0]);
    // A line "51234" gives port 51234; an empty or non-numeric line gives 0 and counts as a failed
    // start.
    port_ = std::atoi(zeile.c_str());
    // The destructor does not run when a constructor throws, so the child is stopped and reaped
    // here.
    if (port_ <= 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        throw std::runtime_error("Testserver startet nicht");
    }
}

// Waiting after the signal avoids a zombie and ensures the script has ended before the folder
// member is destroyed.
HttpsServer::~HttpsServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string HttpsServer::basis() const { return "https://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> HttpsServer::anfragen() const {
    std::vector<std::string> liste;
    // No log file means no request has been recorded yet.
    if (!std::filesystem::exists(ordner_ / "anfragen.log")) return liste;
    std::istringstream ein(dateiLesen(ordner_ / "anfragen.log"));
    for (std::string zeile; std::getline(ein, zeile);) liste.push_back(zeile);
    return liste;
}

StummerPort::StummerPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one; getsockname then fetches the number.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), l) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &l) != 0)
        throw std::runtime_error("Socket");
    port_ = ntohs(a.sin_port);
}

StummerPort::~StummerPort() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace testhilfe
