#pragma once
// KreditAnsicht: the household's loans. The open loan accounts of the accounts model,
// each evaluated for today, by today's debt; five sums, the loans table, and for the
// chosen loan its contract figures, the yearly repayment chart and the schedule by year
// or month, with the fixed explanation below. Writes nothing.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/basis/Tag.h"
#include "core/konten/KontenEinstellungen.h"
#include "core/konten/Konto.h"
#include "Brovane/vermoegen/Zellen.h"
#include "core/vermoegen/KreditAuswertung.h"

class AppModell;
class QCheckBox;
class QSettings;
class QStackedLayout;
class QVBoxLayout;
class Diagramm;
class KeinInhalt;

class KreditAnsicht : public QWidget {
    Q_OBJECT
public:
    struct Umgebung {
        // Not owned; null: the application's settings (the known contracts' numbers).
        QSettings* einstellungen = nullptr;
        // Empty: today by the system clock.
        std::function<Tag()> heute;
    };

    static constexpr const char* bekannteKrediteSchluessel = "bekannteKredite";

    KreditAnsicht(AppModell& modell, Umgebung umgebung, QWidget* eltern = nullptr);

    // The known contracts from the setting "bekannteKredite": contract numbers separated by
    // commas, in the order of the built-in terms. The one place that reads it.
    static std::vector<KreditVertrag> bekannteVertraege(QSettings* einstellungen);
    // The open, not archived loan accounts evaluated on the day, largest debt first (stable).
    static std::vector<KreditSicht> kredite(const std::vector<Konto>& konten, const KontenEinstellungen& einstellungen,
                                            const Tag& heute, const std::vector<KreditVertrag>& bekannte);
    // The chosen loan, or the first one when the choice names none.
    static const KreditSicht* ausgewaehlt(const std::vector<KreditSicht>& kredite,
                                          const std::optional<std::string>& gewaehlt);
    // The schedule's rows as the yearly and the monthly table show them.
    static std::vector<std::vector<Zelle>> jahresZeilen(const KreditSicht& k);
    static std::vector<std::vector<Zelle>> monatsZeilen(const KreditSicht& k);
    // The yearly table's height: 28 per year and 40 for the header, at most 640.
    static int jahresHoehe(std::size_t jahre);
    // "12,5 Jahre (bis 2038)", "tilgt nicht".
    static QString laufzeitText(const KreditSicht& k);

    const std::vector<KreditSicht>& kredite() const { return kredite_; }
    const KreditSicht* ausgewaehlt() const { return ausgewaehlt(kredite_, gewaehlt_); }
    const std::optional<std::string>& gewaehlt() const { return gewaehlt_; }
    bool monatlich() const { return monatlich_; }
    void monatlichSetzen(bool m);

    // The parts, for tests and the walk.
    ZellenTabelle* kreditTabelle() const { return tabelle_; }
    ZellenTabelle* planTabelle() const { return plan_; }
    Diagramm* diagramm() const { return diagramm_; }
    QWidget* kennzahlen() const { return kennzahlen_; }
    QWidget* vertragsDaten() const { return vertrag_; }
    QCheckBox* monatlichKnopf() const { return monatlichKnopf_; }
    KeinInhalt* leer() const { return leer_; }
    bool leerGezeigt() const;

    // Evaluates anew when accounts, settings or the day changed since the last time.
    void aktualisieren();

private:
    void neuBerechnen();
    void zeigen();
    void detailZeigen();
    void planZeigen();
    Tag heute() const;

    AppModell& modell_;
    Umgebung umgebung_;
    std::optional<std::string> gewaehlt_;
    bool monatlich_ = false;
    std::vector<KreditSicht> kredite_;
    std::optional<Tag> berechnetAm_;
    bool veraltet_ = true;
    bool waehltGerade_ = false;

    QStackedLayout* stapel_;
    KeinInhalt* leer_;
    QWidget* seite_;
    QWidget* kennzahlen_ = nullptr;
    QVBoxLayout* kennzahlenHalter_;
    ZellenTabelle* tabelle_;
    QWidget* detail_;
    QVBoxLayout* vertragHalter_;
    QWidget* vertrag_ = nullptr;
    QCheckBox* monatlichKnopf_ = nullptr;
    Diagramm* diagramm_;
    ZellenTabelle* plan_;
};
