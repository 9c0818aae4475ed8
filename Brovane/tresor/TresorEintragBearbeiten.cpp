/*
 * Edits one vault entry, or creates a new one, through a form state f_ that stands between the
 * vault and the widgets. laden fills f_ from the entry and keeps a snapshot in original_, anzeigen
 * copies f_ into the widgets, and the widgets' signals write input back. sichern compares f_ with
 * the snapshot and touches the vault only if they differ. Paging runs sichern, sets the new uuid_,
 * then calls leeren and laden, in that order. OK, Escape and the window's close button go through
 * schliessen, which saves unless the name is blank; a locked vault ends the dialog unsaved through
 * wegOhneSichern.
 */
#include "Brovane/tresor/TresorEintragBearbeiten.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Brovane/tresor/PasswoerterModell.h"
#include "Brovane/tresor/PasswortFeld.h"
#include "Brovane/tresor/TresorFarbe.h"
#include "Brovane/tresor/TresorGenerator.h"
#include "VaultCore/CardNumber.h"
#include "VaultCore/IBAN.h"
#include "VaultCore/KDBXTime.h"
#include "VaultCore/PasswordStrength.h"
#include "VaultCore/Vault.h"
#include "VaultCore/VaultGroup.h"
#include "VaultCore/VaultPair.h"

namespace {

using namespace std::chrono;

// The length comes from the view, so the bytes need no terminating null.
QString qt(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string st(const QString& s) { return s.toStdString(); }

// Without white space and line breaks at both ends.
QString getrimmt(const QString& s) { return s.trimmed(); }
// Without spaces and tabs at both ends (line breaks stay).
QString ohneLeerzeichen(const QString& s) {
    // a and e bound the half-open range that is kept. "  ab " gives a = 2 and e = 4, so mid(2, 2)
    // returns "ab"; a text of blanks only ends with a == e and gives an empty string.
    qsizetype a = 0, e = s.size();
    while (a < e && (s[a] == u' ' || s[a] == u'\t')) ++a;
    while (e > a && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
    return s.mid(a, e - a);
}

// Overwrites the characters before emptying the string, because clear() alone only lets go of the
// buffer and leaves its content as it was.
void wischen(QString& s) {
    s.fill(QChar(0));
    s.clear();
}

// Adds a calendar year in local time, not 365 days: 29 February becomes 28 February of the next
// year. If Qt can't form the later moment, the result is the given moment itself.
sys_seconds inEinemJahr(system_clock::time_point jetzt) {
    const QDateTime t = QDateTime::fromSecsSinceEpoch(duration_cast<seconds>(jetzt.time_since_epoch()).count());
    const QDateTime spaeter = t.addYears(1);
    return sys_seconds(seconds(spaeter.isValid() ? spaeter.toSecsSinceEpoch() : t.toSecsSinceEpoch()));
}

// The same colour as #c95f00 in the style sheets below; change them together.
const QColor orange(0xc9, 0x5f, 0x00);

// Returns a label without a parent; the layout it is added to hands it to its widget. If the
// symbol can't be drawn, a bold "!" takes its place, so the sign is never an empty label.
QLabel* fehltZeichen() {
    auto* l = new QLabel;
    l->setPixmap(getoentesSymbol("exclamationmark.circle.fill", 16, orange));
    if (l->pixmap().isNull()) {
        l->setText(QStringLiteral("!"));
        l->setStyleSheet(QStringLiteral("color: #c95f00; font-weight: bold;"));
    }
    l->setToolTip(QStringLiteral("Fehlt"));
    return l;
}

// Falls back to the desktop theme's icon when the own symbol is missing. That one may be null as
// well, so callers should pair the icon with a text.
QIcon symbolOder(std::string_view name, const char* ersatz) {
    QIcon i = TresorStil::symbol(name);
    return i.isNull() ? QIcon::fromTheme(QString::fromLatin1(ersatz)) : i;
}

}  // namespace

// The switch has no default, so the compiler can warn when a new kind is added without a text
// here.
QString TresorEintragBearbeiten::artText(EntryKind k) {
    switch (k) {
        case EntryKind::password: return QStringLiteral("Passwort");
        case EntryKind::wlan: return QStringLiteral("WLAN");
        case EntryKind::card: return QStringLiteral("Kreditkarte");
        case EntryKind::key: return QStringLiteral("Verschlüsselungsschlüssel");
        case EntryKind::passkey: return QStringLiteral("Passkey");
        case EntryKind::info: return QStringLiteral("Information");
        case EntryKind::banking: return QStringLiteral("Banking");
        case EntryKind::identity: return QStringLiteral("Identität");
        case EntryKind::device: return QStringLiteral("Gerät/Login");
    }
    // Reached only by a value outside the listed kinds, which then shows as an empty text.
    return {};
}

// The order matters: aufbauen creates the widgets that laden fills, and laden looks up the entry
// by uuid_, so uuid_ has to be set first. An empty start means a new entry, placed in defaultGroup
// or, without one, in the root group.
TresorEintragBearbeiten::TresorEintragBearbeiten(PasswoerterModell& session, TresorUmgebung umgebung,
                                                 std::optional<std::string> start,
                                                 std::optional<std::string> defaultGroup,
                                                 std::vector<std::string> reihenfolge, QWidget* eltern)
    : QDialog(eltern),
      session_(session),
      umgebung_(TresorUmgebung::vervollstaendigt(std::move(umgebung))),
      start_(std::move(start)),
      defaultGroup_(std::move(defaultGroup)),
      reihenfolge_(std::move(reihenfolge)) {
    // leeren does the same for later entries; for the first one the suggested expiry date has to
    // be set here, as laden overwrites it only if the entry has an expiry of its own.
    f_.expiry = inEinemJahr(jetzt());
    aufbauen();
    // First showing: the entry of the opener.
    geladen_ = true;
    uuid_ = start_;
    laden();
    // A lock closes the sheet at once, unsaved, its secrets dropped.
    connect(&session_, &PasswoerterModell::tresorChanged, this, [this] {
        // Other changes of the vault leave the form and its unsaved input as they are.
        if (!session_.vault()) wegOhneSichern();
    });
}

// Also covers a dialog that is deleted without being closed. The child widgets still exist while
// this body runs, since the QWidget base destroys them later, so their fields can still be
// emptied. After a normal close it just runs a second time on empty values.
TresorEintragBearbeiten::~TresorEintragBearbeiten() { geheimesLeeren(); }

TresorEintragBearbeiten::Zeitpunkt TresorEintragBearbeiten::jetzt() const { return session_.jetzt(); }

// Builds the widgets once and connects them last, so that filling the kind box and setting
// defaults here triggers no handler. The values come later through anzeigen.
void TresorEintragBearbeiten::aufbauen() {
    setWindowTitle(QStringLiteral("Eintrag bearbeiten"));
    setFixedSize(600, 640);
    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);

    auto* flaeche = new QScrollArea;
    flaeche->setWidgetResizable(true);
    flaeche->setFrameShape(QFrame::NoFrame);
    auto* inhalt = new QWidget;
    auto* form = new QFormLayout(inhalt);
    // Kept as a member because rows are shown and hidden as a whole, label included, through
    // setRowVisible.
    form_ = form;
    form->setContentsMargins(20, 16, 20, 8);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignRight);
    flaeche->setWidget(inhalt);
    spalte->addWidget(flaeche, 1);

    // 1. Kind.
    art_ = new QComboBox;
    art_->setObjectName(QStringLiteral("Art"));
    // The position in the box is the index into EntryKind::allCases. The handler below and
    // anzeigen both rely on this, so the items must not be sorted or filtered.
    for (EntryKind k : EntryKind::allCases) art_->addItem(TresorStil::symbol(k.symbol()), artText(k));
    form->addRow(QStringLiteral("Art"), art_);

    // 2. Warning.
    warnungZeile_ = new QWidget;
    {
        auto* h = new QHBoxLayout(warnungZeile_);
        h->setContentsMargins(0, 0, 0, 0);
        auto* symbol = new QLabel;
        symbol->setPixmap(getoentesSymbol("exclamationmark.triangle.fill", 16, orange));
        h->addWidget(symbol);
        warnungText_ = new QLabel;
        warnungText_->setTextFormat(Qt::PlainText);
        QFont fett = warnungText_->font();
        fett.setWeight(QFont::Medium);
        warnungText_->setFont(fett);
        warnungText_->setStyleSheet(QStringLiteral("color: #c95f00;"));
        h->addWidget(warnungText_, 1);
    }
    form->addRow(warnungZeile_);

    // 3. Name.
    titel_ = new QLineEdit;
    titel_->setPlaceholderText(QStringLiteral("Name"));
    form->addRow(QStringLiteral("Name"), titel_);

    // 4. The kind's own fields.
    artZeilen_ = new QWidget;
    form->addRow(artZeilen_);

    // 5. User name.
    {
        auto* w = new QWidget;
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        benutzer_ = new QLineEdit;
        benutzer_->setPlaceholderText(QStringLiteral("Benutzername"));
        benutzerFehlt_ = fehltZeichen();
        h->addWidget(benutzer_, 1);
        h->addWidget(benutzerFehlt_);
        form->addRow(QStringLiteral("Benutzername"), w);
    }

    // 6. Password.
    {
        auto* w = new QWidget;
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        passwort_ = new GeheimEingabe;
        passwort_->setObjectName(QStringLiteral("Passwort"));
        passwort_->setPlaceholderText(QStringLiteral("Passwort"));
        passwortFehlt_ = fehltZeichen();
        passwortAuge_ = TresorStil::symbolKnopf("eye", QStringLiteral("Zeigen"), QStringLiteral("auge:Passwort"));
        generatorKnopf_ = TresorStil::symbolKnopf("wand.and.stars", QStringLiteral("Generator"), QStringLiteral("Generator"));
        if (generatorKnopf_->icon().isNull()) generatorKnopf_->setText(QStringLiteral("✦"));
        if (passwortAuge_->icon().isNull()) passwortAuge_->setText(QStringLiteral("👁"));
        h->addWidget(passwort_, 1);
        h->addWidget(passwortFehlt_);
        h->addWidget(passwortAuge_);
        h->addWidget(generatorKnopf_);
        form->addRow(QStringLiteral("Passwort"), w);
    }

    // 7. Notes.
    {
        auto* w = new QWidget;
        auto* v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(4);
        notizen_ = new QPlainTextEdit;
        notizen_->setObjectName(QStringLiteral("Notizen"));
        notizen_->setMinimumHeight(110);
        notizen_->setStyleSheet(
            QStringLiteral("QPlainTextEdit#Notizen { border: 1px solid #d1d1d6; border-radius: 6px; padding: 4px; }"));
        v->addWidget(notizen_);
        QLabel* hinweis = TresorStil::text(
            QStringLiteral("Markdown: # Überschrift, - Liste, - [ ] Aufgabe, **fett**, [Link](https://…)"),
            TresorStil::Art::kleinNeben);
        hinweis->setWordWrap(true);
        v->addWidget(hinweis);
        form->addRow(QStringLiteral("Notizen"), w);
    }

    // 8.–10. Website, one-time code, tags.
    webseite_ = new QLineEdit;
    webseite_->setPlaceholderText(QStringLiteral("Webseite"));
    form->addRow(QStringLiteral("Webseite"), webseite_);
    otp_ = new GeheimEingabe;
    otp_->setObjectName(QStringLiteral("Einmalcode"));
    otp_->setPlaceholderText(QStringLiteral("Einmalcode (otpauth://, Base32)"));
    otp_->setToolTip(QStringLiteral("Geheimnis für Zwei-Faktor-Codes (wie Google Authenticator): Der Tresor zeigt dann "
                                    "den 6-stelligen Code, der alle 30 Sekunden wechselt."));
    form->addRow(QStringLiteral("Einmalcode (otpauth://, Base32)"), otp_);
    tags_ = new QLineEdit;
    tags_->setPlaceholderText(QStringLiteral("Tags"));
    form->addRow(QStringLiteral("Tags"), tags_);

    // 11.–12. Expiry.
    laeuftAb_ = new QCheckBox(QStringLiteral("Läuft ab"));
    form->addRow(QString(), laeuftAb_);
    ablauf_ = new QDateEdit;
    ablauf_->setCalendarPopup(true);
    ablauf_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    ablaufZeile_ = ablauf_;
    form->addRow(QStringLiteral("Ablaufdatum"), ablauf_);

    // Buttons.
    auto* knoepfe = new QHBoxLayout;
    knoepfe->setContentsMargins(16, 10, 16, 12);
    papierkorb_ = new QPushButton(symbolOder("trash", "edit-delete"), QStringLiteral("Papierkorb"));
    papierkorb_->setToolTip(QStringLiteral("Eintrag in den Papierkorb legen"));
    zurueck_ = new QPushButton(symbolOder("chevron.left", "go-previous"), QStringLiteral("Zurück"));
    zurueck_->setShortcut(QKeySequence(QStringLiteral("Ctrl+[")));
    zurueck_->setToolTip(QStringLiteral("Sichern und vorherigen Eintrag öffnen (Strg+[)"));
    positionText_ = TresorStil::text(QString(), TresorStil::Art::kleinNeben);
    weiter_ = new QPushButton(symbolOder("chevron.right", "go-next"), QStringLiteral("Weiter"));
    weiter_->setShortcut(QKeySequence(QStringLiteral("Ctrl+]")));
    weiter_->setToolTip(QStringLiteral("Sichern und nächsten Eintrag öffnen (Strg+])"));
    geprueft_ = new QPushButton(symbolOder("checkmark.seal", "checkmark"), QStringLiteral("Geprüft"));
    geprueft_->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    geprueft_->setToolTip(
        QStringLiteral("Sichern, aus „Zu prüfen“ nehmen und nächsten Eintrag öffnen (Strg+G)"));
    teil_ = new QPushButton;
    ok_ = new QPushButton(QStringLiteral("OK"));
    ok_->setDefault(true);
    // In a QDialog push buttons are auto-default, so a focused one would take over the Enter key.
    // With this off, Enter in a text field keeps meaning OK.
    for (QPushButton* k : {papierkorb_, zurueck_, weiter_, geprueft_, teil_}) k->setAutoDefault(false);
    knoepfe->addWidget(papierkorb_);
    knoepfe->addWidget(zurueck_);
    knoepfe->addWidget(positionText_);
    knoepfe->addWidget(weiter_);
    knoepfe->addWidget(geprueft_);
    knoepfe->addWidget(teil_);
    knoepfe->addStretch(1);
    knoepfe->addWidget(ok_);
    spalte->addLayout(knoepfe);

    // Form to state.
    const auto geaendert = [this] {
        if (!fuellt_) aktualisieren();
    };
    connect(art_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // An index of -1 means no selection and must not be used to index allCases.
        if (fuellt_ || i < 0) return;
        f_.kind = EntryKind::allCases[static_cast<std::size_t>(i)];
        // Values typed for the former kind stay in f_.extra, so switching back shows them again.
        artZeilenBauen();
        aktualisieren();
    });
    // Ties a line edit to one member of f_, passed as a pointer to member. The value is stored
    // even while fuellt_ is set; only the refresh is skipped then.
    const auto textFeld = [this, geaendert](QLineEdit* feld, QString Formular::*ziel) {
        connect(feld, &QLineEdit::textChanged, this, [this, geaendert, ziel](const QString& t) {
            f_.*ziel = t;
            geaendert();
        });
    };
    textFeld(titel_, &Formular::title);
    textFeld(benutzer_, &Formular::user);
    textFeld(passwort_, &Formular::password);
    textFeld(webseite_, &Formular::url);
    textFeld(otp_, &Formular::otp);
    textFeld(tags_, &Formular::tags);
    connect(notizen_, &QPlainTextEdit::textChanged, this, [this, geaendert] {
        f_.notes = notizen_->toPlainText();
        geaendert();
    });
    connect(laeuftAb_, &QCheckBox::toggled, this, [this, geaendert](bool an) {
        f_.expires = an;
        // Hiding the row leaves f_.expiry alone, so unticking and ticking again brings back the
        // same date.
        form_->setRowVisible(ablauf_, an);
        geaendert();
    });
    connect(ablauf_, &QDateEdit::dateChanged, this, [this, geaendert](const QDate& d) {
        // The date changes; the time of day of the stored moment stays.
        const QDateTime alt = QDateTime::fromSecsSinceEpoch(f_.expiry.time_since_epoch().count());
        // With a stored moment of 1 March 14:30 and 5 April picked, the result is 5 April 14:30
        // local time. Setting the date in anzeigen therefore leaves the stored time of day intact.
        const QDateTime neu(d, alt.time());
        // If date and time don't form a valid moment, the old expiry stays.
        if (neu.isValid()) f_.expiry = sys_seconds(seconds(neu.toSecsSinceEpoch()));
        geaendert();
    });
    connect(passwortAuge_, &QToolButton::clicked, this, [this] { revealSetzen(!f_.reveal); });
    connect(generatorKnopf_, &QToolButton::clicked, this, &TresorEintragBearbeiten::generatorOeffnen);
    connect(papierkorb_, &QPushButton::clicked, this, &TresorEintragBearbeiten::papierkorbFragen);
    connect(zurueck_, &QPushButton::clicked, this, [this] { blaettern(-1); });
    connect(weiter_, &QPushButton::clicked, this, [this] { blaettern(1); });
    connect(geprueft_, &QPushButton::clicked, this, &TresorEintragBearbeiten::geprueftUndWeiter);
    connect(teil_, &QPushButton::clicked, this, &TresorEintragBearbeiten::teilWechseln);
    connect(ok_, &QPushButton::clicked, this, &TresorEintragBearbeiten::schliessen);
}

// ---- State to form

void TresorEintragBearbeiten::anzeigen() {
    // Stops the kind box from rebuilding its rows and the other handlers from refreshing on each
    // value set below; both are done once after the flag is cleared.
    fuellt_ = true;
    art_->setCurrentIndex(static_cast<int>(std::find(EntryKind::allCases.begin(), EntryKind::allCases.end(),
                                                     EntryKind::Case(f_.kind)) -
                                           EntryKind::allCases.begin()));
    titel_->setText(f_.title);
    benutzer_->setText(f_.user);
    // A new text in a secret field drops its undo history.
    passwort_->zeigenSetzen(f_.reveal);
    passwort_->setText(f_.password);
    notizen_->setPlainText(f_.notes);
    webseite_->setText(f_.url);
    otp_->zeigenSetzen(f_.reveal);
    otp_->setText(f_.otp);
    tags_->setText(f_.tags);
    laeuftAb_->setChecked(f_.expires);
    // toggled is not sent when the box already had this state, so the row's visibility has to be
    // set here as well.
    form_->setRowVisible(ablauf_, f_.expires);
    ablauf_->setDate(QDateTime::fromSecsSinceEpoch(f_.expiry.time_since_epoch().count()).date());
    fuellt_ = false;
    artZeilenBauen();
    aktualisieren();
}

// Rebuilds the rows of the kind's own fields from f_.kind and f_.extra. It runs after loading, on
// a change of kind and whenever a protected field is shown or hidden. The input survives because
// each change is already in f_.extra; cursor position and focus in these rows do not.
void TresorEintragBearbeiten::artZeilenBauen() {
    // These maps hold plain pointers to the widgets that are removed next, so they are emptied
    // first.
    feldEditoren_.clear();
    feldPruefungen_.clear();
    feldAugen_.clear();
    qDeleteAll(artZeilen_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    // A widget can have only one layout; Qt refuses a second one while the old one is still
    // installed.
    delete artZeilen_->layout();
    artForm_ = new QFormLayout(artZeilen_);
    artForm_->setContentsMargins(0, 0, 0, 0);
    artForm_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    artForm_->setLabelAlignment(Qt::AlignRight);
    for (const EntryKind::Field& feld : f_.kind.fields()) {
        const std::string key = feld.key;
        const QString label = qt(feld.label);
        // operator[] adds an empty value for a key not seen before. formularStand treats missing
        // and empty alike, so this alone does not count as a change.
        QString& wert = f_.extra[key];
        if (!feld.choices.empty()) {
            auto* wahl = new QComboBox;
            wahl->setObjectName(qt(key));
            for (const std::string& c : feld.choices) wahl->addItem(qt(c));
            // A stored value that isn't among the choices gets an item of its own. Without it
            // nothing would be selected and the user couldn't see what is stored.
            if (!wert.isEmpty() && wahl->findText(wert) < 0) wahl->addItem(wert);
            // A shown choice is never empty: the first one stands for nothing chosen.
            if (wert.isEmpty()) wert = qt(feld.choices.front());
            wahl->setCurrentIndex(wahl->findText(wert));
            connect(wahl, &QComboBox::currentTextChanged, this, [this, key](const QString& t) {
                f_.extra[key] = t;
                aktualisieren();
            });
            artForm_->addRow(label, wahl);
            feldEditoren_[key] = wahl;
            continue;
        }
        // Unprotected fields are always readable. A protected one is readable if the whole form is
        // revealed or its own key is in f_.offen.
        const bool klar = !feld.isProtected || f_.reveal || f_.offen.count(key);
        auto* w = new QWidget;
        auto* v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        auto* h = new QHBoxLayout;
        h->setContentsMargins(0, 0, 0, 0);
        QLineEdit* eingabe = nullptr;
        if (feld.isProtected) {
            auto* g = new GeheimEingabe;
            g->zeigenSetzen(klar);
            eingabe = g;
            if (klar) {
                QFont mono(QStringLiteral("monospace"));
                mono.setStyleHint(QFont::Monospace);
                g->setFont(mono);
            }
        } else {
            eingabe = new QLineEdit;
        }
        eingabe->setObjectName(qt(key));
        eingabe->setPlaceholderText(label);
        eingabe->setText(wert);
        h->addWidget(eingabe, 1);
        if (feld.isProtected) {
            QToolButton* auge = TresorStil::symbolKnopf(klar ? "eye.slash" : "eye",
                                                        klar ? QStringLiteral("Verbergen") : QStringLiteral("Zeigen"),
                                                        qt("auge:" + key));
            if (auge->icon().isNull()) auge->setText(QStringLiteral("👁"));
            connect(auge, &QToolButton::clicked, this, [this, key] { feldZeigenUmschalten(key); });
            h->addWidget(auge);
            feldAugen_[key] = auge;
        }
        v->addLayout(h);
        // A hidden field gets no check line, so brand, check digit and expiry are shown only
        // together with the value they are about.
        if (klar && (key == "Kartennummer" || key == "IBAN" || key == "Gültig bis")) {
            QLabel* pruefung = TresorStil::text(QString(), TresorStil::Art::kleinNeben);
            pruefung->setObjectName(qt("pruefung:" + key));
            v->addWidget(pruefung);
            feldPruefungen_[key] = pruefung;
        }
        // Connected after setText, so filling the field doesn't trigger it. Only the check lines
        // are refreshed, because the warning and the buttons don't depend on these extra values.
        connect(eingabe, &QLineEdit::textChanged, this, [this, key](const QString& t) {
            f_.extra[key] = t;
            pruefungenAktualisieren();
        });
        artForm_->addRow(label, w);
        feldEditoren_[key] = eingabe;
    }
    // Kinds without fields of their own would otherwise leave an empty row with its spacing in the
    // form.
    form_->setRowVisible(artZeilen_, !f_.kind.fields().empty());
    pruefungenAktualisieren();
}

// Walks only over the check lines that artZeilenBauen created, so hidden fields are skipped. An
// empty card number or IBAN gives no text, and a label without text is hidden.
void TresorEintragBearbeiten::pruefungenAktualisieren() {
    for (auto& [key, label] : feldPruefungen_) {
        const QString wert = f_.extra[key];
        const std::string w = st(wert);
        QString text;
        TresorStil::Art art = TresorStil::Art::kleinNeben;
        QString farbe;
        if (key == "Kartennummer" && !wert.isEmpty()) {
            if (CardNumber::isValid(w)) {
                // A number with a right check digit but no known brand is shown as "Karte".
                text = qt(CardNumber::brand(w).value_or("Karte")) + QStringLiteral(" · Prüfziffer stimmt");
            } else {
                text = QStringLiteral("Prüfziffer stimmt nicht – bitte Nummer prüfen");
                art = TresorStil::Art::kleinOrange;
            }
        } else if (key == "IBAN" && !wert.isEmpty()) {
            if (IBAN::isValid(w)) {
                text = QStringLiteral("Prüfsumme stimmt");
            } else {
                text = QStringLiteral("Prüfsumme stimmt nicht – bitte IBAN prüfen");
                art = TresorStil::Art::kleinOrange;
            }
        } else if (key == "Gültig bis" && f_.kind == EntryKind::card) {
            // Today's date in UTC, since floor<days> works on the system clock without a time
            // zone.
            const auto heute = year_month_day(floor<days>(jetzt()));
            // A date that can't be judged gives no value and counts as not expired, so half-typed
            // input shows no note.
            if (CardNumber::isExpired(w, heute).value_or(false)) {
                text = QStringLiteral("Abgelaufen");
                farbe = QStringLiteral("#d70015");
            }
        }
        TresorStil::anwenden(label, art);
        // The red has to come after anwenden, as the later style sheet replaces the earlier one.
        if (!farbe.isEmpty()) label->setStyleSheet(QStringLiteral("color: %1;").arg(farbe));
        label->setText(text);
        label->setVisible(!text.isEmpty());
    }
}

// Brings warning, missing signs and buttons in line with f_, the list and the stored entry. It
// changes no input, so it may run after every keystroke.
void TresorEintragBearbeiten::aktualisieren() {
    const QString w = warnung();
    warnungText_->setText(w);
    form_->setRowVisible(warnungZeile_, !w.isEmpty());
    benutzerFehlt_->setVisible(f_.kind.hasUserName() && getrimmt(f_.user).isEmpty());
    passwortFehlt_->setVisible(f_.kind.hasPassword() && getrimmt(f_.password).isEmpty());
    passwortAuge_->setIcon(TresorStil::symbol(f_.reveal ? "eye.slash" : "eye"));
    passwortAuge_->setToolTip(f_.reveal ? QStringLiteral("Verbergen") : QStringLiteral("Zeigen"));

    const bool leer = titelLeer();
    const std::optional<std::size_t> pos = position();
    // Paging needs an entry that exists and at least two in the list; a new entry shows no paging
    // buttons.
    const bool blaettern = reihenfolge_.size() > 1 && uuid_.has_value();
    papierkorb_->setVisible(uuid_.has_value());
    zurueck_->setVisible(blaettern);
    weiter_->setVisible(blaettern);
    positionText_->setVisible(blaettern && pos);
    // The index starts at 0 and the text at 1: the last of three has index 2 and shows "3 / 3".
    // Weiter is then off because 2 + 1 < 3 is false.
    if (pos)
        positionText_->setText(QString::number(*pos + 1) + QStringLiteral(" / ") + QString::number(reihenfolge_.size()));
    // Paging saves first, and an entry must not be saved with a blank name, so both directions are
    // locked until there is one. A disabled button ignores its shortcut too.
    zurueck_->setEnabled(pos && *pos > 0 && !leer);
    weiter_->setEnabled(pos && *pos + 1 < reihenfolge_.size() && !leer);

    const std::optional<VaultEntry> e = uuid_ ? session_.eintrag(*uuid_) : std::nullopt;
    // Two sources count here: the stored entry, which may need a review, and the warning about
    // what is in the form right now, even if unsaved.
    geprueft_->setVisible(uuid_.has_value() &&
                          ((e && e->needsReview(session_.schwachpruefung().schwach(*e).value_or(false))) ||
                           !w.isEmpty()));
    geprueft_->setEnabled(!leer);
    const bool geheim = imGeheimenTeil();
    // Moving between the parts makes sense only while the secret part is open and the entry is
    // already stored.
    teil_->setVisible(session_.secret() && uuid_ && e);
    teil_->setText(geheim ? QStringLiteral("Allgemein") : QStringLiteral("Geheim"));
    teil_->setIcon(symbolOder(geheim ? "lock.open" : "lock.fill", geheim ? "object-unlocked" : "object-locked"));
    teil_->setToolTip(geheim ? QStringLiteral("In den allgemeinen Teil verschieben")
                             : QStringLiteral("In den geheimen Teil verschieben (nur mit dem zweiten Passwort sichtbar)"));
    // An existing entry can't be confirmed with a blank name. For a new one OK stays on and closes
    // without creating anything.
    ok_->setEnabled(!(leer && uuid_));
}

// ---- Operations

std::vector<std::string> TresorEintragBearbeiten::formularStand() const {
    std::vector<std::string> s{st(f_.title), st(f_.user), st(f_.password), st(f_.url), st(f_.notes),
                               st(f_.otp),   st(f_.tags), f_.group};
    // Without expiry the date is left out, so the suggested date, which depends on the current
    // time, never looks like a change.
    s.push_back(f_.expires ? KDBXTime::encode(f_.expiry) : std::string());
    s.emplace_back(f_.kind.rawValue());
    // Covers the fields of all kinds, not just the current one, so the list has the same length
    // and order whichever kind is chosen.
    for (EntryKind k : EntryKind::allCases)
        for (const EntryKind::Field& feld : k.fields()) {
            const auto it = f_.extra.find(feld.key);
            s.push_back(feld.key + "=" + (it == f_.extra.end() ? std::string() : st(it->second)));
        }
    return s;
}

// Returns the first warning that applies, or an empty text. Missing values come before weakness,
// and a user name is asked for only if the kind has one.
QString TresorEintragBearbeiten::warnung() const {
    const bool passwortFehlt = f_.kind.hasPassword() && getrimmt(f_.password).isEmpty();
    if (f_.kind.hasUserName()) {
        const bool benutzerFehlt = getrimmt(f_.user).isEmpty();
        if (benutzerFehlt && passwortFehlt) return QStringLiteral("Benutzer und Passwort fehlen");
        if (passwortFehlt) return QStringLiteral("Passwort fehlt");
        if (benutzerFehlt) return QStringLiteral("Benutzer fehlt");
    } else if (passwortFehlt) {
        return QStringLiteral("Passwort fehlt");
    }
    if (f_.kind.checksStrength() && !getrimmt(f_.password).isEmpty() && PasswordStrength::isWeak(st(f_.password)))
        return QStringLiteral("Passwort schwach");
    return {};
}

// A name of spaces and tabs counts as blank. schliessen, teilWechseln and the buttons use this to
// decide whether saving is possible.
bool TresorEintragBearbeiten::titelLeer() const { return ohneLeerzeichen(f_.title).isEmpty(); }

// Place of the shown entry in the opener's list. There is none for a new entry or for one that
// isn't in the list, and paging is then off.
std::optional<std::size_t> TresorEintragBearbeiten::position() const {
    if (!uuid_) return std::nullopt;
    const auto it = std::find(reihenfolge_.begin(), reihenfolge_.end(), *uuid_);
    if (it == reihenfolge_.end()) return std::nullopt;
    return static_cast<std::size_t>(it - reihenfolge_.begin());
}

bool TresorEintragBearbeiten::imGeheimenTeil() const {
    return uuid_ && session_.secret() && session_.secret()->entryByUUID(*uuid_).has_value();
}

// Wipes f_ and sets it back to an empty password entry. It has to run before laden for another
// entry: laden sets the expiry only if there is one and takes over only non-empty extra fields, so
// the rest would be carried over from the entry before. The group stays, as laden sets it in both
// of its branches.
void TresorEintragBearbeiten::leeren() {
    wischen(f_.title);
    wischen(f_.user);
    wischen(f_.password);
    wischen(f_.url);
    wischen(f_.notes);
    wischen(f_.otp);
    wischen(f_.tags);
    f_.expires = false;
    f_.expiry = inEinemJahr(jetzt());
    f_.reveal = false;
    f_.kind = EntryKind::password;
    for (auto& [k, v] : f_.extra) wischen(v);
    f_.extra.clear();
    f_.offen.clear();
}

// Fills f_ from the entry with uuid_, or prepares a new one if there is no such entry. It expects
// f_ to be freshly emptied by leeren.
void TresorEintragBearbeiten::laden() {
    const std::shared_ptr<Vault> allgemein = session_.vault();
    if (!allgemein) return;
    const std::optional<VaultEntry> e = uuid_ ? session_.eintrag(*uuid_) : std::nullopt;
    const std::shared_ptr<Vault> halter = e ? session_.tresorFuerEintrag(*e) : nullptr;
    if (e && halter) {
        f_.title = qt(e->title());
        f_.user = qt(e->userName());
        f_.url = qt(e->url());
        f_.notes = qt(e->notes());
        f_.password = qt(e->fieldValue("Password"));
        f_.otp = qt(e->fieldValue("otp"));
        QStringList tags;
        for (const std::string& t : e->tags()) tags << qt(t);
        f_.tags = tags.join(QStringLiteral(", "));
        if (const auto ablauf = e->expiryTime()) {
            f_.expires = true;
            f_.expiry = *ablauf;
        }
        // The group is looked up in the part that holds the entry; an entry without a parent group
        // is taken as lying in that part's root.
        const std::optional<VaultGroup> eltern = halter->parentGroup(e->node);
        f_.group = eltern ? eltern->uuid() : VaultGroup{halter->rootGroup()}.uuid();
        f_.kind = e->kind();
        // Reads the fields of every kind, not just the entry's own, so values left from another
        // kind reappear when the user switches to it.
        for (EntryKind k : EntryKind::allCases)
            for (const EntryKind::Field& feld : k.fields()) {
                const std::string wert = e->fieldValue(feld.key);
                if (!wert.empty()) f_.extra[feld.key] = qt(wert);
            }
    } else {
        f_.group = defaultGroup_ ? *defaultGroup_ : VaultGroup{allgemein->rootGroup()}.uuid();
    }
    // Taken once all stored values are in f_; sichern later measures changes against it.
    original_ = formularStand();
    anzeigen();
}

// Writes f_ into the given entry, which may be a new one or one whose old state goes into the
// history. Fields that belong only to other kinds are not touched and stay in the entry.
void TresorEintragBearbeiten::felderSchreiben(const VaultEntry& entry, bool passwortGeaendert) const {
    entry.setFieldValue("Title", st(f_.title));
    entry.setFieldValue("UserName", st(f_.user));
    entry.setProtectedValue("Password", st(f_.password));
    entry.setFieldValue("URL", st(f_.url));
    entry.setFieldValue("Notes", st(f_.notes));
    // A password entry carries no kind item; entries without one read as passwords.
    if (f_.kind == EntryKind::password)
        entry.setCustomData(EntryKind::customDataKey, std::nullopt);
    else
        entry.setKind(f_.kind);
    for (const EntryKind::Field& feld : f_.kind.fields()) {
        const auto it = f_.extra.find(feld.key);
        const std::string wert = it == f_.extra.end() ? std::string() : st(getrimmt(it->second));
        // An emptied field is removed rather than stored as an empty value.
        if (wert.empty())
            entry.removeField(feld.key);
        else if (feld.isProtected)
            entry.setProtectedValue(feld.key, wert);
        else
            entry.setFieldValue(feld.key, wert);
    }
    const QString otp = getrimmt(f_.otp);
    if (otp.isEmpty()) {
        entry.removeField("otp");
    } else if (!otp.toLower().startsWith(QStringLiteral("otpauth://"))) {
        QString ohne = otp;
        ohne.remove(u' ');
        entry.setProtectedValue("otp", "otpauth://totp/?secret=" + st(ohne));
    } else {
        entry.setProtectedValue("otp", st(otp));
    }
    QStringList tags;
    // The form separates tags by commas, the vault by semicolons. "a, ,b " is stored as "a;b",
    // since blank parts are dropped.
    for (const QString& t : f_.tags.split(u','))
        if (const QString s = ohneLeerzeichen(t); !s.isEmpty()) tags << s;
    entry.node->ensureChild("Tags")->text = st(tags.join(u';'));
    // Has to follow the field writes above, so that completeness is judged by the new values.
    if (entry.isMarkedForReview() && !entry.isIncomplete()) entry.setMarkedForReview(false);
    // A review applied to the former password, so a new one has to be reviewed again.
    if (passwortGeaendert) entry.clearReviewed();
    const XMLNodePtr times = entry.node->ensureChild("Times");
    times->ensureChild("Expires")->text = f_.expires ? "True" : "False";
    // Without expiry only the flag is changed; a moment stored earlier stays in the entry.
    if (f_.expires) times->ensureChild("ExpiryTime")->text = KDBXTime::encode(f_.expiry);
}

// Writes the form to the vault if it differs from original_, and moves the entry if its group has
// changed. original_ is not renewed here, so the caller must afterwards load an entry again or
// close. A blank name is not checked either; that is up to the callers and the button states.
void TresorEintragBearbeiten::sichern() {
    const std::vector<std::string> stand = formularStand();
    if (stand == original_) return;
    // Leaves out the group at index 7, so that a mere change of group moves the entry without
    // adding a version to its history.
    auto ohneGruppe = [](std::vector<std::string> s) {
        if (s.size() > 7) s.erase(s.begin() + 7);
        return s;
    };
    const bool inhaltGeaendert = ohneGruppe(stand) != ohneGruppe(original_);
    // Without a usable snapshot the password counts as changed.
    const bool passwortGeaendert = original_.size() < 3 || stand[2] != original_[2];
    const std::shared_ptr<Vault> allgemein = session_.vault();
    if (!allgemein) return;
    const Zeitpunkt nun = jetzt();
    // A group that belongs to no open part falls back to the general part, and one that isn't
    // found there to the root group.
    std::shared_ptr<Vault> ziel = session_.tresorFuerGruppe(f_.group);
    if (!ziel) ziel = allgemein;
    const std::optional<VaultGroup> g = ziel->groupByUUID(f_.group);
    const XMLNodePtr zielGruppe = g ? g->node : ziel->rootGroup();

    const std::optional<VaultEntry> e = uuid_ ? session_.eintrag(*uuid_) : std::nullopt;
    const std::shared_ptr<Vault> halter = e ? session_.tresorFuerEintrag(*e) : nullptr;
    PasswoerterModell::Aenderung aenderung;
    if (e && halter) {
        // The fields are written inside the callback, in one step with the history version. This
        // comes before any move, while the entry is still in halter.
        if (inhaltGeaendert)
            halter->addHistorySnapshot(*e, [&](const VaultEntry& x) { felderSchreiben(x, passwortGeaendert); }, nun);
        if (halter == ziel) {
            const std::optional<VaultGroup> eltern = halter->parentGroup(e->node);
            if (!eltern || eltern->uuid() != VaultGroup{zielGruppe}.uuid())
                halter->moveNode(e->node, zielGruppe, nun);
            else
                // Still in its place: the list updates this one row.
                aenderung = {PasswoerterModell::Aenderung::Art::eintrag, *uuid_};
        } else {
            // The target group lies in the other part, so the entry has to change vaults and not
            // just its parent node.
            VaultPair::moveEntryToVault(*halter, e->node, *ziel, zielGruppe, nun);
        }
    } else {
        // Created with its name only; felderSchreiben then fills in the rest, so new and existing
        // entries share the same rules for writing.
        const VaultEntry neu{ziel->addEntry(st(f_.title), "", "", "", "", zielGruppe, nun)};
        felderSchreiben(neu, passwortGeaendert);
    }
    // aenderung keeps its default value unless the entry stayed in its place; only then is the
    // change limited to one row.
    session_.aenderungSpeichern(std::move(aenderung));
}

// The common way out with saving. Input under a blank name is dropped.
void TresorEintragBearbeiten::schliessen() {
    if (!titelLeer()) sichern();
    // Set before accept, so that a close event sent while closing is let through instead of
    // starting this again.
    zu_ = true;
    geheimesLeeren();
    QDialog::accept();
}

// Escape ends up here in a QDialog; it saves like OK and does not discard the input.
void TresorEintragBearbeiten::reject() { schliessen(); }

void TresorEintragBearbeiten::closeEvent(QCloseEvent* e) {
    if (zu_) {
        e->accept();
        return;
    }
    // The event is refused and the dialog closes itself through accept instead, so that the
    // window's close button also saves and wipes.
    e->ignore();
    schliessen();
}

// The way out when the vault is locked: there is nothing left to save to.
void TresorEintragBearbeiten::wegOhneSichern() {
    if (zu_) return;
    zu_ = true;
    // The generator window belongs to this dialog and must not stay open behind it.
    if (popover_) popover_->reject();
    geheimesLeeren();
    // Calls the base class on purpose, since the own reject would try to save.
    QDialog::reject();
}

// Empties f_ and the secret input fields, including the protected ones of the current kind. Plain
// fields such as the name keep their text in the widget.
void TresorEintragBearbeiten::geheimesLeeren() {
    leeren();
    passwort_->leeren();
    otp_->leeren();
    for (auto& [key, w] : feldEditoren_)
        if (auto* g = qobject_cast<GeheimEingabe*>(w)) g->leeren();
}

void TresorEintragBearbeiten::blaettern(int versatz) {
    const std::optional<std::size_t> pos = position();
    if (!pos) return;
    // Signed arithmetic, so that stepping back from index 0 gives -1 and is caught below; unsigned
    // it would wrap around to a huge index.
    const auto neu = static_cast<std::ptrdiff_t>(*pos) + versatz;
    if (neu < 0 || neu >= static_cast<std::ptrdiff_t>(reihenfolge_.size())) return;
    // Must run before uuid_ changes, because sichern writes to the entry uuid_ names.
    sichern();
    uuid_ = reihenfolge_[static_cast<std::size_t>(neu)];
    leeren();
    laden();
}

void TresorEintragBearbeiten::geprueftUndWeiter() {
    if (!uuid_) return;
    // Saving comes before marking: with a changed password felderSchreiben clears the review,
    // which would undo a mark set earlier.
    sichern();
    // Fetched again after saving, as saving may have moved the entry to another part.
    if (const std::optional<VaultEntry> e = session_.eintrag(*uuid_); e && session_.tresorFuerEintrag(*e)) {
        e->markReviewed(jetzt());
        session_.aenderungSpeichern({PasswoerterModell::Aenderung::Art::eintrag, *uuid_});
    }
    const std::optional<std::size_t> pos = position();
    if (pos && *pos + 1 < reihenfolge_.size()) {
        uuid_ = reihenfolge_[*pos + 1];
        leeren();
        laden();
    } else {
        // The last entry, or one that isn't in the list, has no next one, so the dialog closes.
        zu_ = true;
        geheimesLeeren();
        QDialog::accept();
    }
}

void TresorEintragBearbeiten::teilWechseln() {
    if (!uuid_) return;
    const std::string uuid = *uuid_;
    const bool geheim = imGeheimenTeil();
    // With a blank name the edits are dropped, but the stored entry is still moved.
    if (!titelLeer()) sichern();
    session_.inTeilVerschieben({uuid}, !geheim);
    session_.setToast(geheim ? QStringLiteral("In den allgemeinen Teil verschoben")
                             : QStringLiteral("In den geheimen Teil verschoben"));
    // The form follows the entry: its group and snapshot are now those of the other part.
    leeren();
    laden();
}

// Returns true only if the user agreed. The question shows the name as it is in the form, which
// may not be saved yet.
bool TresorEintragBearbeiten::papierkorbFragen() {
    TresorUmgebung::Frage f;
    f.titel = QStringLiteral("„") + f_.title + QStringLiteral("“ in den Papierkorb legen?");
    f.text = f.titel;
    f.informativ = QStringLiteral("Aus dem Papierkorb lässt er sich zurückholen.");
    f.handeln = QStringLiteral("In den Papierkorb");
    f.kritisch = true;
    if (!umgebung_.nachfrage(this, f)) return false;
    inPapierkorb();
    return true;
}

// The entry to show once the one at pos is gone: the next one, otherwise the one before. For three
// entries, index 0 gives entry 1 and index 2 also gives entry 1; a single entry gives none, and
// the dialog then closes.
std::optional<std::string> TresorEintragBearbeiten::nachfolger(std::optional<std::size_t> pos) const {
    if (!pos) return std::nullopt;
    if (*pos + 1 < reihenfolge_.size()) return reihenfolge_[*pos + 1];
    if (*pos >= 1 && *pos - 1 < reihenfolge_.size()) return reihenfolge_[*pos - 1];
    return std::nullopt;
}

// Moves the stored entry to the recycle bin without saving the form first, so unsaved edits are
// lost.
void TresorEintragBearbeiten::inPapierkorb() {
    if (!uuid_) return;
    const std::optional<VaultEntry> e = session_.eintrag(*uuid_);
    const std::shared_ptr<Vault> halter = e ? session_.tresorFuerEintrag(*e) : nullptr;
    if (!e || !halter) return;
    // Worked out before the entry is removed from reihenfolge_, because position would no longer
    // find it afterwards.
    const std::optional<std::string> naechster = nachfolger(position());
    halter->moveToRecycleBin(e->node, jetzt());
    session_.aenderungSpeichern();
    const std::string weg = *uuid_;
    std::erase(reihenfolge_, weg);
    if (naechster) {
        uuid_ = naechster;
        leeren();
        laden();
    } else {
        zu_ = true;
        geheimesLeeren();
        QDialog::accept();
    }
}

void TresorEintragBearbeiten::feldZeigenUmschalten(const std::string& key) {
    // While the whole form is revealed, the eye of a single field hides everything, not just that
    // field.
    if (f_.reveal) {
        f_.offen.clear();
        revealSetzen(false);
        return;
    }
    // erase returns 0 if the key wasn't in the set; only then is it added. The two calls together
    // form a toggle.
    if (!f_.offen.erase(key)) f_.offen.insert(key);
    artZeilenBauen();
}

// Shows or hides all secrets together. Hiding also closes fields opened one by one, and the kind's
// rows are rebuilt because their masking is set when they are built.
void TresorEintragBearbeiten::revealSetzen(bool an) {
    f_.reveal = an;
    if (!an) f_.offen.clear();
    passwort_->zeigenSetzen(an);
    otp_->zeigenSetzen(an);
    if (an) {
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        passwort_->setFont(mono);
    } else {
        passwort_->setFont(QFont());
    }
    artZeilenBauen();
    aktualisieren();
}

void TresorEintragBearbeiten::generatorOeffnen() {
    // One generator window at a time; the pointer is cleared again when it finishes.
    if (popover_) return;
    // The callback is kept by the other window, so it checks through a QPointer that this dialog
    // still exists.
    QPointer<TresorEintragBearbeiten> selbst(this);
    popover_ = new TresorGeneratorPopover(session_, [selbst](const QString& wert) {
        if (!selbst || wert.isEmpty()) return;
        // setText also updates f_.password through textChanged, so the value needs no second
        // assignment. It is then revealed so the user can see what was taken over.
        selbst->passwort_->setText(wert);
        selbst->revealSetzen(true);
        if (selbst->popover_) selbst->popover_->accept();
    }, this);
    connect(popover_, &QDialog::finished, this, [this] {
        // deleteLater, because the window is still busy sending its own signal and must not be
        // destroyed at this point.
        popover_->deleteLater();
        popover_ = nullptr;
    });
    popover_->adjustSize();
    // Places the window under the button with their right edges aligned: a button 30 wide and a
    // window 300 wide give an x offset of -270. adjustSize has to come first, as the width is used
    // here.
    const QPoint unten = generatorKnopf_->mapToGlobal(QPoint(generatorKnopf_->width() - popover_->width(),
                                                             generatorKnopf_->height()));
    popover_->move(unten);
    popover_->show();
}

// Returns null if the current kind has no such field. The pointer is good only until the next
// artZeilenBauen, so don't keep it; the same goes for the two lookups below.
QWidget* TresorEintragBearbeiten::feldEditor(const std::string& key) const {
    const auto it = feldEditoren_.find(key);
    return it == feldEditoren_.end() ? nullptr : it->second;
}

// Also null while the field is hidden, since its check line then isn't created.
QLabel* TresorEintragBearbeiten::feldPruefung(const std::string& key) const {
    const auto it = feldPruefungen_.find(key);
    return it == feldPruefungen_.end() ? nullptr : it->second;
}

QToolButton* TresorEintragBearbeiten::feldAuge(const std::string& key) const {
    const auto it = feldAugen_.find(key);
    return it == feldAugen_.end() ? nullptr : it->second;
}
