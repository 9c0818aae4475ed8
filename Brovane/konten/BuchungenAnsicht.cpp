/*
 * Shows the bookings of one account, the hits of a search over all accounts, or a hint when there
 * is neither, and keeps title, add button and entry form in step. A change of the model's accounts
 * runs aktualisieren, which takes a fresh copy of the account; zeigen then filters that copy and
 * fills the table. A new search text runs zeigen alone. zeigen settles inhalt_ and typ_, which
 * formularAktualisieren reads, so the form is updated after them. Deleting starts in the table,
 * passes through the question in loeschenFragen and ends in the model.
 */
#include "Brovane/konten/BuchungenAnsicht.h"

#include <QAction>
#include <QFrame>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/konten/ManuellesFormular.h"

namespace {

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

}  // namespace

BuchungenAnsicht::BuchungenAnsicht(AppModell& modell, std::optional<std::string> dateiname, QString suche,
                                   Umgebung umgebung, QWidget* eltern)
    : QWidget(eltern), modell_(modell), dateiname_(std::move(dateiname)), suche_(std::move(suche)),
      umgebung_(std::move(umgebung)) {
    setObjectName("BuchungenAnsicht");
    // Filled in once here, so loeschenFragen can call it unchecked; calling an empty std::function
    // would throw.
    if (!umgebung_.nachfrage) umgebung_.nachfrage = KontenAnzeige::standardNachfrage();
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    formularRahmen_ = new QWidget(this);
    formularRahmen_->setObjectName("FormularRahmen");
    formularRahmen_->setAutoFillBackground(true);
    {
        // The frame gets its own slightly darker window colour. It shows only because
        // autoFillBackground is on; without that a plain child widget does not paint its palette
        // background.
        QPalette p = formularRahmen_->palette();
        QColor c = p.color(QPalette::Window).darker(106);
        p.setColor(QPalette::Window, c);
        formularRahmen_->setPalette(p);
    }
    auto* fl = new QVBoxLayout(formularRahmen_);
    fl->setContentsMargins(12, 12, 12, 12);
    formularRahmen_->hide();
    layout_->addWidget(formularRahmen_);
    auto* linie = new QFrame(this);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    trenner_ = linie;
    trenner_->hide();
    layout_->addWidget(trenner_);

    stapel_ = new QStackedWidget(this);
    tabelle_ = new BuchungenTabelle(stapel_);
    stapel_->addWidget(tabelle_);
    // The stretch factor gives the stack all spare height, so the form above takes only what it
    // needs.
    layout_->addWidget(stapel_, 1);

    hinzufuegen_ = new QAction(Symbole::icon("plus"), QStringLiteral("Zeile hinzufügen"), this);
    hinzufuegen_->setToolTip(QStringLiteral(
        "Eine neue Zeile von Hand eintragen, zum Beispiel einen neuen Stand aus einem Brief. Eigene Zeilen sind gelb "
        "und lassen sich mit − löschen."));
    hinzufuegen_->setVisible(false);
    connect(hinzufuegen_, &QAction::triggered, this, &BuchungenAnsicht::formularUmschalten);
    Leiste::hinzufuegen(this, hinzufuegen_, Leiste::Platz::standard);

    connect(&modell_, &AppModell::kontenChanged, this, &BuchungenAnsicht::aktualisieren);
    // The signal reports later changes only, so the accounts already in the model are fetched by
    // this direct call.
    aktualisieren();
}

void BuchungenAnsicht::sucheSetzen(const QString& suche) {
    // An unchanged text stops here; otherwise the table would be reset and the hint built anew for
    // nothing.
    if (suche == suche_) return;
    suche_ = suche;
    zeigen();
}

KeinInhalt* BuchungenAnsicht::leerHinweis() const {
    return leer_ && stapel_->currentWidget() == leer_ ? leer_.data() : nullptr;
}

void BuchungenAnsicht::aktualisieren() {
    // Dropped first, so that an account the model no longer has leaves no old rows behind; zeigen
    // then falls through to the search or the empty state.
    kontoZeilen_.reset();
    if (dateiname_) {
        if (std::optional<Konto> konto = modell_.konto(*dateiname_)) {
            // Balance, state and IBAN are read before the account is moved into KontoZeilen below.
            // A closed account with an IBAN gets the suffix " · geschlossen · " followed by the
            // IBAN.
            saldo_ = KontenAnzeige::euro(konto->saldo());
            kontoZusatz_.clear();
            if (konto->geschlossen) kontoZusatz_ += QStringLiteral(" · geschlossen");
            if (const auto iban = konto->iban()) kontoZusatz_ += QStringLiteral(" · ") + qt(*iban);
            kontoZeilen_ = std::make_shared<KontoZeilen>(std::move(*konto));
        }
    }
    zeigen();
}

void BuchungenAnsicht::zeigen() {
    const std::string suche = utf8(suche_);
    std::vector<BuchungZeile> zeilen;
    KeinInhalt* leer = nullptr;
    if (kontoZeilen_) {
        const Konto& konto = kontoZeilen_->konto();
        inhalt_ = Inhalt::konto;
        // The type decides whether hand-entered rows are possible here: without one there is no
        // delete function, no add button and no form.
        typ_ = manuellerKontoTypAusDateiname(konto);
        std::vector<std::int32_t> treffer = kontoZeilen_->treffer(suche);
        BuchungenTabelle::Loeschen loeschen;
        if (typ_) loeschen = [this](const BuchungZeile& z) { loeschenFragen(z); };
        // Counted before the hits are moved into the table.
        const std::size_t anzahl = treffer.size();
        tabelle_->setzen(kontoZeilen_, std::move(treffer), suche_.isEmpty(), std::move(loeschen));
        titel_ = qt(kontoZeilen_->name());
        if (!suche_.isEmpty())
            untertitel_ = QString::number(anzahl) + QStringLiteral(" Treffer · Saldo ") + saldo_;
        else
            untertitel_ = QStringLiteral("Saldo ") + saldo_ + kontoZusatz_;
        if (anzahl == 0) {
            // An account can be empty for two reasons, no bookings at all or none that match the
            // search, and each gets its own hint.
            leer = suche_.isEmpty()
                       ? new KeinInhalt(QStringLiteral("Noch keine Buchungen"), "tray",
                                        QStringLiteral("Importiere einen Bank-Export für dieses Konto."))
                       : new KeinInhalt(QStringLiteral("Keine Ergebnisse für „") + suche_ + QStringLiteral("“"),
                                        "magnifyingglass",
                                        QStringLiteral("Überprüfe die Schreibweise oder starte eine neue Suche."));
        }
    } else if (!blank(suche_)) {
        // Reached when no account was given or the given one is not in the model. A search of
        // spaces only does not count and leads to the empty state.
        inhalt_ = Inhalt::suche;
        typ_.reset();
        zeilen = BuchungZeilen::ausSuche(modell_.konten(), suche);
        const std::size_t anzahl = zeilen.size();
        // Hits come from several accounts, so the account column is shown and the balance column
        // is not. The empty function turns deleting off.
        tabelle_->setzen(std::move(zeilen), true, false, {});
        titel_ = QStringLiteral("Suche");
        untertitel_ = QString::number(anzahl) + QStringLiteral(" Treffer in allen Konten");
        if (anzahl == 0)
            leer = new KeinInhalt(QStringLiteral("Keine Ergebnisse für „") + suche_ + QStringLiteral("“"),
                                  "magnifyingglass",
                                  QStringLiteral("Überprüfe die Schreibweise oder starte eine neue Suche."));
    } else {
        inhalt_ = Inhalt::leer;
        typ_.reset();
        tabelle_->setzen({}, false, false, {});
        titel_.clear();
        untertitel_.clear();
        leer = new KeinInhalt(QStringLiteral("Kein Konto ausgewählt"), "building.columns",
                              QStringLiteral("Wähle links ein Konto oder durchsuche alle Konten."));
    }
    // removeWidget takes the old hint out of the stack but does not delete it, so that has to be
    // done separately.
    if (leer_) {
        stapel_->removeWidget(leer_);
        leer_->deleteLater();
    }
    leer_ = leer;
    if (leer) {
        // The hint was created without a parent; adding it makes the stack its owner.
        stapel_->addWidget(leer);
        stapel_->setCurrentWidget(leer);
    } else {
        stapel_->setCurrentWidget(tabelle_);
    }
    hinzufuegen_->setVisible(typ_.has_value());
    formularAktualisieren();
    Leiste::titelSetzen(this, titel_, untertitel_);
}

void BuchungenAnsicht::formularUmschalten() {
    // Holds only the user's wish. It is kept while the pane cannot show a form, and the form comes
    // back once an account with a type is shown again.
    formularOffen_ = !formularOffen_;
    formularAktualisieren();
}

void BuchungenAnsicht::formularAktualisieren() {
    hinzufuegen_->setIcon(Symbole::icon(formularOffen_ ? "plus.circle.fill" : "plus"));
    // The third condition also guarantees that dateiname_ has a value, because kontoZeilen_ is
    // made only from a named account.
    const bool zeigen = formularOffen_ && typ_ && inhalt_ == Inhalt::konto;
    if (!zeigen) {
        if (formular_) {
            formular_->hide();
            formular_->deleteLater();
            // The pointer would clear itself only when the deferred deletion runs. Clearing it now
            // lets a call before that create a new form instead of reusing the dying one.
            formular_ = nullptr;
        }
        formularRahmen_->hide();
        trenner_->hide();
        return;
    }
    const std::optional<Konto> konto = modell_.konto(*dateiname_);
    if (formular_) {
        // An open form is kept across loads and is only handed the account's new state.
        formular_->kontoSetzen(*konto);
    } else {
        formular_ = new ManuellesFormular(modell_, umgebung_.undo, *konto, *typ_, [this] {
            // Lets the form close itself. Its removal goes through deleteLater, so the form is not
            // destroyed in the middle of this call.
            formularOffen_ = false;
            formularAktualisieren();
        }, umgebung_.heute, formularRahmen_);
        formularRahmen_->layout()->addWidget(formular_);
    }
    formularRahmen_->show();
    trenner_->show();
}

void BuchungenAnsicht::loeschenFragen(const BuchungZeile& zeile) {
    // Position and file name are copied because the answer can come after this call has returned,
    // when the row reference may no longer be valid.
    const std::int64_t position = zeile.position;
    const std::optional<std::string> datei = dateiname_;
    umgebung_.nachfrage(this, QStringLiteral("Diese Zeile löschen?"),
                        QStringLiteral("Nur die von Hand eingetragene Zeile verschwindet. Mit Strg+Z kommt sie zurück."),
                        QStringLiteral("Löschen"), [self = QPointer<BuchungenAnsicht>(this), this, position, datei](bool ja) {
                            if (!self || !ja || !datei) return;
                            // The account is looked up again at the time of the answer; if it has
                            // gone meanwhile, nothing is deleted.
                            if (const auto konto = modell_.konto(*datei))
                                modell_.zeileLoeschen(*konto, position, umgebung_.undo);
                        });
}
