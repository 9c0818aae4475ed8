/*
 * Shows the recognised fixed costs as one three-column list, which is thrown away and built anew
 * whenever the accounts model or the stored tables report a change. A build leads from app_.fix()
 * through a fresh item model to a table view: three summary rows, then the items entered by hand,
 * then one section per kind. Without recognised costs a placeholder takes the list's place, and
 * modell_ and liste_ stay null, which callers of the accessors must expect.
 */
#include "Brovane/ausgaben/FixeAusgabenAnsicht.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ausgaben/AusgabenStil.h"
#include "Brovane/ausgaben/FixGruppen.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/budget/BudgetPosten.h"

FixeAusgabenAnsicht::FixeAusgabenAnsicht(AppModell& modell, TilomaDaten& daten, std::function<Tag()> heute,
                                         QWidget* eltern)
    : QWidget(eltern), app_(modell), daten_(daten), heute_(std::move(heute)) {
    setObjectName("FixeAusgabenAnsicht");
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    connect(&app_, &AppModell::fixChanged, this, &FixeAusgabenAnsicht::aufbauen);
    connect(&daten_, &TilomaDaten::tabellenChanged, this, &FixeAusgabenAnsicht::aufbauen);
    aufbauen();
}

// Reads the texts back from the amount column of the first three rows instead of computing them
// again, so it relies on aufbauen appending the summary before anything else.
QStringList FixeAusgabenAnsicht::zusammenfassung() const {
    QStringList r;
    if (!modell_) return r;
    for (int i = 0; i < 3 && i < modell_->rowCount(); ++i) r << modell_->item(i, 2)->text();
    return r;
}

void FixeAusgabenAnsicht::aufbauen() {
    delete inhalt_;
    // liste_ is the same widget as inhalt_ while a list is showing, so both pointers are stale
    // after the delete and have to be cleared before the early return below.
    inhalt_ = nullptr;
    modell_ = nullptr;
    liste_ = nullptr;
    const auto& fix = app_.fix();
    if (!fix) {
        inhalt_ = new KeinInhalt(QStringLiteral("Keine Daten"), "tray", QStringLiteral("Konten werden gelesen \u2026"));
        layout()->addWidget(inhalt_);
        Leiste::titelSetzen(this, {});
        Leiste::geaendert(this);
        return;
    }
    using namespace AusgabenStil;
    const Tag heute = heute_ ? heute_() : Tag::aus(std::chrono::system_clock::now());

    modell_ = new QStandardItemModel(this);
    modell_->setColumnCount(3);
    const QColor band = [] {
        QColor c = sekundaer();
        c.setAlphaF(0.12);
        return c;
    }();
    auto abschnitt = [&](const QString& titel, const QString& rechts) {
        auto* k = zelle(titel, true, {}, true);
        // Marks the row through its first cell, so that a heading can be told from an item without
        // comparing texts.
        k->setData(true, abschnittRolle);
        modell_->appendRow({k, zelle({}), zelle(rechts, false, sekundaer())});
        zeileHervorheben(modell_, modell_->rowCount() - 1, true, band);
    };
    auto zeile = [&](const QString& name, const QString& unter, const QString& betrag, const QColor& farbe,
                     bool steuerlich) {
        auto* n = zelle(name + QLatin1Char('\n') + unter, true);
        auto* s = zelle({});
        if (steuerlich) {
            s->setIcon(Symbole::icon("percent"));
            s->setToolTip(QStringLiteral("Steuerlich relevant"));
            s->setAccessibleText(QStringLiteral("Steuerlich relevant"));
        }
        modell_->appendRow({n, s, zelle(betrag, false, farbe)});
    };

    // Only recognised items enter the total; those entered by hand are listed below but not added.
    // Spreading each amount over its rhythm makes them comparable: 120 a year and 30 a quarter
    // give 10 + 10 = 20 a month and 240 a year.
    Dezimal proMonat;
    for (const auto& p : fix->posten) proMonat += FixRechnung::proMonat(p);
    modell_->appendRow({zelle(QStringLiteral("Pro Monat"), true), zelle({}), zelle(euroGanzText(proMonat))});
    modell_->appendRow({zelle(QStringLiteral("Pro Jahr"), true), zelle({}), zelle(euroGanzText(proMonat * Dezimal(12)))});
    modell_->appendRow({zelle(QStringLiteral("Posten"), true), zelle({}), zelle(QString::number(fix->posten.size()))});

    const auto& tabellen = daten_.tabellen();
    const auto bp = tabellen.find("BudgetPosten");
    // A missing table is handed on as nullopt, and the section is left out when no items come
    // back.
    const auto eigene =
        BudgetPosten::ausTabelle(bp == tabellen.end() ? std::nullopt : std::optional<Tabelle>(bp->second));
    if (!eigene.empty()) {
        abschnitt(QStringLiteral("Eigene Posten (von Hand)"), {});
        for (const auto& p : eigene) {
            QString unter = FixRechnung::rhythmusText(p.rhythmus) + QStringLiteral(" \u00b7 ") + qt(p.gruppe.titel());
            if (p.ab) unter += QStringLiteral(" \u00b7 ab ") + qDatum(*p.ab).toString(QStringLiteral("dd.MM.yyyy"));
            // An item not in force on heute stays in the list, with its amount in the secondary
            // colour.
            zeile(qt(p.name), unter, euroText(p.betrag), p.giltAm(heute) ? QColor() : sekundaer(), false);
        }
    }
    // The section sums are formed from the same items and monthly shares as the total above, so
    // before rounding for display they add up to it.
    for (const auto& [art, posten] : postenNachArt(fix->posten)) {
        Dezimal summe;
        for (const auto& p : posten) summe += FixRechnung::proMonat(p);
        abschnitt(qt(art), euroGanzText(summe) + QStringLiteral(" / Monat"));
        for (const auto& p : posten)
            zeile(qt(p.name), FixRechnung::rhythmusText(p.rhythmus) + QStringLiteral(" \u00b7 ") + qt(p.konto),
                  euroText(p.betrag), {}, p.steuerlich);
    }

    liste_ = tabelle(modell_);
    liste_->setObjectName("FixeAusgabenListe");
    liste_->horizontalHeader()->hide();
    liste_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    liste_->setWordWrap(true);
    inhalt_ = liste_;
    layout()->addWidget(liste_);
    Leiste::titelSetzen(this, QStringLiteral("Fixe Ausgaben"),
                        QStringLiteral("Arten legst du in der Tabelle oder unter Einstellungen fest"));
    Leiste::geaendert(this);
}
