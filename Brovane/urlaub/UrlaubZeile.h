#pragma once
// One row of the vacation list: the vacation's name, dates and days, its tasks with a
// check mark each, and new tasks from suggestions or a typed title. The vacation itself
// is changed in the form, which the row opens through `bearbeiten`.
#include <QFrame>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/aufgaben/Aufgabe.h"
#include "core/haushalt/UrlaubDaten.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TilomaDaten;

class UrlaubZeile : public QFrame {
    Q_OBJECT
public:
    static const std::array<const char*, 5> vorschlaege;

    // `bearbeiten` gets the vacation the row shows at the time of the click.
    using Bearbeiten = std::function<void(const UrlaubEintrag&)>;
    UrlaubZeile(TilomaDaten& daten, UrlaubEintrag eintrag, std::int64_t jahr, Bearbeiten bearbeiten,
                std::function<Tag()> heute, QWidget* eltern = nullptr);

    // The year view keeps the row (and what is typed in it) while the list changes around it.
    void setzen(const UrlaubEintrag& eintrag, std::int64_t jahr);
    const UrlaubEintrag& eintrag() const { return eintrag_; }

    // The tasks tagged with the vacation's tag, by title in code-point order (stable).
    std::vector<Aufgabe> aufgaben() const;
    // "3.08. – 17.08.2025", or both days with their year across New Year.
    static std::string zeitraumText(const UrlaubEintrag& e);
    // The task made for a title (trimmed of blanks and tabs); nothing for an empty title.
    std::optional<Aufgabe> aufgabeFuer(const QString& titel) const;
    void aufgabeAnlegen(const QString& titel);

    QPushButton* nameKnopf() const { return name_; }
    QLabel* tageText() const { return tage_; }
    QLineEdit* neueAufgabe() const { return neueAufgabe_; }
    QToolButton* anlegenMenue() const { return anlegen_; }
    // The check button of each listed task, in list order.
    std::vector<QToolButton*> hakenKnoepfe() const;

private:
    void kopfNeu();
    void aufgabenNeu();

    TilomaDaten& daten_;
    UrlaubEintrag eintrag_;
    std::int64_t jahr_;
    Bearbeiten bearbeiten_;
    void oeffnen();
    std::function<Tag()> heute_;

    QPushButton* name_;
    QLabel* zeitraum_;
    QLabel* tage_;
    QVBoxLayout* aufgabenListe_;
    QWidget* aufgabenKasten_ = nullptr;
    QToolButton* anlegen_;
    QLineEdit* neueAufgabe_;
};
