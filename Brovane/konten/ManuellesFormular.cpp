/*
 * Collects one hand-entered row for an account and writes it through the model. The input rows are
 * created once in the constructor, and the chosen kind of entry then decides which are visible.
 * Saving passes three stages: the visible amount fields check their own text, zeileBauen() turns
 * the collected values into a row or a message, and the model writes the row. A failure at any
 * stage leaves the form open with its values; only success or cancelling calls fertig_, through
 * which the owner closes the form.
 */
#include "Brovane/konten/ManuellesFormular.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <variant>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/konten/KontenAnzeige.h"

// typ is fixed for the form's lifetime and selects the kinds of entry, their titles and the
// wording of some labels. The rows appear on screen in the order they are added here. fertig may
// be empty; it is tested before each call.
ManuellesFormular::ManuellesFormular(AppModell& modell, QUndoStack* undo, Konto konto, ManuellerKontoTyp typ,
                                     std::function<void()> fertig, std::function<Tag()> heute, QWidget* eltern)
    : QWidget(eltern), modell_(modell), undo_(undo), konto_(std::move(konto)), typ_(typ), fertig_(std::move(fertig)) {
    setObjectName("ManuellesFormular");
    const Tag tag = heute ? heute() : Tag::aus(std::chrono::system_clock::now());
    const QDate d = qDatum(tag);
    // 29.02.2024 becomes 28.02.2025, as Qt falls back to the last day of the month. Should the sum
    // leave the range QDate can hold, the start day itself is used.
    const QDate inEinemJahr = d.addYears(1).isValid() ? d.addYears(1) : d;

    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    form_ = new QFormLayout;
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    aussen->addLayout(form_);

    artWahl_ = new QComboBox(this);
    const auto arten = ManuelleEingabe::arten(typ_);
    // The kind is stored as item data, so the handler below does not depend on the titles or their
    // order.
    for (Art a : arten) artWahl_->addItem(qt(ManuelleEingabe::titel(a, typ_)), static_cast<int>(a));
    form_->addRow(QStringLiteral("Was trägst du ein?"), artWahl_);
    // The row only shows when there is something to choose, that is from two kinds on.
    form_->setRowVisible(artWahl_, arten.size() >= 2);
    // art_ has no default value in the class, so it gets one here even if the list is empty.
    art_ = arten.empty() ? Art::beitrag : arten.front();
    // Connected after filling: adding the first item already changes the current index, and
    // artSetzen() would then run zeigen() on fields that do not exist yet. An index of -1 means
    // nothing is selected and is ignored.
    connect(artWahl_, &QComboBox::currentIndexChanged, this,
            [this](int i) { if (i >= 0) artSetzen(static_cast<Art>(artWahl_->itemData(i).toInt())); });

    // The object name is what datumFeld() searches by, so renaming a field here breaks its
    // callers.
    auto datumFeldBauen = [this](const char* name, const QDate& wert) {
        auto* e = new QDateEdit(wert, this);
        e->setObjectName(name);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        return e;
    };
    // Amounts as the view kit's amount field reads them; which are required, and
    // their signs, the row builder decides.
    Zahlregel regel = Zahlregel::fuerBetrag(false);
    regel.leerErlaubt = true;
    // Enter in an amount field does the same as the button "Eintragen". The name given is the key
    // for feld().
    auto betragFeld = [this, regel](const char* name, const QString& platzhalter) {
        auto* e = new Zahlfeld(this, regel);
        e->setObjectName(name);
        e->setPlaceholderText(platzhalter);
        e->setAlignment(Qt::AlignRight);
        connect(e, &QLineEdit::returnPressed, this, &ManuellesFormular::speichern);
        return e;
    };
    auto erklaerung = [this](const QString& text) {
        QLabel* l = KontenAnzeige::klartext(text, this);
        l->setWordWrap(true);
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, KontenAnzeige::sekundaer(this));
        l->setPalette(p);
        return l;
    };
    // The box is not editable and filled only from ManuelleEingabe::stufen, so the text that
    // werte() later passes on is one of those entries.
    auto stufe = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        for (std::string_view s : ManuelleEingabe::stufen) c->addItem(qt(s));
        return c;
    };
    const QString null = QStringLiteral("0,00"), optional = QStringLiteral("optional");

    datum_ = datumFeldBauen("datum", d);
    // The label is a widget of its own because zeigen() rewords it for each kind of entry; rows
    // with fixed wording pass a plain string.
    datumLabel_ = new QLabel(this);
    form_->addRow(datumLabel_, datum_);
    // The period is proposed as one year: with 15.03.2024 as start this field begins at
    // 15.03.2025. It does not follow later changes of the start date.
    bis_ = datumFeldBauen("bis", inEinemJahr);
    form_->addRow(QStringLiteral("bis"), bis_);
    betrag_ = betragFeld("betrag", null);
    betragLabel_ = new QLabel(this);
    form_->addRow(betragLabel_, betrag_);
    wert_ = betragFeld("wert", null);
    wertLabel_ = new QLabel(this);
    form_->addRow(wertLabel_, wert_);
    garantieAuszahlung_ = betragFeld("garantieAuszahlung", optional);
    form_->addRow(QStringLiteral("Garantierte Auszahlung (€)"), garantieAuszahlung_);
    garantieRente_ = betragFeld("garantieRente", optional);
    form_->addRow(QStringLiteral("Garantierte Monatsrente (€)"), garantieRente_);
    giltZum_ = datumFeldBauen("giltZum", d);
    form_->addRow(QStringLiteral("Garantie gilt zum"), giltZum_);
    text_ = new QLineEdit(this);
    text_->setObjectName("text");
    text_->setPlaceholderText(QStringLiteral("z. B. Erhöhungsnachtrag"));
    connect(text_, &QLineEdit::returnPressed, this, &ManuellesFormular::speichern);
    form_->addRow(QStringLiteral("Beschreibung"), text_);
    erreicht_ = betragFeld("erreicht", null);
    form_->addRow(QStringLiteral("Bislang erreichte Rente je Monat (€)"), erreicht_);
    hochrechnung_ = betragFeld("hochrechnung", optional);
    form_->addRow(QStringLiteral("Hochrechnung je Monat (€)"), hochrechnung_);
    bezuege_ = betragFeld("bezuege", null);
    form_->addRow(QStringLiteral("Anrechenbare Bezüge (€)"), bezuege_);
    gesamt_ = betragFeld("gesamt", null);
    form_->addRow(QStringLiteral("Finanzierungsbeitrag insgesamt (€)"), gesamt_);
    buRente_ = betragFeld("buRente", null);
    form_->addRow(QStringLiteral("Berufsunfähigkeit: Jahresrente bis 60 (€)"), buRente_);
    buStufe_ = stufe("buStufe");
    form_->addRow(QStringLiteral("Berufsunfähigkeit: Stufe"), buStufe_);
    buBeitrag_ = betragFeld("buBeitrag", null);
    form_->addRow(QStringLiteral("Berufsunfähigkeit: Beitrag (€)"), buBeitrag_);
    todesfall_ = betragFeld("todesfall", null);
    form_->addRow(QStringLiteral("Todesfallkapital (€)"), todesfall_);
    hbStufe_ = stufe("hbStufe");
    form_->addRow(QStringLiteral("Hinterbliebene: Stufe"), hbStufe_);
    hbBeitrag_ = betragFeld("hbBeitrag", null);
    form_->addRow(QStringLiteral("Hinterbliebene: Beitrag (€)"), hbBeitrag_);
    erklaerungDepot_ = erklaerung(QStringLiteral(
        "Der Wert zu diesem Tag, zum Beispiel aus der App des Anbieters. Die Auswertung vergleicht ihn mit den "
        "Einzahlungen."));
    // Added without a label, so the text spans both columns.
    form_->addRow(erklaerungDepot_);
    erklaerungStand_ =
        erklaerung(QStringLiteral("Die Zeile „Wertanpassung“ bringt den Saldo des Kontos auf den Wert aus dem Brief."));
    form_->addRow(erklaerungStand_);
    erklaerungZeitraum_ = erklaerung(QStringLiteral(
        "Der Beitrag zur Altersversorgung ist der Finanzierungsbeitrag abzüglich der beiden anderen Beiträge."));
    form_->addRow(erklaerungZeitraum_);

    fehlerZeile_ = KontenAnzeige::symbolText({}, "exclamationmark.triangle", KontenAnzeige::rot(), this);
    // The label is found by its object name inside the composed row. fehler() and speichern() use
    // it without a null test, so symbolText() has to keep naming it "Text".
    fehlerText_ = fehlerZeile_->findChild<QLabel*>("Text");
    form_->addRow(fehlerZeile_);
    form_->setRowVisible(fehlerZeile_, false);

    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch(1);
    auto* abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    abbrechen->setShortcut(QKeySequence(Qt::Key_Escape));
    // Cancelling ends in the same callback as a successful save, only without a write.
    connect(abbrechen, &QPushButton::clicked, this, [this] { if (fertig_) fertig_(); });
    knoepfe->addWidget(abbrechen);
    eintragen_ = new QPushButton(QStringLiteral("Eintragen"), this);
    eintragen_->setDefault(true);
    connect(eintragen_, &QPushButton::clicked, this, &ManuellesFormular::speichern);
    knoepfe->addWidget(eintragen_);
    aussen->addLayout(knoepfe);
    aussen->addStretch(1);

    // Has to come last, as it sets labels and row visibility across the whole form.
    zeigen();
}

// Called both by the box and from code. In the first case the box already shows the kind; in the
// second it is moved to it here.
void ManuellesFormular::artSetzen(Art art) {
    art_ = art;
    const int i = artWahl_->findData(static_cast<int>(art));
    // findData() gives -1 for a kind the box does not list, and the selection then stays as it is.
    if (i >= 0 && artWahl_->currentIndex() != i) {
        // Without the blocker the index change would call this method again and run zeigen()
        // twice.
        const QSignalBlocker sperre(artWahl_);
        artWahl_->setCurrentIndex(i);
    }
    zeigen();
}

// Derives labels and visible rows from typ_ and art_ alone. Hidden fields keep their content, so
// switching the kind back and forth loses nothing that was typed.
void ManuellesFormular::zeigen() {
    const bool depot = typ_ == ManuellerKontoTyp::depot;
    const bool beitrag = art_ == Art::beitrag, stand = art_ == Art::stand, garantie = art_ == Art::garantie,
               rente = art_ == Art::rente, zeitraum = art_ == Art::zeitraum;
    switch (art_) {
        case Art::beitrag: datumLabel_->setText(QStringLiteral("Datum")); break;
        case Art::stand: datumLabel_->setText(depot ? QStringLiteral("Datum") : QStringLiteral("Stichtag des Briefs")); break;
        case Art::garantie: datumLabel_->setText(QStringLiteral("Datum des Nachtrags")); break;
        case Art::rente: datumLabel_->setText(QStringLiteral("Datum der Renteninformation")); break;
        case Art::zeitraum: datumLabel_->setText(QStringLiteral("Absicherungszeitraum von")); break;
    }
    betragLabel_->setText(depot ? QStringLiteral("Einzahlung (€)") : QStringLiteral("Beitrag (€)"));
    wertLabel_->setText(depot ? QStringLiteral("Wert des Depots (€)") : QStringLiteral("Wert laut Brief (€)"));
    form_->setRowVisible(bis_, zeitraum);
    form_->setRowVisible(betrag_, beitrag);
    form_->setRowVisible(wert_, stand);
    // For Art::stand a depot shows just date, value and its explanation, while other accounts also
    // get the three guarantee rows. Art::garantie shows these three whatever the account type,
    // plus the description.
    form_->setRowVisible(garantieAuszahlung_, (stand && !depot) || garantie);
    form_->setRowVisible(garantieRente_, (stand && !depot) || garantie);
    form_->setRowVisible(giltZum_, (stand && !depot) || garantie);
    form_->setRowVisible(text_, garantie);
    form_->setRowVisible(erreicht_, rente);
    form_->setRowVisible(hochrechnung_, rente);
    // The list mixes Zahlfeld and QComboBox pointers; the casts give it one element type.
    for (QWidget* w : {static_cast<QWidget*>(bezuege_), static_cast<QWidget*>(gesamt_), static_cast<QWidget*>(buRente_),
                       static_cast<QWidget*>(buStufe_), static_cast<QWidget*>(buBeitrag_),
                       static_cast<QWidget*>(todesfall_), static_cast<QWidget*>(hbStufe_),
                       static_cast<QWidget*>(hbBeitrag_)})
        form_->setRowVisible(w, zeitraum);
    form_->setRowVisible(erklaerungDepot_, stand && depot);
    form_->setRowVisible(erklaerungStand_, stand && !depot);
    form_->setRowVisible(erklaerungZeitraum_, zeitraum);
}

// Reads the hidden fields too; w.art tells zeileBauen() which kind of entry the values are meant
// for.
ManuelleEingabe::Werte ManuellesFormular::werte() const {
    ManuelleEingabe::Werte w;
    w.art = art_;
    w.datum = tagAus(datum_->date());
    w.bis = tagAus(bis_->date());
    w.giltZum = tagAus(giltZum_->date());
    // Each amount handed on as the plain decimal the field read, so the row builder
    // never reads "2.400" another way; a refused text goes on as typed.
    auto betrag = [](const Zahlfeld* f) {
        const auto x = f->wert();
        // A visible refused amount has already stopped speichern() before this runs, so text
        // refused by its field can only come from a hidden one here.
        return x ? x->text() : utf8(f->text());
    };
    w.betrag = betrag(betrag_);
    w.wert = betrag(wert_);
    w.garantieAuszahlung = betrag(garantieAuszahlung_);
    w.garantieRente = betrag(garantieRente_);
    w.erreicht = betrag(erreicht_);
    w.hochrechnung = betrag(hochrechnung_);
    w.text = utf8(text_->text());
    w.bezuege = betrag(bezuege_);
    w.gesamt = betrag(gesamt_);
    w.buRente = betrag(buRente_);
    w.buStufe = utf8(buStufe_->currentText());
    w.buBeitrag = betrag(buBeitrag_);
    w.todesfall = betrag(todesfall_);
    w.hbStufe = utf8(hbStufe_->currentText());
    w.hbBeitrag = betrag(hbBeitrag_);
    return w;
}

// The visibility of the error row is the flag for a failed check. A write refused by the model
// does not set it, so the result is empty then.
QString ManuellesFormular::fehler() const { return form_->isRowVisible(fehlerZeile_) ? fehlerText_->text() : QString(); }

void ManuellesFormular::speichern() {
    // The old message goes first; otherwise it would still stand there after a corrected entry
    // that passes the checks but is refused by the model.
    form_->setRowVisible(fehlerZeile_, false);
    fehlerText_->clear();
    // A shown amount the field refuses is never read as 0 or left out: the form stays open.
    for (Zahlfeld* f : {betrag_, wert_, garantieAuszahlung_, garantieRente_, erreicht_, hochrechnung_, bezuege_, gesamt_,
                        buRente_, buBeitrag_, todesfall_, hbBeitrag_})
        if (form_->isRowVisible(f) && !f->gueltig()) {
            // Only the first refused field in list order is reported: if gesamt_ and hbBeitrag_
            // are both wrong, the message is about gesamt_. A refused text in a hidden row does
            // not block saving.
            fehlerText_->setText(f->fehler() + QLatin1Char('.'));
            form_->setRowVisible(fehlerZeile_, true);
            return;
        }
    auto ergebnis = ManuelleEingabe::zeileBauen(konto_, typ_, werte());
    // A string in the result means that no row was built, and its text is the message to show.
    if (auto* meldung = std::get_if<std::string>(&ergebnis)) {
        fehlerText_->setText(qt(*meldung));
        form_->setRowVisible(fehlerZeile_, true);
        return;
    }
    // A refused write leaves the form with its values; the model says why.
    if (modell_.zeileEintragen(konto_, std::get<Zeile>(std::move(ergebnis)), undo_) && fertig_) fertig_();
}

// Zahlfeld is a QLineEdit, so amounts and the description are found alike. An unknown name gives
// nullptr, as does the name of a date field such as "bis".
QLineEdit* ManuellesFormular::feld(const char* name) const { return findChild<QLineEdit*>(name); }
QDateEdit* ManuellesFormular::datumFeld(const char* name) const { return findChild<QDateEdit*>(name); }
