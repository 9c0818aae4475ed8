/*
 * Keeps an editable copy of the import hints in liste_ and one row of widgets per entry, with row
 * i standing for liste_[i]. An edit goes by row position to a setter, which changes a copy of the
 * list and hands it to schreiben; that stores the complete hints through the model. Changes from
 * the model arrive in modellGeaendert, which replaces liste_ only when the stored hints differ
 * from the complete ones shown. Rows are rebuilt when the number of hints, the model's hints or
 * the accounts change; other edits leave the widgets in place.
 */
#include "Brovane/konten/ImportHinweiseEinstellungen.h"

#include <algorithm>

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/konten/KontenAnzeige.h"

ImportHinweiseEinstellungen::ImportHinweiseEinstellungen(AppModell& modell, QWidget* eltern)
    : QWidget(eltern), modell_(modell) {
    setObjectName("ImportHinweiseEinstellungen");
    setMinimumHeight(280);
    auto* l = new QVBoxLayout(this);
    auto* gruppe = new QGroupBox(QStringLiteral("Hinweise für den Import"), this);
    auto* gl = new QVBoxLayout(gruppe);
    zeilen_ = new QVBoxLayout;
    zeilen_->setSpacing(4);
    gl->addLayout(zeilen_);
    auto* neu = new QPushButton(Symbole::icon("plus"), QStringLiteral("Hinweis hinzufügen"), gruppe);
    neu->setObjectName("Hinzufuegen");
    connect(neu, &QPushButton::clicked, this, &ImportHinweiseEinstellungen::hinzufuegen);
    auto* knopfZeile = new QHBoxLayout;
    knopfZeile->addWidget(neu);
    knopfZeile->addStretch(1);
    gl->addLayout(knopfZeile);
    QLabel* fuss = KontenAnzeige::klartext(
        QStringLiteral("Der erste passende Hinweis wählt beim Import das Konto vor. Danach folgen wie bisher der "
                       "Vorschlag nach IBAN und die freie Auswahl; die Vorschau bleibt Pflicht. Die Hinweise stehen in "
                       "Konten/Importhinweise.csv, nur Brovane schreibt sie."),
        gruppe);
    fuss->setWordWrap(true);
    QPalette p = fuss->palette();
    p.setColor(QPalette::WindowText, KontenAnzeige::sekundaer(this));
    fuss->setPalette(p);
    gl->addWidget(fuss);
    l->addWidget(gruppe);
    l->addStretch(1);

    // Filled before the signals are connected and the rows built, since both slots and the first
    // build read liste_.
    liste_ = modell_.importhinweise().liste;
    connect(&modell_, &AppModell::importhinweiseChanged, this, &ImportHinweiseEinstellungen::modellGeaendert);
    // Each row's account picker lists the open accounts, so the rows are rebuilt here even though
    // the hints stay the same.
    connect(&modell_, &AppModell::kontenChanged, this, &ImportHinweiseEinstellungen::aufbauen);
    aufbauen();
}

// Takes the whole new list, not a single change. If three complete hints are shown and the pattern
// of one is cleared, liste_ keeps three, the model gets two, and as 3 == 3 the rows stay.
void ImportHinweiseEinstellungen::schreiben(std::vector<Importhinweis> neu) {
    // Without an accounts folder nothing changes, as the model writes nothing.
    if (!modell_.kontenOrdner()) return;
    std::vector<Importhinweis> fertig;
    for (const Importhinweis& h : neu)
        if (vollstaendig(h)) fertig.push_back(h);
    // Compared before the move below, which replaces the old list and its size.
    const bool strukturGleich = neu.size() == liste_.size();
    // Set before the model is written, so that a change signal sent during the write finds both
    // sides equal in modellGeaendert and does not rebuild the row being typed in.
    liste_ = std::move(neu);
    modell_.importhinweiseSchreiben(Importhinweise{std::move(fertig)});
    // A failed write leaves the model's list; the view goes back to it.
    modellGeaendert();
    if (!strukturGleich) aufbauen();
}

void ImportHinweiseEinstellungen::modellGeaendert() {
    std::vector<Importhinweis> gespeichert;
    for (const Importhinweis& h : liste_)
        if (vollstaendig(h)) gespeichert.push_back(h);
    // Unfinished hints are left out of the comparison, as schreiben does not pass them on; a
    // half-filled row neither counts as a change nor loses its place.
    if (gespeichert == modell_.importhinweise().liste) return;
    // Changed elsewhere (a reload, a failed write): the stored hints, then the unfinished ones.
    std::vector<Importhinweis> neu = modell_.importhinweise().liste;
    // With A, an unfinished B and C shown and the model now holding A and D, the list becomes A,
    // D, B.
    for (const Importhinweis& h : liste_)
        if (!vollstaendig(h)) neu.push_back(h);
    liste_ = std::move(neu);
    aufbauen();
}

// The refresh after the write adapts the pattern's placeholder to the new kind. If schreiben
// returned without a change, it puts the picker back on the kind in liste_.
void ImportHinweiseEinstellungen::artSetzen(int position, Importhinweis::Art art) {
    if (position < 0 || position >= static_cast<int>(liste_.size())) return;
    auto neu = liste_;
    neu[static_cast<std::size_t>(position)].art = art;
    schreiben(std::move(neu));
    zeileAktualisieren(position);
}

// Runs on each edit of the field, so typing writes the list keystroke by keystroke. No row refresh
// follows: the field already shows the text, and the placeholder depends on the kind alone.
void ImportHinweiseEinstellungen::musterSetzen(int position, const std::string& muster) {
    if (position < 0 || position >= static_cast<int>(liste_.size())) return;
    auto neu = liste_;
    neu[static_cast<std::size_t>(position)].muster = muster;
    schreiben(std::move(neu));
}

void ImportHinweiseEinstellungen::kontoSetzen(int position, const std::string& datei) {
    if (position < 0 || position >= static_cast<int>(liste_.size())) return;
    auto neu = liste_;
    neu[static_cast<std::size_t>(position)].konto = datei;
    schreiben(std::move(neu));
    zeileAktualisieren(position);
}

// The shorter list makes schreiben rebuild the rows and so renumber their handlers: after position
// 1 of three is deleted, the former row 2 answers as 1.
void ImportHinweiseEinstellungen::loeschen(int position) {
    if (position < 0 || position >= static_cast<int>(liste_.size())) return;
    auto neu = liste_;
    neu.erase(neu.begin() + position);
    schreiben(std::move(neu));
}

void ImportHinweiseEinstellungen::hinzufuegen() {
    auto neu = liste_;
    Importhinweis h;
    // Only the id is set here, so the new row stays in the view and out of the stored list until
    // it has a pattern and an account.
    h.id = utf8(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    neu.push_back(std::move(h));
    schreiben(std::move(neu));
}

QWidget* ImportHinweiseEinstellungen::zeile(int position) const {
    if (position < 0 || position >= static_cast<int>(zeilenWidgets_.size())) return nullptr;
    return zeilenWidgets_[static_cast<std::size_t>(position)];
}

void ImportHinweiseEinstellungen::aufbauen() {
    // A rebuild can start inside a click on one of these rows, so the sender must outlive its own
    // signal. deleteLater waits for the event loop, and hide takes the old row out of view until
    // then.
    for (QWidget* w : zeilenWidgets_) {
        w->hide();
        w->deleteLater();
    }
    zeilenWidgets_.clear();
    // One icon for every row's delete button.
    const QIcon wegSymbol = KontenAnzeige::minusKreis(false, palette().color(QPalette::WindowText));
    for (int i = 0; i < static_cast<int>(liste_.size()); ++i) {
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        auto* art = new QComboBox(w);
        art->setObjectName("Art");
        art->setAccessibleName(QStringLiteral("Art"));
        art->setFixedWidth(100);
        // The kind travels as item data, so the picker's order need not match the enum's values.
        for (Importhinweis::Art a : Importhinweis::alleArten)
            art->addItem(qt(Importhinweis::titel(a)), static_cast<int>(a));
        // activated fires on a user's choice, not on setCurrentIndex, so refreshing a row does not
        // write the list again. The index i is captured by value and holds until the next rebuild.
        connect(art, &QComboBox::activated, this, [this, i, art](int) {
            artSetzen(i, static_cast<Importhinweis::Art>(art->currentData().toInt()));
        });
        h->addWidget(art);
        auto* muster = new QLineEdit(w);
        muster->setObjectName("Muster");
        muster->setAccessibleName(QStringLiteral("Muster"));
        // textEdited, unlike textChanged, stays silent on setText, which keeps a refresh from
        // writing back.
        connect(muster, &QLineEdit::textEdited, this, [this, i](const QString& t) { musterSetzen(i, utf8(t)); });
        h->addWidget(muster, 1);
        auto* konto = new QComboBox(w);
        konto->setObjectName("Konto");
        konto->setAccessibleName(QStringLiteral("Konto"));
        konto->setFixedWidth(170);
        connect(konto, &QComboBox::activated, this,
                [this, i, konto](int) { kontoSetzen(i, utf8(konto->currentData().toString())); });
        h->addWidget(konto);
        auto* weg = new QToolButton(w);
        weg->setObjectName("Loeschen");
        weg->setIcon(wegSymbol);
        weg->setToolTip(QStringLiteral("Hinweis löschen"));
        weg->setAccessibleName(QStringLiteral("Hinweis löschen"));
        weg->setAutoRaise(true);
        connect(weg, &QToolButton::clicked, this, [this, i] { loeschen(i); });
        h->addWidget(weg);
        zeilen_->addWidget(w);
        // Registered before the refresh, which finds the row through zeilenWidgets_.
        zeilenWidgets_.push_back(w);
        zeileAktualisieren(i);
    }
}

void ImportHinweiseEinstellungen::zeileAktualisieren(int position) {
    QWidget* w = zeile(position);
    if (!w) return;
    const Importhinweis& hinweis = liste_[static_cast<std::size_t>(position)];
    auto* art = w->findChild<QComboBox*>("Art");
    auto* muster = w->findChild<QLineEdit*>("Muster");
    auto* konto = w->findChild<QComboBox*>("Konto");
    art->setCurrentIndex(art->findData(static_cast<int>(hinweis.art)));
    // An unneeded setText would move the cursor to the end of the field.
    if (muster->text() != qt(hinweis.muster)) muster->setText(qt(hinweis.muster));
    muster->setPlaceholderText(qt(Importhinweis::platzhalter(hinweis.art)));
    konto->clear();
    konto->addItem(QStringLiteral("Konto wählen"), QString());
    // A hint without an account counts as found and shows the first entry.
    bool gefunden = hinweis.konto.empty();
    // The model's accounts as they are: a copy of the open ones would copy every booking, per row.
    for (const Konto& k : modell_.konten()) {
        if (k.geschlossen) continue;
        konto->addItem(qt(k.name()), qt(k.dateiname));
        if (k.dateiname == hinweis.konto) gefunden = true;
    }
    // A closed or missing account shows as its file name, greyed.
    if (!gefunden) {
        konto->addItem(qt(hinweis.konto), qt(hinweis.konto));
        konto->setItemData(konto->count() - 1, KontenAnzeige::sekundaer(this), Qt::ForegroundRole);
    }
    // With two open accounts and a closed one stored, the entries are the prompt at 0, the open
    // ones at 1 and 2 and the file name at 3, which is selected. No match gives -1 and falls back
    // to the prompt.
    konto->setCurrentIndex(std::max(0, konto->findData(qt(hinweis.konto))));
    if (!gefunden) {
        QPalette p = konto->palette();
        p.setColor(QPalette::ButtonText, KontenAnzeige::sekundaer(this));
        p.setColor(QPalette::Text, KontenAnzeige::sekundaer(this));
        konto->setPalette(p);
    } else if (konto->testAttribute(Qt::WA_SetPalette)) {
        // An empty palette removes the grey set earlier, and the picker inherits its colours
        // again.
        konto->setPalette(QPalette());
    }
}
