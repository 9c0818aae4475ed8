#pragma once
// One entry of the open vault, read-only: its values with copy and reveal
// buttons, one-time code, kind section, dates, group and history, and the
// actions "Geprüft", restore a version, recycle bin and delete for good.
#include <QWidget>

#include <functional>
#include <string>

#include "Brovane/tresor/TresorArtAbschnitt.h"
#include "Brovane/tresor/TresorUmgebung.h"

class PasswoerterModell;
class QLabel;
class QScrollArea;
class QTimer;
class QVBoxLayout;

class TresorEintragAnsicht : public QWidget {
    Q_OBJECT
public:
    TresorEintragAnsicht(PasswoerterModell& session, TresorUmgebung umgebung, std::function<void()> edit,
                         QWidget* eltern = nullptr);

    // Another entry: hides a revealed password again and counts as activity (not the first time).
    void uuidSetzen(const std::string& uuid);
    const std::string& uuid() const { return uuid_; }
    bool reveal() const { return reveal_; }
    void revealSetzen(bool r);
    // Draws the entry again from the model.
    void neuAufbauen();
    // The entry's title or "(ohne Namen)"; empty while no entry is shown.
    QString titel() const { return titel_; }
    QLabel* einmalcode() const { return code_; }
    QWidget* inhalt() const;

    static constexpr const char* passwortMaske = "••••••••••••";
    static constexpr const char* feldMaske = "••••••••";

private:
    void codeAktualisieren();

    PasswoerterModell& session_;
    TresorUmgebung umgebung_;
    std::function<void()> edit_;
    std::string uuid_;
    bool gezeigt_ = false;
    bool reveal_ = false;
    TresorArtAbschnitt::Zustand artZustand_;
    QString titel_;
    QScrollArea* flaeche_;
    QTimer* takt_;
    QLabel* code_ = nullptr;
    QLabel* sekunden_ = nullptr;
    std::string otp_;
};
