/*
 * Builds the three input surfaces of the timeline: a form for one entry, a panel for the planning
 * assumptions and a dialog that checks off one occurrence. The form and the dialog write through
 * zeitstrahlAendern, whose callback receives the stored entry, if there is one, and returns what
 * should take its place. Their changes can thus build on the stored state instead of the copy they
 * were opened with. The panel edits a working copy of the settings and writes its four values in
 * one call. A write reported as failed leaves the surface open with its input.
 */
#include "Brovane/vermoegen/ZeitstrahlFormulare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Eingabetaste.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "Brovane/vermoegen/Zellen.h"
#include "core/basis/Werte.h"
#include "core/basis/Zahleingabe.h"
#include "core/budget/Einnahmenregel.h"
#include "core/vermoegen/Zeitstrahl.h"
#include "core/vermoegen/ZeitstrahlZeilenId.h"

namespace {

// Plain text format keeps Qt from reading the hint as markup. palette() is changed as a copy, so
// the colour takes effect only through setPalette().
QLabel* hinweisLabel(const QString& text) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(kleineSchrift(l->font()));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, farben::sekundaer());
    l->setPalette(p);
    return l;
}

QFrame* trennLinie() {
    auto* f = new QFrame;
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// Blanks and tabs at both ends; line breaks stay.
std::string_view ohneBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// March 2027 gives "03/2027" when monthly and "2027" otherwise. The casts make the arguments match
// %lld whatever integer type the date uses.
QString periodeText(const Tag& t, bool monatlich) {
    char puffer[64];
    if (monatlich)
        std::snprintf(puffer, sizeof puffer, "%02lld/%lld", static_cast<long long>(t.monat), static_cast<long long>(t.jahr));
    else
        std::snprintf(puffer, sizeof puffer, "%lld", static_cast<long long>(t.jahr));
    return QString::fromLatin1(puffer);
}

// An entry's amount: negative for expenses; 0 is what an exception uses to leave a year out.
Zahlregel eintragBetrag() { return Zahlregel::fuerBetrag(); }

// "Bis": a year; empty means until the end of the planning.
Zahlregel bisRegel() {
    // Starts from the ordinary year rule and relaxes only the empty case, so the field on screen,
    // fehlerFuer() and bisJahr() all judge the text alike.
    Zahlregel r = Zahlregel::fuerJahr();
    r.leerErlaubt = true;
    return r;
}

// Returns nothing whenever the rule yields no value, so refused text looks the same here as an
// empty field. fehlerFuer() has to turn bad text away before an entry is built from it.
std::optional<std::int64_t> bisJahr(const std::string& text) {
    const auto jahr = bisRegel().pruefen(qt(text)).wert;
    return jahr ? std::optional(jahr->ganzzahl()) : std::nullopt;
}

}  // namespace

// --- entry form ---------------------------------------------------------------------------

ZeitstrahlEintrag::Zuordnung ZeitstrahlFormular::ausnahmenLesen(std::string_view text, std::string* falsch) {
    // Cuts the text at "|" and each piece at its first "=": "2030=20.000,00 €|2031=0,00 €" yields
    // two pairs, the second with amount 0. Pieces without "=", with an empty side or with an
    // unreadable key are passed over; only a refused amount is reported. falsch may be null;
    // otherwise it must come in empty and keeps the first refused piece. If a key occurs twice,
    // the later readable amount wins.
    ZeitstrahlEintrag::Zuordnung z;
    std::size_t anfang = 0;
    while (anfang <= text.size()) {
        // For the last piece find() returns npos, which min() cuts down to the text's length.
        // anfang then becomes length + 1 and the loop ends; empty text runs through once and
        // yields one empty piece.
        const std::size_t ende = std::min(text.find('|', anfang), text.size());
        std::string_view teil = text.substr(anfang, ende - anfang);
        anfang = ende + 1;
        if (teil.empty()) continue;
        // Leading "=" signs are skipped; the first "=" after text splits.
        while (!teil.empty() && teil.front() == '=') teil.remove_prefix(1);
        const std::size_t gleich = teil.find('=');
        if (gleich == std::string_view::npos) continue;
        const std::string_view schluesselText = teil.substr(0, gleich), betragText = teil.substr(gleich + 1);
        if (schluesselText.empty() || betragText.empty()) continue;
        const auto schluessel = ZeitstrahlEintrag::schluesselLesen(schluesselText);
        if (!schluessel) continue;
        // A typo is no 0: 0 would leave the year out.
        if (const auto b = eintragBetrag().pruefen(qt(betragText)).wert)
            z[*schluessel] = *b;
        else if (falsch && falsch->empty())
            *falsch = std::string(teil);
    }
    return z;
}

// Reports only the first problem, in the order title, amount, last year, exceptions.
// eintragBauen() has no way to report an error, so a draft has to pass here first.
std::optional<QString> ZeitstrahlFormular::fehlerFuer(const ZeitstrahlEntwurf& e) {
    if (ohneBlanks(e.titel).empty()) return QStringLiteral("Bitte einen Titel eingeben.");
    const Zahlregel::Ergebnis betrag = eintragBetrag().pruefen(qt(e.betrag));
    // A number the field takes no further (too large) says its limit, not "enter an amount".
    if (!betrag.gueltig() && Zahleingabe::lesen(e.betrag, "\u20AC")) return betrag.fehler + QStringLiteral(".");
    // Zero is refused as the entry's own amount, although the same number rule accepts it; in an
    // exception 0 has a meaning.
    if (!betrag.wert || betrag.wert->istNull())
        return QStringLiteral("Bitte einen Betrag eingeben (negativ f\u00fcr Ausgaben).");
    // For a one-time entry sichtbarkeit() hides both of these fields, so a complaint about them
    // would point at something the user cannot see or correct.
    if (e.wiederholung != ZeitstrahlWiederholung::einmalig) {
        if (!bisRegel().pruefen(qt(e.bis)).gueltig())
            return QStringLiteral("Als letztes Jahr bitte eine Jahreszahl eingeben oder das Feld leer lassen.");
        std::string falsch;
        ausnahmenLesen(e.ausnahmen, &falsch);
        if (!falsch.empty()) return QStringLiteral("Ausnahme nicht lesbar: ") + qt(falsch);
    }
    return std::nullopt;
}

ZeitstrahlEintrag ZeitstrahlFormular::eintragBauen(const ZeitstrahlEntwurf& e,
                                                   const std::optional<ZeitstrahlEintrag>& gespeichert) {
    // A refused amount would turn into 0 here; speichern() prevents that by asking fehlerFuer()
    // first.
    const Dezimal betrag = eintragBetrag().pruefen(qt(e.betrag)).wert.value_or(Dezimal());
    // Changing a single occurrence copies the stored entry and sets one exception: key 2030 with
    // amount 500 becomes ausnahmen[2030] = 500. The entry's own amount, title, column and date
    // stay as stored, whatever the other fields say. A blank draft has no key and so never takes
    // this path.
    if (e.nurDiesesJahr && e.schluessel && gespeichert) {
        ZeitstrahlEintrag kopie = *gespeichert;
        kopie.ausnahmen[*e.schluessel] = betrag;
        return kopie;
    }
    // The draft does not hold the amounts already checked off, so they are taken over from the
    // stored entry. Without that, each edit would wipe the entry's ticks.
    return ZeitstrahlEintrag(e.id, e.spalte, std::string(ohneBlanks(e.titel)), betrag, tagAus(e.datum.date()),
                             e.wiederholung == ZeitstrahlWiederholung::jaehrlich,
                             e.wiederholung == ZeitstrahlWiederholung::monatlich, bisJahr(e.bis),
                             ausnahmenLesen(e.ausnahmen),
                             gespeichert ? gespeichert->erledigt : ZeitstrahlEintrag::Zuordnung{});
}

// start_ is kept as it came in, because it also holds what no field shows: the id, whether the
// entry exists, the occurrence and its key. schliessen may be empty, so it is tested before each
// call.
ZeitstrahlFormular::ZeitstrahlFormular(TilomaDaten& daten, ZeitstrahlEntwurf entwurf, std::function<void()> schliessen,
                                       QWidget* eltern)
    : QWidget(eltern), daten_(daten), start_(std::move(entwurf)), schliessen_(std::move(schliessen)) {
    setObjectName("ZeitstrahlFormular");
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->setSpacing(0);

    // Widgets are created here without a parent. Qt gives them one when their layout is installed
    // on a widget or they are added to such a layout, and that parent then deletes them.
    auto* inhalt = new QWidget;
    auto* v = new QVBoxLayout(inhalt);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(12);
    auto* gruppe = new QGroupBox(start_.vorhanden ? QStringLiteral("Eintrag \u00e4ndern") : QStringLiteral("Neuer Eintrag"));
    gruppe->setObjectName("Abschnitt");
    form_ = new QFormLayout(gruppe);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    titel_ = new QLineEdit(qt(start_.titel));
    titel_->setPlaceholderText(QStringLiteral("z. B. Bonus, Reise, Move"));
    form_->addRow(QStringLiteral("Titel"), titel_);
    spalte_ = new QComboBox;
    // The case number travels as item data, so entwurf() can read the case back without depending
    // on the label or the position in the list.
    for (ZeitstrahlSpalte s : ZeitstrahlSpalte::allCases()) spalte_->addItem(qt(s.rawValue()), static_cast<int>(s));
    // findData() compares with the int stored above and returns -1 if nothing matches, which would
    // leave the box without a selection. Both sides therefore need the same conversion.
    spalte_->setCurrentIndex(spalte_->findData(static_cast<int>(start_.spalte)));
    form_->addRow(QStringLiteral("Spalte"), spalte_);
    betrag_ = new Zahlfeld(nullptr, eintragBetrag());
    betrag_->setText(qt(start_.betrag));
    betrag_->setPlaceholderText(QStringLiteral("negativ f\u00fcr Ausgaben"));
    betrag_->setAlignment(Qt::AlignRight);
    form_->addRow(QStringLiteral("Betrag (\u20ac)"), betrag_);
    datum_ = new QDateEdit(start_.datum.date());
    datum_->setLocale(QLocale(QStringLiteral("de_DE")));
    datum_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    datum_->setCalendarPopup(true);
    form_->addRow(QStringLiteral("Datum"), datum_);
    wiederholung_ = new QComboBox;
    for (ZeitstrahlWiederholung w : ZeitstrahlWiederholung::allCases())
        wiederholung_->addItem(qt(w.rawValue()), static_cast<int>(static_cast<ZeitstrahlWiederholung::Fall>(w)));
    wiederholung_->setCurrentIndex(
        wiederholung_->findData(static_cast<int>(static_cast<ZeitstrahlWiederholung::Fall>(start_.wiederholung))));
    form_->addRow(QStringLiteral("Wiederholung"), wiederholung_);
    bis_ = new Zahlfeld(nullptr, bisRegel());
    bis_->setText(qt(start_.bis));
    bis_->setPlaceholderText(QStringLiteral("leer = bis Ende der Planung"));
    bis_->setAlignment(Qt::AlignRight);
    form_->addRow(QStringLiteral("Letztes Jahr"), bis_);
    ausnahmen_ = new QLineEdit(qt(start_.ausnahmen));
    ausnahmen_->setAlignment(Qt::AlignRight);
    form_->addRow(QStringLiteral("Ausnahmen"), ausnahmen_);
    // Created without a label, because the text names the occurrence and depends on the chosen
    // repetition; sichtbarkeit() fills it in.
    nurFuer_ = new QCheckBox;
    nurFuer_->setChecked(start_.nurDiesesJahr);
    form_->addRow(nurFuer_);
    v->addWidget(gruppe);

    v->addWidget(hinweisLabel(QStringLiteral(
        "Bonus, Steuererstattung und Move kommen einmal im Jahr, Own jeden Monat. Mit \u201eNur f\u00fcr \u2026\u201c wird "
        "der Betrag nur dort ge\u00e4ndert, 0 l\u00e4sst das Jahr bzw. den Monat aus. Einnahmen stehen im Tagesgeld, "
        "Own, Move und Grow im Depot.")));

    // Icon and message sit in one wrapper, so a single show() or hide() switches both, and
    // fehler() can tell from the wrapper whether a message is current.
    fehlerZeile_ = new QWidget;
    auto* fz = new QHBoxLayout(fehlerZeile_);
    fz->setContentsMargins(0, 0, 0, 0);
    auto* warn = new QLabel;
    warn->setPixmap(Symbole::icon("exclamationmark.triangle").pixmap(16, 16));
    fz->addWidget(warn, 0, Qt::AlignTop);
    fehler_ = new QLabel;
    fehler_->setTextFormat(Qt::PlainText);
    fehler_->setWordWrap(true);
    QPalette rot = fehler_->palette();
    rot.setColor(QPalette::WindowText, negativFarbe());
    fehler_->setPalette(rot);
    fz->addWidget(fehler_, 1);
    fehlerZeile_->hide();
    v->addWidget(fehlerZeile_);
    v->addStretch(1);
    aussen->addWidget(inhalt, 1);
    aussen->addWidget(trennLinie());

    auto* knoepfe = new QHBoxLayout;
    knoepfe->setContentsMargins(12, 10, 12, 10);
    loeschen_ = new QPushButton(QStringLiteral("L\u00f6schen"));
    // A new draft has nothing stored yet that could be deleted.
    loeschen_->setVisible(start_.vorhanden);
    QPalette lp = loeschen_->palette();
    lp.setColor(QPalette::ButtonText, negativFarbe());
    loeschen_->setPalette(lp);
    knoepfe->addWidget(loeschen_);
    knoepfe->addStretch(1);
    abbrechen_ = new QPushButton(QStringLiteral("Abbrechen"));
    knoepfe->addWidget(abbrechen_);
    speichern_ = new QPushButton(QStringLiteral("Speichern"));
    speichern_->setDefault(true);
    speichern_->setAutoDefault(true);
    knoepfe->addWidget(speichern_);
    aussen->addLayout(knoepfe);
    Eingabetaste::formular(this, abbrechen_);

    // Connected only after the fields exist. Filling the box and choosing its entry emit
    // currentIndexChanged too, and sichtbarkeit() reads all the fields through entwurf().
    connect(wiederholung_, &QComboBox::currentIndexChanged, this, [this] { sichtbarkeit(); });
    connect(loeschen_, &QPushButton::clicked, this, &ZeitstrahlFormular::loeschenFragen);
    connect(abbrechen_, &QPushButton::clicked, this, [this] {
        if (schliessen_) schliessen_();
    });
    connect(speichern_, &QPushButton::clicked, this, &ZeitstrahlFormular::speichern);
    // Enter in a text field takes the same path as the button, including the check of the whole
    // draft.
    for (QLineEdit* f : std::initializer_list<QLineEdit*>{titel_, betrag_, bis_, ausnahmen_})
        connect(f, &QLineEdit::returnPressed, this, &ZeitstrahlFormular::speichern);
    // The initial selection was made before the signal was connected, so the rows and the checkbox
    // text have to be brought in line once by hand.
    sichtbarkeit();
}

// Lays the current field contents over a copy of start_. Nothing is checked here and the texts are
// taken as typed, so sichtbarkeit() can use it while the input is still incomplete.
ZeitstrahlEntwurf ZeitstrahlFormular::entwurf() const {
    ZeitstrahlEntwurf e = start_;
    e.titel = utf8(titel_->text());
    e.spalte = static_cast<ZeitstrahlSpalte::Fall>(spalte_->currentData().toInt());
    e.betrag = utf8(betrag_->text());
    // Uses the same 12:00 as neu() and ausEintrag(). The draft's == compares the whole QDateTime,
    // so another time of day would make an untouched draft look changed.
    e.datum = QDateTime(datum_->date(), QTime(12, 0));
    e.wiederholung = static_cast<ZeitstrahlWiederholung::Fall>(wiederholung_->currentData().toInt());
    e.bis = utf8(bis_->text());
    e.ausnahmen = utf8(ausnahmen_->text());
    e.nurDiesesJahr = nurFuer_->isChecked();
    return e;
}

void ZeitstrahlFormular::sichtbarkeit() {
    const ZeitstrahlEntwurf e = entwurf();
    const bool wiederkehrend = e.wiederholung != ZeitstrahlWiederholung::einmalig;
    form_->setRowVisible(bis_, wiederkehrend);
    form_->setRowVisible(ausnahmen_, wiederkehrend);
    // The sample follows the key format of the chosen repetition: year and month for a monthly
    // entry, the year alone otherwise.
    ausnahmen_->setPlaceholderText(e.wiederholung == ZeitstrahlWiederholung::monatlich
                                       ? QStringLiteral("2027-03=1.200,00 \u20ac|2027-08=0,00 \u20ac")
                                       : QStringLiteral("2030=20.000,00 \u20ac|2031=0,00 \u20ac"));
    const auto z = e.zeitraumText();
    // Limiting a change to one occurrence needs a stored entry, a repetition and a known
    // occurrence. A draft from neu() lacks the first and the last, so the row stays hidden for it.
    form_->setRowVisible(nurFuer_, e.vorhanden && wiederkehrend && z.has_value());
    if (z) nurFuer_->setText(QStringLiteral("Nur f\u00fcr ") + qt(*z) + QStringLiteral(" \u00e4ndern"));
}

void ZeitstrahlFormular::speichern() {
    // The old message goes first; otherwise it would still be showing after a corrected draft
    // whose write then fails.
    fehler_->clear();
    fehlerZeile_->hide();
    const ZeitstrahlEntwurf e = entwurf();
    if (const auto f = fehlerFuer(e)) {
        fehler_->setText(*f);
        fehlerZeile_->show();
        return;
    }
    // The callback borrows e, a local variable, so it has to run before zeitstrahlAendern returns.
    // It receives the stored entry, which eintragBauen() needs for the ticks and for changes to a
    // single occurrence.
    const bool ok = daten_.zeitstrahlAendern(e.id, [&e](const std::optional<ZeitstrahlEintrag>& gespeichert) {
        return std::optional(eintragBauen(e, gespeichert));
    });
    if (ok && schliessen_) schliessen_();
}

void ZeitstrahlFormular::loeschenFragen() {
    // The question does not block the form's code, so a second request could arrive while it is
    // open; it is ignored.
    if (frage_) return;
    frage_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("Diesen Eintrag l\u00f6schen?"),
                             QStringLiteral("Diesen Eintrag l\u00f6schen?"), QMessageBox::NoButton, this);
    frage_->setObjectName("LoeschenFrage");
    frage_->setInformativeText(QStringLiteral("Bei einem j\u00e4hrlichen Eintrag verschwinden alle Jahre."));
    frage_->setTextFormat(Qt::PlainText);
    QPushButton* ja = frage_->addButton(QStringLiteral("L\u00f6schen"), QMessageBox::DestructiveRole);
    frage_->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    frage_->setDefaultButton(qobject_cast<QPushButton*>(frage_->buttons().last()));
    frage_->setWindowModality(Qt::WindowModal);
    frage_->setAttribute(Qt::WA_DeleteOnClose);
    connect(ja, &QPushButton::clicked, this, &ZeitstrahlFormular::loeschen);
    // open() returns at once and the answer arrives later through the connection above. The box
    // therefore lives on the heap and deletes itself on closing; a local object would be gone
    // immediately.
    frage_->open();
}

// Returns an empty result whatever the stored entry holds, so unsaved edits in the fields play no
// part. The form closes only if the store accepts the deletion.
void ZeitstrahlFormular::loeschen() {
    const std::string id = start_.id;
    if (daten_.zeitstrahlAendern(id, [](const std::optional<ZeitstrahlEintrag>&) { return std::optional<ZeitstrahlEintrag>(); }) &&
        schliessen_)
        schliessen_();
}

QString ZeitstrahlFormular::ueberschrift() const {
    return start_.vorhanden ? QStringLiteral("Eintrag \u00e4ndern") : QStringLiteral("Neuer Eintrag");
}

// isHidden() reflects the row's own hide() and show(). isVisible() would also be false while the
// form itself is not on screen, and the message would be lost.
QString ZeitstrahlFormular::fehler() const { return fehlerZeile_->isHidden() ? QString() : fehler_->text(); }

// --- planning panel -----------------------------------------------------------------------

ZeitstrahlPlanung::ZeitstrahlPlanung(TilomaDaten& daten, std::function<void()> schliessen, QWidget* eltern)
    : QWidget(eltern), daten_(daten), schliessen_(std::move(schliessen)) {
    setObjectName("ZeitstrahlPlanung");
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->setSpacing(0);
    auto* inhalt = new QWidget;
    auto* v = new QVBoxLayout(inhalt);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(12);
    auto feld = [](const Zahlregel& r) {
        auto* f = new Zahlfeld(nullptr, r);
        f->setAlignment(Qt::AlignRight);
        return f;
    };
    // Percentages: inflation may be negative, a tax rate lies between 0 and 100.
    Zahlregel inflation;
    inflation.einheit = QStringLiteral("%");
    inflation.hoechstens = Dezimal(100);
    // The copy takes over the unit and the upper limit of 100, so only the lower bound has to be
    // added: -1 passes as inflation but not as a tax rate.
    Zahlregel steuer = inflation;
    steuer.bereich = Zahlregel::Bereich::nichtNegativ;
    auto* planung = new QGroupBox(QStringLiteral("Planung"));
    auto* pf = new QFormLayout(planung);
    horizont_ = feld(Zahlregel::fuerJahr());
    start_ = feld(Zahlregel::fuerJahr());
    pf->addRow(QStringLiteral("Letztes Jahr der Planung"), horizont_);
    pf->addRow(QStringLiteral("Erstes Jahr im Zeitstrahl"), start_);
    v->addWidget(planung);
    auto* annahmen = new QGroupBox(QStringLiteral("Annahmen f\u00fcr die Schalter"));
    auto* af = new QFormLayout(annahmen);
    inflation_ = feld(inflation);
    steuer_ = feld(steuer);
    af->addRow(QStringLiteral("Inflation pro Jahr (%)"), inflation_);
    af->addRow(QStringLiteral("Steuersatz auf Riester-Leistungen (%)"), steuer_);
    af->addRow(hinweisLabel(QStringLiteral(
        "\u201eNach Steuer\u201c und \u201ePreise von heute\u201c schaltest du oben in der Leiste ein und aus. Steuerfrei "
        "sind Neue Leben und Zurich FondsRente (Vertrag vor 2003), steuerpflichtig die Riester-Vertr\u00e4ge; Depots, "
        "SAP-Betriebsrente und gesetzliche Rente sind ohne Steuer gerechnet.")));
    v->addWidget(annahmen);
    v->addWidget(hinweisLabel(QStringLiteral(
        "Es wird ohne Rendite gerechnet (konservativ). Das Tagesgeld startet mit dem Saldo des Tagesgeldkontos von "
        "Ulvard. Own, Move, Grow (j\u00e4hrlich) und Bonus, Steuer, Reisen stehen als Eintr\u00e4ge, die du \u00fcber "
        "\u201eNeuer Eintrag\u201c oder das Stift-Symbol in den Jahren \u00e4nderst; einmalige Own-, Move- oder "
        "Grow-Eintr\u00e4ge bis heute sind der Bestand im Depot. Mit dem Kreis vor einem Eintrag hakst du ihn mit dem "
        "tats\u00e4chlichen Betrag ab.")));
    v->addStretch(1);
    aussen->addWidget(inhalt, 1);
    aussen->addWidget(trennLinie());
    auto* knoepfe = new QHBoxLayout;
    knoepfe->setContentsMargins(12, 10, 12, 10);
    knoepfe->addStretch(1);
    abbrechen_ = new QPushButton(QStringLiteral("Abbrechen"));
    speichern_ = new QPushButton(QStringLiteral("Speichern"));
    speichern_->setDefault(true);
    speichern_->setAutoDefault(true);
    knoepfe->addWidget(abbrechen_);
    knoepfe->addWidget(speichern_);
    aussen->addLayout(knoepfe);
    Eingabetaste::formular(this, abbrechen_);

    for (Zahlfeld* f : {horizont_, start_, inflation_, steuer_}) {
        // Enter emits both returnPressed and editingFinished. speichern() calls uebernehmen()
        // itself, so the saved values do not depend on which of the two slots runs first.
        connect(f, &QLineEdit::editingFinished, this, &ZeitstrahlPlanung::uebernehmen);
        connect(f, &QLineEdit::returnPressed, this, &ZeitstrahlPlanung::speichern);
        // The save button is the context object of this connection, not the panel, which is why
        // the destructor has to disconnect the fields from it separately.
        connect(f, &Zahlfeld::gueltigGeaendert, speichern_, [this] { speichern_->setEnabled(alleGueltig()); });
    }
    connect(abbrechen_, &QPushButton::clicked, this, [this] {
        if (schliessen_) schliessen_();
    });
    connect(speichern_, &QPushButton::clicked, this, &ZeitstrahlPlanung::speichern);
    // Has to come after the fields and the save button are created, because it fills the former
    // and enables or disables the latter.
    laden();
}

// The fields are child widgets and are deleted by the QWidget base destructor, after this class's
// own members are gone. A signal sent at that point would run code on members that no longer
// exist, so the connections are cut here.
ZeitstrahlPlanung::~ZeitstrahlPlanung() {
    // A field losing its focus while the panel goes must not reach it.
    for (QLineEdit* f : {horizont_, start_, inflation_, steuer_}) f->disconnect(this);
    // Disconnecting from the panel does not cover the gueltigGeaendert connections, whose receiver
    // is the save button; their lambda reads the panel's fields as well.
    for (QLineEdit* f : {horizont_, start_, inflation_, steuer_}) f->disconnect(speichern_);
}

void ZeitstrahlPlanung::laden() {
    // e_ is the panel's working copy. uebernehmen() changes only this copy, and the store hears of
    // it in speichern(), so cancelling needs no undo.
    e_ = daten_.zeitstrahlEinstellungen();
    horizont_->wertSetzen(Dezimal(e_.horizont));
    start_->wertSetzen(Dezimal(e_.startJahr));
    // Shares are stored as fractions (0.025) and typed as percentages (2,5).
    auto prozent = [](double anteil) {
        // 0.025 becomes 2.5 for the field. If the conversion yields no value, that is passed on as
        // nothing instead of as 0.
        const auto d = Dezimal::ausDouble(anteil * 100);
        return d ? std::optional(*d) : std::nullopt;
    };
    inflation_->wertSetzen(prozent(e_.inflation));
    steuer_->wertSetzen(prozent(e_.steuersatz));
    // Sets the button directly for the values just loaded, without relying on a validity signal
    // from the fields.
    speichern_->setEnabled(alleGueltig());
}

bool ZeitstrahlPlanung::alleGueltig() const {
    return horizont_->gueltig() && start_->gueltig() && inflation_->gueltig() && steuer_->gueltig();
}

void ZeitstrahlPlanung::uebernehmen() {
    // A field that refuses its text leaves the setting as it was.
    if (auto j = horizont_->wert()) e_.horizont = j->ganzzahl();
    // Each field is taken over on its own, so a refused text in one does not hold back the others.
    if (auto j = start_->wert()) e_.startJahr = j->ganzzahl();
    // Reverses the conversion in laden(): 2.5 in the field becomes 0.025 in the setting.
    if (auto p = inflation_->wert()) e_.inflation = p->alsDouble() / 100;
    if (auto p = steuer_->wert()) e_.steuersatz = p->alsDouble() / 100;
}

void ZeitstrahlPlanung::speichern() {
    // The disabled button does not cover Enter, which reaches this method straight from a field,
    // so validity has to be tested here as well.
    if (!alleGueltig()) return;
    uebernehmen();
    if (daten_.zeitstrahlPlanungSchreiben(e_.horizont, e_.startJahr, e_.inflation, e_.steuersatz) && schliessen_)
        schliessen_();
}

// --- check-off sheet ----------------------------------------------------------------------

ZeitstrahlAbhakenBlatt::ZeitstrahlAbhakenBlatt(TilomaDaten& daten, ZeitstrahlAbhaken ziel, QWidget* eltern)
    : QDialog(eltern), daten_(daten), ziel_(std::move(ziel)) {
    setObjectName("ZeitstrahlAbhakenBlatt");
    setWindowTitle(qt(ziel_.eintrag.titel));
    setFixedWidth(380);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(12);
    // The period tells apart the occurrences of one entry: a yearly "Bonus" reads "Bonus 2027", a
    // monthly "Own" reads "Own 03/2027".
    titel_ = new QLabel(qt(ziel_.eintrag.titel) + QLatin1Char(' ') + periodeText(ziel_.datum, ziel_.eintrag.monatlich));
    titel_->setTextFormat(Qt::PlainText);
    titel_->setWordWrap(true);
    QFont tf = titel_->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.1);
    titel_->setFont(tf);
    v->addWidget(titel_);
    auto* geplant = new QLabel(QStringLiteral("Geplant: ") + qt(Werte::euroText(ziel_.geplant)));
    geplant->setTextFormat(Qt::PlainText);
    QPalette sek = geplant->palette();
    sek.setColor(QPalette::WindowText, farben::sekundaer());
    geplant->setPalette(sek);
    v->addWidget(geplant);
    betrag_ = new Zahlfeld(nullptr, eintragBetrag());
    betrag_->setObjectName("TatsaechlicherBetrag");
    betrag_->setPlaceholderText(QStringLiteral("Tats\u00e4chlicher Betrag (\u20ac)"));
    betrag_->setAccessibleName(QStringLiteral("Tats\u00e4chlicher Betrag (\u20ac)"));
    betrag_->setAlignment(Qt::AlignRight);
    betrag_->setFixedWidth(260);
    v->addWidget(betrag_);
    // Both values are fetched once up front, because they decide which buttons exist and which
    // amount the field starts with.
    const auto bisherWert = bisher();
    const auto vorschlagWert = vorschlag();
    if (vorschlagWert) {
        vorschlag_ = new QPushButton(QStringLiteral("Vorschlag aus dem Giro: ") + qt(Werte::euroText(*vorschlagWert)));
        vorschlag_->setFlat(true);
        vorschlag_->setCursor(Qt::PointingHandCursor);
        QPalette lp = vorschlag_->palette();
        lp.setColor(QPalette::ButtonText, lp.color(QPalette::Link));
        vorschlag_->setPalette(lp);
        vorschlag_->setToolTip(QStringLiteral("Einnahme im ") +
                               qt(Einnahmenregel::monatsText(ziel_.datum.jahr, ziel_.datum.monat)) +
                               QStringLiteral(" laut Einnahmen.csv minus der Monatsbetrag im Budget"));
        // The button's lambda keeps its own copy of this text; vorschlagWert is a local variable
        // and is gone by the time of a click.
        const QString text = qt(Werte::euroText(*vorschlagWert));
        connect(vorschlag_, &QPushButton::clicked, this, [this, text] { betrag_->setText(text); });
        v->addWidget(vorschlag_, 0, Qt::AlignLeft);
    }
    v->addWidget(hinweisLabel(QStringLiteral("Abgehakt z\u00e4hlt der Eintrag nicht mehr in die Summen; das Geld steht dann im "
                                      "Konto oder Depot. Auf dem iPhone erscheint er ebenfalls abgehakt.")));
    auto* knoepfe = new QHBoxLayout;
    // Without a recorded amount for this occurrence there is no tick to remove, so the button is
    // not created.
    if (bisherWert) {
        entfernen_ = new QPushButton(QStringLiteral("Haken entfernen"));
        // Push buttons in a QDialog are auto-default, so this one would take Enter while focused.
        // Switching that off keeps Enter from removing the tick.
        entfernen_->setAutoDefault(false);
        QPalette rp = entfernen_->palette();
        rp.setColor(QPalette::ButtonText, negativFarbe());
        entfernen_->setPalette(rp);
        connect(entfernen_, &QPushButton::clicked, this, [this] { abhaken(std::nullopt); });
        knoepfe->addWidget(entfernen_);
    }
    knoepfe->addStretch(1);
    abbrechen_ = new QPushButton(QStringLiteral("Abbrechen"));
    abbrechen_->setAutoDefault(false);
    connect(abbrechen_, &QPushButton::clicked, this, &QDialog::reject);
    knoepfe->addWidget(abbrechen_);
    abhaken_ = new QPushButton(QStringLiteral("Abhaken"));
    abhaken_->setDefault(true);
    connect(abhaken_, &QPushButton::clicked, this,
            [this] {
                // abhaken() understands a missing value as removing the tick, so an amount that
                // cannot be read must not be passed on; the click then does nothing.
                if (const auto wert = betrag_->wert()) abhaken(*wert);
            });
    knoepfe->addWidget(abhaken_);
    v->addLayout(knoepfe);

    auto sperren = [this] { abhaken_->setEnabled(betrag_->gueltig()); };
    connect(betrag_, &QLineEdit::textChanged, this, sperren);
    // A recorded amount comes first, then the suggestion, then the planned amount. With 5.000
    // planned, 4.800 suggested and no tick yet, the field starts with 4.800.
    betrag_->setText(qt(Werte::euroText(bisherWert ? *bisherWert : vorschlagWert ? *vorschlagWert : ziel_.geplant)));
    // Sets the button for the starting text even if setText() changed nothing and so sent no
    // textChanged.
    sperren();
}

QString ZeitstrahlAbhakenBlatt::titelText() const { return titel_->text(); }

// Searches the copy made when the sheet was requested, under the occurrence's key, for example
// 202703 for a monthly entry. Only a missing key means not checked off; a recorded amount of 0 is
// returned like any other.
std::optional<Dezimal> ZeitstrahlAbhakenBlatt::bisher() const {
    const auto it = ziel_.eintrag.erledigt.find(ziel_.schluessel());
    if (it == ziel_.eintrag.erledigt.end()) return std::nullopt;
    return it->second;
}

// A suggestion is offered only for entries in the tagesgeld column whose title contains "Bonus" in
// upper or lower case, so "bonus 2027" qualifies.
std::optional<Dezimal> ZeitstrahlAbhakenBlatt::vorschlag() const {
    if (ziel_.eintrag.spalte != ZeitstrahlSpalte::tagesgeld ||
        !qt(ziel_.eintrag.titel).contains(QStringLiteral("Bonus"), Qt::CaseInsensitive))
        return std::nullopt;
    // A missing table is passed on as nothing instead of ending here, which leaves that case to
    // einnahmenVorschlag.
    std::optional<Tabelle> einnahmen;
    if (auto it = daten_.tabellen().find("Einnahmen"); it != daten_.tabellen().end()) einnahmen = it->second;
    return Zeitstrahl::einnahmenVorschlag(einnahmen, daten_.budget().einnahmenBetrag, ziel_.datum.jahr, ziel_.datum.monat);
}

// With a value, records it as the actual amount of this occurrence, replacing an earlier one;
// without a value, removes the tick. Removing a key that is not there changes nothing.
void ZeitstrahlAbhakenBlatt::abhaken(const std::optional<Dezimal>& wert) {
    const std::string& id = ziel_.eintrag.id;
    bool da = false;
    for (const ZeitstrahlEintrag& e : daten_.zeitstrahl())
        if (e.id == id) {
            da = true;
            break;
        }
    // A target whose entry is gone closes without writing. A row without an id in the file is
    // looked for by what it held; when that changed, the store says so and the amount stays.
    if (!da && !ZeitstrahlZeilenId::gemacht(id)) {
        accept();
        return;
    }
    // Derived from the same copy that bisher() searched, so the tick that is changed is the one
    // the sheet showed, even if the entry's repetition has been edited since.
    const std::int64_t schluessel = ziel_.schluessel();
    const bool ok = daten_.zeitstrahlAendern(id, [&](const std::optional<ZeitstrahlEintrag>& jetzt) {
        // Without a stored entry, nothing is returned, so ticking does not bring back a deleted
        // entry from the sheet's copy.
        if (!jetzt) return std::optional<ZeitstrahlEintrag>();
        // Starts from the entry as stored now, not from ziel_.eintrag. Edits and other ticks made
        // since the sheet opened are kept, and only the one key changes.
        ZeitstrahlEintrag neu = *jetzt;
        if (wert)
            neu.erledigt[schluessel] = *wert;
        else
            neu.erledigt.erase(schluessel);
        return std::optional(neu);
    });
    if (ok) accept();
}
