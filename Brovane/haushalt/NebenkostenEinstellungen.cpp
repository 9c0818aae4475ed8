/*
 * Builds the settings pane for the household meters: a threshold stepper, one row per meter with
 * symbol and two check boxes, and a form that adds a meter as a new table column. The controls
 * hold no state of their own: an edit goes to the store as a change, and the display is then
 * filled again from the store. A change of the tables rebuilds the rows and rechecks whether the
 * table can be read, while a change of the meter settings only refreshes the values. Adding a
 * meter writes the table first and stores its symbol only after that has worked.
 */
#include "Brovane/haushalt/NebenkostenEinstellungen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "Brovane/ansicht/Abschnitt.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/fenster/RechteSeite.h"
#include "Brovane/haushalt/HaushaltStil.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/Unicode.h"
#include "core/haushalt/NebenkostenAuswertung.h"

using Aenderung = ZaehlerEinstellungen::Aenderung;

namespace {

// Returns a view into the argument, so with a temporary string the result has to be used up or
// copied within the same expression, as the callers here do. Only spaces and tabs at the two ends
// go; a text of nothing else becomes empty.
std::string_view leerzeichenWeg(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The line separator U+2028 and the paragraph separator U+2029 are tested by value because Unicode
// puts them in separator categories of their own, not among the control characters.
bool hatSteuerzeichen(const QString& s) {
    for (QChar c : s)
        if (c.category() == QChar::Other_Control || c == QChar(0x2028) || c == QChar(0x2029)) return true;
    return false;
}

// Hands out the table by value, so the caller's copy stays usable even if the store replaces its
// tables meanwhile. Empty when the store holds no such table.
const std::optional<Tabelle> nebenkosten(const TilomaDaten& d) {
    auto it = d.tabellen().find("Nebenkosten");
    if (it == d.tabellen().end()) return std::nullopt;
    return it->second;
}

}  // namespace

// Judges name and unit after trimming, as the column title joins them in the form "Name
// (Einheit)". An empty name passes here; the disabled button is what holds it back.
bool NebenkostenEinstellungen::nameGeht(const QString& name, const QString& einheit) {
    const QString n = qt(leerzeichenWeg(utf8(name)));
    const QString e = qt(leerzeichenWeg(utf8(einheit)));
    const QString klein = n.toLower();
    // Compared in lower case, so "Datum" and "DATUM" are refused alike, while "Datum 2" passes
    // because only the whole name counts.
    for (const char* belegt : {"datum", "date", "uhrzeit", "time"})
        if (klein == QLatin1String(belegt)) return false;
    if (hatSteuerzeichen(n) || hatSteuerzeichen(e)) return false;
    auto klammer = [](const QString& s) { return s.contains(QLatin1Char('(')) || s.contains(QLatin1Char(')')); };
    if (klammer(e)) return false;
    // Brackets in the name are allowed only when a unit follows: "Wasser (alt)" with "m³" passes,
    // but without a unit "(alt)" would stand where the unit is expected.
    if (e.isEmpty() && klammer(n)) return false;
    // Counts visible characters, not bytes: "m³" is 2 although it takes 3 bytes in UTF-8, "kWh" is
    // 3, and "kWh/a" with 5 is refused.
    return Unicode::graphemAnzahl(utf8(e)) <= 4;
}

// Cuts after two graphemes rather than two QChars, since one emoji can consist of several code
// points and must not be split.
QString NebenkostenEinstellungen::symbolKuerzen(const QString& text) { return qt(Unicode::graphemPraefix(utf8(text), 2)); }

NebenkostenEinstellungen::NebenkostenEinstellungen(TilomaDaten& daten, QWidget* eltern) : QWidget(eltern), daten_(daten) {
    setObjectName("NebenkostenEinstellungen");
    setMinimumWidth(380);
    // Fills the pane's height; the form inside keeps to the top.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->setSpacing(0);

    auto* kopf = new QHBoxLayout;
    kopf->setContentsMargins(16, 10, 12, 10);
    auto* titel = new QLabel(QStringLiteral("Zähler"), this);
    titel->setFont(haushaltStil::schrift(haushaltStil::Schrift::headline, titel->font()));
    fertig_ = new QPushButton(QStringLiteral("Fertig"), this);
    fertig_->setObjectName("Fertig");
    fertig_->setDefault(true);
    // The closing action is looked up at the click, not while the pane is being constructed.
    connect(fertig_, &QPushButton::clicked, this, [this] { SeiteSchliessen::fuer(this).aktion(); });
    kopf->addWidget(titel);
    kopf->addStretch(1);
    kopf->addWidget(fertig_);
    aussen->addLayout(kopf);

    auto* rollen = new QScrollArea(this);
    rollen->setWidgetResizable(true);
    rollen->setFrameShape(QFrame::NoFrame);
    aussen->addWidget(rollen, 1);
    // Created without a parent; the scroll area takes ownership in setWidget at the end.
    auto* form = new QWidget;
    auto* l = new QVBoxLayout(form);
    l->setContentsMargins(16, 8, 16, 16);
    l->setSpacing(6);

    // Threshold.
    auto* stufe = new QHBoxLayout;
    schwellenText_ = new QLabel(form);
    schwellenText_->setObjectName("Schwellentext");
    schwelle_ = new QSpinBox(form);
    schwelle_->setObjectName("Schwelle");
    schwelle_->setRange(0, 100);
    schwelle_->setSingleStep(1);
    schwelle_->setAccessibleName(QStringLiteral("Gelb bei ±"));
    // A stepper: the threshold is clicked or stepped with the arrow keys, never typed, so
    // no number is read from text here.
    if (auto* text = schwelle_->findChild<QLineEdit*>()) text->setReadOnly(true);
    stufe->addWidget(schwellenText_, 1);
    stufe->addWidget(schwelle_);
    l->addLayout(stufe);
    // Fires for the user's steps only, because werteZeigen blocks the spin box's signals while it
    // sets the stored value.
    connect(schwelle_, &QSpinBox::valueChanged, this, [this](int wert) {
        daten_.zaehlerAendern(Aenderung::schwelleSetzen(std::clamp(wert, 0, 100)));
        werteZeigen();
    });
    l->addWidget(abschnitt::fuss(
        QStringLiteral("Jeder Monat wird mit dem Durchschnitt dieses Monats über alle Jahre verglichen: darüber rot, darunter "
                       "grün, innerhalb der Schwelle gelb. Bei Erzeugern (PV) ist es umgekehrt."),
        form));
    l->addSpacing(12);

    // Meters.
    l->addWidget(abschnitt::kopf(QStringLiteral("Zähler"), form));
    zeilenFeld_ = new QWidget(form);
    zeilenLayout_ = new QVBoxLayout(zeilenFeld_);
    zeilenLayout_->setContentsMargins(0, 0, 0, 0);
    zeilenLayout_->setSpacing(4);
    l->addWidget(zeilenFeld_);
    l->addWidget(abschnitt::fuss(QStringLiteral("Zähler lassen sich nur ausblenden, nicht löschen: die Spalte und alle Werte "
                                                "bleiben in Nebenkosten.csv. Falsche Werte korrigierst du in der Tabelle."),
                                 form));
    l->addSpacing(12);

    // New meter.
    l->addWidget(abschnitt::kopf(QStringLiteral("Neuer Zähler"), form));
    auto* neu = new QHBoxLayout;
    neuesEmoji_ = new QLineEdit(QStringLiteral("📟"), form);
    neuesEmoji_->setObjectName("NeuesEmoji");
    neuesEmoji_->setFixedWidth(40);
    neuesEmoji_->setAlignment(Qt::AlignCenter);
    neuerName_ = new QLineEdit(form);
    neuerName_->setObjectName("NeuerName");
    neuerName_->setPlaceholderText(QStringLiteral("Name (z. B. Wasser Keller)"));
    neueEinheit_ = new QLineEdit(form);
    neueEinheit_->setObjectName("NeueEinheit");
    neueEinheit_->setPlaceholderText(QStringLiteral("Einheit"));
    neueEinheit_->setFixedWidth(70);
    anlegen_ = new QPushButton(QStringLiteral("Anlegen"), form);
    anlegen_->setObjectName("Anlegen");
    anlegen_->setEnabled(false);
    neu->addWidget(neuesEmoji_);
    neu->addWidget(neuerName_, 1);
    neu->addWidget(neueEinheit_);
    neu->addWidget(anlegen_);
    l->addLayout(neu);
    // Only the name decides whether the button is enabled; the unit is checked when the button is
    // clicked.
    connect(neuerName_, &QLineEdit::textChanged, this, &NebenkostenEinstellungen::lesbarkeitZeigen);
    connect(anlegen_, &QPushButton::clicked, this, &NebenkostenEinstellungen::anlegen);
    meldung_ = new QLabel(form);
    meldung_->setObjectName("Meldung");
    meldung_->setTextFormat(Qt::PlainText);
    meldung_->setWordWrap(true);
    meldung_->setFont(haushaltStil::schrift(haushaltStil::Schrift::caption, meldung_->font()));
    meldung_->setForegroundRole(QPalette::PlaceholderText);
    meldung_->hide();
    l->addWidget(meldung_);
    l->addWidget(abschnitt::fuss(QStringLiteral("Legt eine neue Spalte „Name (Einheit)“ in Nebenkosten.csv an, z. B. für einen "
                                                "zweiten Wasserzähler. Tiloma übernimmt sie beim nächsten Abgleich."),
                                 form));
    l->addStretch(1);
    // Called once the form has its layout, because QScrollArea does not show a widget whose layout
    // is added later.
    rollen->setWidget(form);

    connect(&daten_, &TilomaDaten::tabellenChanged, this, &NebenkostenEinstellungen::zeilenAufbauen);
    connect(&daten_, &TilomaDaten::tabellenChanged, this, &NebenkostenEinstellungen::lesbarkeitZeigen);
    connect(&daten_, &TilomaDaten::zaehlerChanged, this, &NebenkostenEinstellungen::werteZeigen);
    // The signals report later changes only, so the first fill is done by hand, after the widgets
    // that both methods touch exist.
    zeilenAufbauen();
    lesbarkeitZeigen();
}

void NebenkostenEinstellungen::lesbarkeitZeigen() {
    // A file that is there but does not read gets no new column: the write would replace it.
    const auto fehler = daten_.lesefehlerText("Nebenkosten");
    anlegen_->setEnabled(!fehler && !leerzeichenWeg(utf8(neuerName_->text())).empty());
    if (fehler) {
        meldung_->setText(qt(*fehler));
        meldung_->show();
    } else if (lesefehlerGezeigt_) {
        // Clears the label only if a read error was put there by this method. A message from
        // anlegen therefore survives typing in the name field and the clearing of that field after
        // success.
        meldung_->clear();
        meldung_->hide();
    }
    lesefehlerGezeigt_ = fehler.has_value();
}

std::optional<QString> NebenkostenEinstellungen::meldung() const {
    // Asks isHidden, not isVisible: a message that was shown counts even while the pane itself is
    // not yet on screen.
    if (meldung_->isHidden() && meldung_->text().isEmpty()) return std::nullopt;
    return meldung_->text();
}

// The pointer leads into the row list and is valid only until zeilenAufbauen next replaces the
// rows. Null for an unknown name.
const NebenkostenEinstellungen::Zeile* NebenkostenEinstellungen::zeile(const std::string& name) const {
    for (const Zeile& z : zeilen_)
        if (z.punkt.name == name) return &z;
    return nullptr;
}

QLineEdit* NebenkostenEinstellungen::symbolFeld(const std::string& name) const {
    const Zeile* z = zeile(name);
    return z ? z->symbol : nullptr;
}

QCheckBox* NebenkostenEinstellungen::mehrIstGut(const std::string& name) const {
    const Zeile* z = zeile(name);
    return z ? z->mehr : nullptr;
}

QCheckBox* NebenkostenEinstellungen::sichtbar(const std::string& name) const {
    const Zeile* z = zeile(name);
    return z ? z->sichtbar : nullptr;
}

// Derives the meters from the table and replaces the rows only if they differ from those shown.
// Without a table, or if the evaluation yields nothing, the list is empty and the old rows
// disappear.
void NebenkostenEinstellungen::zeilenAufbauen() {
    std::vector<Messpunkt> punkte;
    if (auto t = nebenkosten(daten_))
        // Only the meters are used, which do not depend on the moment.
        if (auto a = NebenkostenAuswertung::ausTabelle(*t, Kalender{}, std::chrono::system_clock::time_point{})) punkte = a->punkte;
    // The same meters keep their rows, so that a field being typed in keeps its focus.
    if (punkte == punkte_ && !zeilen_.empty()) {
        werteZeigen();
        return;
    }
    punkte_ = std::move(punkte);
    // The symbol field's parent is the row widget, so deleting it takes the whole row along.
    // deleteLater waits for the event loop, so a slot of one of these widgets that is still
    // running does not lose its sender.
    for (Zeile& z : zeilen_) z.symbol->parentWidget()->deleteLater();
    zeilen_.clear();
    for (const Messpunkt& p : punkte_) {
        auto* reihe = new QWidget(zeilenFeld_);
        reihe->setObjectName(QStringLiteral("Zaehler ") + qt(p.name));
        auto* rl = new QHBoxLayout(reihe);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(10);
        auto* symbol = new QLineEdit(reihe);
        symbol->setFixedWidth(40);
        symbol->setAlignment(Qt::AlignCenter);
        symbol->setAccessibleName(QStringLiteral("Symbol ") + qt(p.name));
        QString titel = qt(p.name);
        if (!p.einheit.empty()) titel += QStringLiteral(" (") + qt(p.einheit) + QLatin1Char(')');
        auto* name = new QLabel(titel, reihe);
        name->setTextFormat(Qt::PlainText);
        auto* mehr = new QCheckBox(QStringLiteral("Mehr ist gut"), reihe);
        mehr->setToolTip(QStringLiteral("Rot und grün vertauschen (z. B. PV)"));
        auto* zeigen = new QCheckBox(QStringLiteral("Sichtbar"), reihe);
        zeigen->setToolTip(QStringLiteral("Ausblenden; die Werte in Nebenkosten.csv bleiben"));
        rl->addWidget(symbol);
        rl->addWidget(name, 1);
        rl->addWidget(mehr);
        rl->addWidget(zeigen);
        zeilenLayout_->addWidget(reihe);
        // The lambdas capture this copy, because p refers to an element of punkte_, which the next
        // rebuild replaces.
        const std::string n = p.name;
        // textEdited is emitted for user input only, so neither the setText below nor the one in
        // werteZeigen leads back in here.
        connect(symbol, &QLineEdit::textEdited, this, [this, symbol, n](const QString& text) {
            const QString kurz = symbolKuerzen(text);
            if (kurz != text) symbol->setText(kurz);
            daten_.zaehlerAendern(Aenderung::emojiSetzen(n, utf8(kurz)));
            werteZeigen();
        });
        connect(mehr, &QCheckBox::clicked, this, [this, n](bool an) {
            daten_.zaehlerAendern(Aenderung::umgedrehtSetzen(n, an));
            werteZeigen();
        });
        connect(zeigen, &QCheckBox::clicked, this, [this, n](bool an) {
            // Ticking removes the stored choice instead of storing false; unticking stores true.
            // werteZeigen reads a missing choice as visible, so both directions show correctly.
            daten_.zaehlerAendern(Aenderung::ausgeblendetSetzen(n, an ? std::nullopt : std::optional<bool>(true)));
            werteZeigen();
        });
        zeilen_.push_back({p, symbol, mehr, zeigen});
    }
    werteZeigen();
}

// Brings the controls in line with the store without causing a write: the spin box is blocked, and
// the rows listen to textEdited and clicked, which setText and setChecked do not emit.
void NebenkostenEinstellungen::werteZeigen() {
    const ZaehlerEinstellungen& e = daten_.zaehler();
    {
        const QSignalBlocker sperre(schwelle_);
        // Clamped before the cast, so a stored value of 130 becomes 100 in the box and a huge one
        // cannot overflow int.
        schwelle_->setValue(static_cast<int>(std::clamp<std::int64_t>(e.schwelle, 0, 100)));
    }
    schwellenText_->setText(QStringLiteral("Gelb bei ± ") + QString::number(e.schwelle) + QStringLiteral(" % vom Durchschnitt"));
    for (const Zeile& z : zeilen_) {
        const QString symbol = qt(daten_.zaehlerEmoji(z.punkt));
        // Setting the same text again would move the cursor to the end while the user is typing,
        // hence the comparison.
        if (z.symbol->text() != symbol) z.symbol->setText(symbol);
        const auto* eintrag = e.eintrag(z.punkt.name);
        // A stored choice wins, even a stored false; only without one does the meter's kind
        // decide, so a producer starts out ticked.
        z.mehr->setChecked(eintrag && eintrag->umgedreht ? *eintrag->umgedreht : z.punkt.istErzeuger());
        z.sichtbar->setChecked(!(eintrag && eintrag->ausgeblendet.value_or(false)));
    }
}

// Checks in turn that the table exists, the name is allowed, the column is new and the write
// succeeds. Each failure shows its message and returns with the input fields untouched.
void NebenkostenEinstellungen::anlegen() {
    auto zeige = [this](const QString& text) {
        meldung_->setText(text);
        meldung_->show();
    };
    const auto tabelle = nebenkosten(daten_);
    if (!tabelle) {
        // Tells a file that cannot be read from one that is absent, as both leave the store
        // without the table.
        const auto fehler = daten_.lesefehlerText("Nebenkosten");
        zeige(fehler ? qt(*fehler) : QStringLiteral("Nebenkosten.csv wurde nicht gefunden."));
        return;
    }
    if (!nameGeht(neuerName_->text(), neueEinheit_->text())) {
        zeige(QStringLiteral("Dieser Name geht nicht: Datum und Uhrzeit sind eigene Spalten, Klammern trennen die Einheit ab."));
        return;
    }
    const auto neu = NebenkostenAuswertung::zaehlerSpalteAnlegen(*tabelle, utf8(neuerName_->text()), utf8(neueEinheit_->text()));
    if (!neu) {
        zeige(QStringLiteral("Diesen Zähler gibt es schon."));
        return;
    }
    if (!daten_.tabelleSchreiben("Nebenkosten", *neu)) {
        // The fields keep their text; the store says what went wrong.
        zeige(qt(daten_.fehler().value_or(std::string("Nebenkosten.csv konnte nicht geschrieben werden."))));
        return;
    }
    // Taken before the fields are cleared below, and trimmed like the name that nameGeht has
    // judged.
    const std::string name(leerzeichenWeg(utf8(neuerName_->text())));
    const std::string emoji = utf8(neuesEmoji_->text());
    daten_.zaehlerAendern(Aenderung::emojiSetzen(name, emoji.empty() ? std::nullopt : std::optional<std::string>(emoji)));
    zeige(QStringLiteral("„") + qt(name) + QStringLiteral("“ ist angelegt."));
    // Clearing emits textChanged, so lesbarkeitZeigen runs and disables the button until a new
    // name is typed. The symbol field keeps its content for the next meter.
    neuerName_->clear();
    neueEinheit_->clear();
}
