#pragma once
// A local HTTPS server for network tests (python3's http.server with a
// throwaway self-signed certificate), see https_server.py for its paths.
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

#include "tests/hilfe/TestHilfe.h"

namespace testhilfe {

class HttpsServer {
public:
    // `antworten`: folder with routen.json (exact request path -> answer file).
    explicit HttpsServer(const std::filesystem::path& antworten = {});
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    int port() const { return port_; }
    // "https://127.0.0.1:<port>"
    std::string basis() const;
    // The server's certificate, to be trusted by the client.
    std::filesystem::path caDatei() const { return ordner_ / "zertifikat.pem"; }
    // The paths (with query) of all requests so far, in order.
    std::vector<std::string> anfragen() const;

private:
    TempOrdner ordner_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// A port that takes connections into its backlog but never answers them.
class StummerPort {
public:
    StummerPort();
    ~StummerPort();
    StummerPort(const StummerPort&) = delete;
    StummerPort& operator=(const StummerPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace testhilfe
