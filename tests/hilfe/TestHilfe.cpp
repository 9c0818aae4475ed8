/*
 * Backs the tests with a throwaway folder, whole-file reads and writes, paths fixed at compile
 * time and captured shell output. Failures it detects surface as std::runtime_error, except while
 * the folder is being removed.
 */
#include "tests/hilfe/TestHilfe.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testhilfe {

TempOrdner::TempOrdner() {
    std::string muster = (std::filesystem::temp_directory_path() / "brovane-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs the writable buffer, and muster holds the
    // real name afterwards.
    if (!mkdtemp(muster.data())) throw std::runtime_error("mkdtemp fehlgeschlagen");
    pfad_ = muster;
}

TempOrdner::~TempOrdner() {
    // The error code keeps a failed removal from throwing out of the destructor, which would end
    // the program.
    std::error_code ec;
    std::filesystem::remove_all(pfad_, ec);
}

std::string dateiLesen(const std::filesystem::path& pfad) {
    std::ifstream ein(pfad, std::ios::binary);
    if (!ein) throw std::runtime_error("nicht lesbar: " + pfad.string());
    std::ostringstream s;
    s << ein.rdbuf();
    return s.str();
}

void dateiSchreiben(const std::filesystem::path& pfad, std::string_view inhalt) {
    if (pfad.has_parent_path()) std::filesystem::create_directories(pfad.parent_path());
    std::ofstream aus(pfad, std::ios::binary | std::ios::trunc);
    aus.write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
    if (!aus) throw std::runtime_error("nicht schreibbar: " + pfad.string());
}

std::string testbilderPfad() { return BROVANE_TESTBILDER; }

std::filesystem::path testdaten(std::string_view relativ) {
    return std::filesystem::path(BROVANE_TESTDATEN) / std::filesystem::path(std::string(relativ));
}

std::string befehlAusgabe(const std::string& befehl) {
    FILE* rohr = popen(befehl.c_str(), "r");
    if (!rohr) throw std::runtime_error("nicht startbar: " + befehl);
    std::string ausgabe;
    char puffer[4096];
    std::size_t n;
    while ((n = fread(puffer, 1, sizeof puffer, rohr)) > 0) ausgabe.append(puffer, n);
    // pclose gives the wait status, not the bare exit code: a command that ends with exit 1 is
    // reported as status 256.
    const int status = pclose(rohr);
    if (status != 0) throw std::runtime_error("Status " + std::to_string(status) + ": " + befehl);
    return ausgabe;
}

} // namespace testhilfe
