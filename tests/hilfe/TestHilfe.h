#pragma once
// Small helpers shared by the test programs.
#include <filesystem>
#include <string>
#include <string_view>

namespace testhilfe {

// A fresh folder under the system's temp folder, removed with everything in it
// when the object goes away.
class TempOrdner {
public:
    TempOrdner();
    ~TempOrdner();
    TempOrdner(const TempOrdner&) = delete;
    TempOrdner& operator=(const TempOrdner&) = delete;
    const std::filesystem::path& pfad() const { return pfad_; }
    std::filesystem::path operator/(std::string_view name) const { return pfad_ / std::filesystem::path(std::string(name)); }

private:
    std::filesystem::path pfad_;
};

std::string dateiLesen(const std::filesystem::path& pfad);
void dateiSchreiben(const std::filesystem::path& pfad, std::string_view inhalt);

// Path of a fixture below tests/daten.
std::filesystem::path testdaten(std::string_view relativ);
// The folder under the build folder that test pictures go to.
std::string testbilderPfad();

// Runs a shell command and returns its standard output; throws when it
// cannot be started or ends with a status other than 0.
std::string befehlAusgabe(const std::string& befehl);

} // namespace testhilfe
