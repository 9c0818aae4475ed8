#include "Brovane/dokumente/NotizListeAnsicht.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <sys/stat.h>
#include <utility>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/dokumente/DokumenteModell.h"
#include "Brovane/dokumente/MarkdownAnsicht.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/dokumente/Umbenennen.h"
#include "plattform/Dateikoordinator.h"

namespace {

constexpr std::string_view bomBytes = "\xEF\xBB\xBF";
// Far above what the editor is handed (5,000,000 bytes), and still a bound.
constexpr std::size_t leseGrenze = 64u * 1024 * 1024;

QString qs(const std::string& s) { return QString::fromStdString(s); }

std::string name(const std::filesystem::path& p) { return p.filename().string(); }

struct Gelesen {
    std::string text;  // without byte-order mark, line ends as in the file
    bool bom = false;
    std::optional<QString> fehler;
};

// A missing file reads as the empty text.
Gelesen auslesen(const std::optional<std::string>& roh) {
    Gelesen g;
    if (!roh) return g;
    std::string_view v(*roh);
    if (v.substr(0, bomBytes.size()) == bomBytes) {
        g.bom = true;
        v.remove_prefix(bomBytes.size());
    }
    if (!Unicode::istGueltigesUtf8(v)) {
        g.fehler = QStringLiteral("Die Datei ist nicht als UTF-8 lesbar.");
        return g;
    }
    if (v.find('\0') != std::string_view::npos) {
        g.fehler = QStringLiteral("Die Datei enthält Nullzeichen.");
        return g;
    }
    g.text = v;
    return g;
}

// The block separators the editor's document makes of a text: CR LF, LF, a lone CR, U+2029
// and the frame marks U+FDD0 and U+FDD1. Everything else, U+00A0 and U+2028 included, stays.
bool trennt(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) ||
           c == QChar(0xFDD1);
}

// The length of the line end that starts at i, 0 for none.
qsizetype umbruchLaenge(const QString& t, qsizetype i) {
    if (!trennt(t[i])) return 0;
    return t[i] == QLatin1Char('\r') && i + 1 < t.size() && t[i + 1] == QLatin1Char('\n') ? 2 : 1;
}

// The text as the editor's document holds it: each line end one paragraph separator.
QString alsDokument(const QString& text) {
    QString d;
    d.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = umbruchLaenge(text, i);
        d += n ? QChar(QChar::ParagraphSeparator) : text[i];
        if (n == 2) ++i;
    }
    return d;
}

// Appends a piece; a lone CR that would run into a following LF and make one line end of two
// becomes CR LF.
void anfuegen(QString& aus, QStringView stueck) {
    if (!stueck.isEmpty() && stueck.front() == QLatin1Char('\n') && aus.endsWith(QLatin1Char('\r'))) aus += QLatin1Char('\n');
    aus += stueck;
}

// The text's first line end when it is LF, CR LF or a lone CR; else LF.
QString ersterUmbruch(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (const qsizetype n = umbruchLaenge(text, i)) {
            const QString u = text.mid(i, n);
            return u.front() == QLatin1Char('\n') || u.front() == QLatin1Char('\r') ? u : QStringLiteral("\n");
        }
    return QStringLiteral("\n");
}

// The block format property that marks a block's line end.
constexpr int umbruchMarke = QTextFormat::UserProperty + 1;

}  // namespace

QString NotizListeAnsicht::mitEingabe(const QString& alt, const QString& dokument, int ab, const QString& getippt,
                                      const std::function<std::optional<QString>(qsizetype)>& umbruchBei) {
    // Only the stretch the user changed is taken from the document: outside it the old text
    // keeps its line ends and the characters a plain-text round trip would convert.
    const QString form = alsDokument(alt);
    const qsizetype grenze = std::min(form.size(), dokument.size());
    qsizetype vorn = 0;
    const qsizetype vornBis = std::clamp<qsizetype>(ab, 0, grenze);
    while (vorn < vornBis && form[vorn] == dokument[vorn]) ++vorn;
    qsizetype hinten = 0;
    while (hinten < grenze - vorn && form[form.size() - 1 - hinten] == dokument[dokument.size() - 1 - hinten]) ++hinten;
    // A line end right at the stretch is taken from the document too: what it remembers there
    // puts back a line end that had to change when its neighbour went (a lone CR before an LF).
    if (umbruchBei && vorn > 0 && form[vorn - 1] == QChar::ParagraphSeparator) --vorn;
    if (umbruchBei && hinten > 0 && form[form.size() - hinten] == QChar::ParagraphSeparator) --hinten;
    // The same stretches in the text: a CR LF is one character of the document.
    qsizetype textVorn = 0;
    for (qsizetype k = 0; k < vorn; ++k) textVorn += std::max<qsizetype>(umbruchLaenge(alt, textVorn), 1);
    qsizetype textHinten = 0;
    for (qsizetype k = 0; k < hinten; ++k) {
        const qsizetype i = alt.size() - 1 - textHinten;
        textHinten += alt[i] == QLatin1Char('\n') && i > 0 && alt[i - 1] == QLatin1Char('\r') ? 2 : 1;
    }
    QString aus = alt.left(textVorn);
    aus.reserve(alt.size() + std::max<qsizetype>(dokument.size() - form.size(), 0) * 2 + 2);
    qsizetype stueck = vorn;
    for (qsizetype i = vorn; i < dokument.size() - hinten; ++i) {
        if (dokument[i] != QChar::ParagraphSeparator) continue;
        anfuegen(aus, QStringView(dokument).mid(stueck, i - stueck));
        std::optional<QString> umbruch = umbruchBei ? umbruchBei(i) : std::nullopt;
        anfuegen(aus, umbruch ? *umbruch : getippt);
        stueck = i + 1;
    }
    anfuegen(aus, QStringView(dokument).mid(stueck, dokument.size() - hinten - stueck));
    anfuegen(aus, QStringView(alt).mid(alt.size() - textHinten));
    return aus;
}

QString NotizListeAnsicht::rohwert(Modus m) {
    return m == Modus::ansicht ? QStringLiteral("Ansicht") : QStringLiteral("Bearbeiten");
}

std::optional<NotizListeAnsicht::Dateistand> NotizListeAnsicht::dateistand(const Pfad& datei) {
    struct stat st {};
    if (::stat(datei.c_str(), &st) != 0) return std::nullopt;
    Dateistand d;
    d.zeitNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    d.groesse = static_cast<std::uintmax_t>(st.st_size);
    d.inode = static_cast<std::uintmax_t>(st.st_ino);
    return d;
}

NotizListeAnsicht::NotizListeAnsicht(TilomaDaten& daten, Pfad url, bool markdown, QWidget* eltern)
    : NotizListeAnsicht(daten, std::move(url), markdown, Umgebung{}, eltern) {}

NotizListeAnsicht::NotizListeAnsicht(TilomaDaten& daten, Pfad url, bool markdown, Umgebung umgebung, QWidget* eltern)
    : QWidget(eltern), daten_(&daten), umgebung_(std::move(umgebung)), url_(std::move(url)), markdown_(markdown) {
    setObjectName(QStringLiteral("NotizListeAnsicht"));
    {
        QSettings eigene;
        QSettings& s = umgebung_.einstellungen ? *umgebung_.einstellungen : eigene;
        modus_ = s.value(modusSchluessel).toString() == rohwert(Modus::bearbeiten) ? Modus::bearbeiten : Modus::ansicht;
    }

    speichern_ = new QTimer(this);
    speichern_->setSingleShot(true);
    speichern_->setInterval(umgebung_.pauseMs);
    connect(speichern_, &QTimer::timeout, this, &NotizListeAnsicht::schreiben);
    pruefen_ = new QTimer(this);
    pruefen_->setInterval(umgebung_.pruefMs);
    connect(pruefen_, &QTimer::timeout, this, &NotizListeAnsicht::beobachten);

    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);

    // The conflict banner.
    banner_ = new QFrame(this);
    banner_->setObjectName(QStringLiteral("Konfliktbanner"));
    banner_->setAutoFillBackground(true);
    banner_->setBackgroundRole(QPalette::AlternateBase);
    {
        auto* b = new QVBoxLayout(banner_);
        b->setContentsMargins(10, 10, 10, 10);
        b->setSpacing(6);
        auto* kopf = new QHBoxLayout;
        auto* symbol = new QLabel(banner_);
        symbol->setPixmap(Symbole::icon("exclamationmark.triangle.fill").pixmap(16, 16));
        auto* meldung = new QLabel(banner_);
        meldung->setObjectName(QStringLiteral("Konfliktmeldung"));
        meldung->setTextFormat(Qt::PlainText);
        meldung->setStyleSheet(QStringLiteral("color: #c86400; font-weight: bold;"));
        kopf->addWidget(symbol);
        kopf->addWidget(meldung, 1);
        b->addLayout(kopf);
        auto* frage = new QLabel(QStringLiteral("Deine Änderungen sind noch nicht gespeichert. Was soll gelten?"), banner_);
        frage->setTextFormat(Qt::PlainText);
        QFont klein = frage->font();
        klein.setPointSizeF(klein.pointSizeF() * 0.9);
        frage->setFont(klein);
        frage->setForegroundRole(QPalette::PlaceholderText);
        b->addWidget(frage);
        auto* reihe = new QHBoxLayout;
        const std::pair<QString, void (NotizListeAnsicht::*)()> knoepfe[] = {
            {QStringLiteral("Meine Fassung speichern"), &NotizListeAnsicht::meineFassungSpeichern},
            {QStringLiteral("Datei von außen übernehmen"), &NotizListeAnsicht::dateiUebernehmen},
            {QStringLiteral("Beide behalten"), &NotizListeAnsicht::beideBehalten}};
        for (const auto& [beschriftung, aktion] : knoepfe) {
            auto* k = new QPushButton(beschriftung, banner_);
            k->setObjectName(beschriftung);
            connect(k, &QPushButton::clicked, this, aktion);
            reihe->addWidget(k);
        }
        reihe->addStretch(1);
        b->addLayout(reihe);
    }
    banner_->hide();
    spalte->addWidget(banner_);

    // The note of a file that is only read.
    nurLesenLeiste_ = new QFrame(this);
    nurLesenLeiste_->setObjectName(QStringLiteral("NurLesen"));
    {
        auto* r = new QHBoxLayout(nurLesenLeiste_);
        r->setContentsMargins(12, 6, 12, 6);
        auto* symbol = new QLabel(nurLesenLeiste_);
        symbol->setPixmap(Symbole::icon("lock").pixmap(14, 14));
        nurLesenText_ = new QLabel(nurLesenLeiste_);
        nurLesenText_->setTextFormat(Qt::PlainText);
        nurLesenText_->setWordWrap(true);
        r->addWidget(symbol);
        r->addWidget(nurLesenText_, 1);
    }
    nurLesenLeiste_->hide();
    spalte->addWidget(nurLesenLeiste_);

    stapel_ = new QStackedWidget(this);
    ansichtStapel_ = new QStackedWidget(stapel_);
    markdownAnsicht_ = new MarkdownAnsicht(QString(), [this](const QString& neu) { textAendern(neu); }, ansichtStapel_);
    ansichtStapel_->addWidget(markdownAnsicht_);
    leer_ = new QWidget(ansichtStapel_);
    {
        auto* l = new QVBoxLayout(leer_);
        l->addStretch(1);
        auto* hinweis = new KeinInhalt(
            QStringLiteral("Leere Liste"), "list.bullet.rectangle",
            QStringLiteral("Schreibe unter „Bearbeiten“ in Markdown: # Überschrift, - Punkt, - [ ] Aufgabe, | Tabelle | mit | "
                           "Spalten |. Spalten mit Eurobeträgen werden summiert."),
            leer_);
        l->addWidget(hinweis);
        auto* knopf = new QPushButton(QStringLiteral("Bearbeiten"), leer_);
        knopf->setObjectName(QStringLiteral("LeerBearbeiten"));
        connect(knopf, &QPushButton::clicked, this, [this] { modusSetzen(Modus::bearbeiten); });
        l->addWidget(knopf, 0, Qt::AlignHCenter);
        l->addStretch(1);
    }
    ansichtStapel_->addWidget(leer_);
    stapel_->addWidget(ansichtStapel_);

    editor_ = new QPlainTextEdit(stapel_);
    editor_->setObjectName(QStringLiteral("NotizEditor"));
    editor_->setFrameShape(QFrame::NoFrame);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF());
    editor_->setFont(mono);
    editor_->document()->setDocumentMargin(8);
    editor_->setContentsMargins(4, 0, 4, 0);
    connect(editor_->document(), &QTextDocument::contentsChange, this, [this](int ab, int, int) {
        if (!setzend_) aenderungAb_ = std::min(aenderungAb_, ab);
    });
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        if (setzend_) return;
        const int ab = std::exchange(aenderungAb_, std::numeric_limits<int>::max());
        textAendern(mitEingabe(text_, editor_->document()->toRawText(), ab, getippt_,
                               [this](qsizetype p) { return umbruchBei(p); }));
    });
    // Shift+Return would insert U+2028, which Markdown readers do not take as a line end.
    editor_->installEventFilter(this);
    stapel_->addWidget(editor_);
    spalte->addWidget(stapel_, 1);

    if (markdown_) {
        darstellung_ = new SegmentAuswahl(QStringLiteral("Darstellung"), this);
        darstellung_->setObjectName(QStringLiteral("Darstellung"));
        darstellung_->segmenteSetzen({rohwert(Modus::ansicht), rohwert(Modus::bearbeiten)}, modus_ == Modus::ansicht ? 0 : 1);
        darstellung_->setToolTip(QStringLiteral("Ansicht: formatiert mit Summen · Bearbeiten: Markdown-Text"));
        connect(darstellung_, &SegmentAuswahl::gewaehltGeaendert, this,
                [this](int i) { modusSetzen(i == 0 ? Modus::ansicht : Modus::bearbeiten); });
        Leiste::hinzufuegen(this, darstellung_, Leiste::Platz::navigation);
    }

    connect(&daten, &TilomaDaten::zuletztGelesenChanged, this, &NotizListeAnsicht::vonAussenAktualisieren);
    // Quitting counts as leaving.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &NotizListeAnsicht::verlassen);

    laden();
}

NotizListeAnsicht::~NotizListeAnsicht() { verlassen(); }

bool NotizListeAnsicht::eventFilter(QObject* o, QEvent* e) {
    if (o == editor_ && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->matches(QKeySequence::InsertLineSeparator) && !editor_->isReadOnly()) {
        editor_->insertPlainText(QStringLiteral("\n"));
        return true;
    }
    return QWidget::eventFilter(o, e);
}

QWidget* NotizListeAnsicht::banner() const { return banner_; }

NotizListeAnsicht::Pfad NotizListeAnsicht::sicherungsOrdner() const {
    return (daten_ ? daten_->appOrdner() : TilomaDaten::standardAppOrdner()) / "Sicherungen";
}

NotizListeAnsicht::Zeitpunkt NotizListeAnsicht::jetzt() const {
    return umgebung_.uhr ? umgebung_.uhr() : std::chrono::system_clock::now();
}

void NotizListeAnsicht::fehler(const std::string& meldung) {
    if (daten_) daten_->fehlerSetzen(meldung);
}

Ruhelesung NotizListeAnsicht::ruhigLesen() {
    Ruhelesung l = Ruhelesung::einmalLesen(url_, leseGrenze, umgebung_.zeiten, umgebung_.ruheUhr);
    const Zeitpunkt t = umgebung_.ruheUhr.jetzt ? umgebung_.ruheUhr.jetzt() : std::chrono::system_clock::now();
    // The polls are the wait: a state that stays the same over the quiet interval has settled.
    if (!unruhe_ || !(unruhe_->first == l.stand)) unruhe_.emplace(l.stand, t);
    if (!l.ruhig && !l.schreibend && t - unruhe_->second >= umgebung_.zeiten.ruhe) l.ruhig = true;
    if (l.ruhig) {
        unruhe_.reset();
        if (l.stand.bytes) Ruhelesung::ruhigerStand(url_, *l.stand.bytes);
    }
    return l;
}

Schreibweg::Auftrag NotizListeAnsicht::schreibVorlage(const std::string& neu) const {
    Schreibweg::Auftrag v;
    v.zeiten = umgebung_.zeiten;
    v.uhr = umgebung_.ruheUhr;
    v.maxBytes = leseGrenze;
    v.verlustOrdner = sicherungsOrdner();
    v.zeit = [this] { return jetzt(); };
    // What the user took out of the text is no loss.
    v.nutzerVorher = basis_.value_or(std::string());
    v.nutzerNachher = neu;
    // The first write after a load whose text was not known settled backs up what it replaces.
    if (!gesichert_) v.sicherung = Schreibweg::Sicherung{sicherungsOrdner(), name(url_), 50};
    return v;
}

bool NotizListeAnsicht::aussenGeaendert(const Pfad& datei) const {
    const std::optional<Dateistand> jetzt = dateistand(datei);
    // A file deleted outside is written anew at the next save.
    if (!jetzt) return false;
    return !stand_ || *jetzt != *stand_;
}

std::string NotizListeAnsicht::kodiert(const QString& text) const {
    // Line ends are in the text as the file had them or as they were typed.
    return (bom_ ? std::string(bomBytes) : std::string()) + text.toStdString();
}

bool NotizListeAnsicht::kopieSichern(const QString& text, const Pfad& datei) {
    if (DokumenteModell::ungespeichertSichernIn(sicherungsOrdner(), kodiert(text), name(datei), jetzt())) return true;
    fehler("Deine ungesicherte Fassung von \u201E" + name(datei) + "\u201C konnte nicht in \u201ESicherungen\u201C abgelegt werden.");
    return false;
}

QString NotizListeAnsicht::titel() const {
    const QString n = qs(name(url_));
    if (!markdown_) return n;
    const int punkt = n.lastIndexOf(QLatin1Char('.'));
    return punkt > 0 ? n.left(punkt) : n;
}

QString NotizListeAnsicht::untertitel() const { return ungesichert() ? QStringLiteral("nicht gesichert") : QString(); }

// --- state ------------------------------------------------------------------------

void NotizListeAnsicht::urlSetzen(Pfad url, bool markdown) {
    if (url == url_ && markdown == markdown_) return;
    url_ = std::move(url);
    markdown_ = markdown;
    if (darstellung_) darstellung_->setVisible(markdown_);
    laden();
    if (isVisible()) pruefen_->start();
}

void NotizListeAnsicht::laden() {
    // The text of the file shown before goes to that file, or beside it when the file
    // changed outside or cannot take it.
    if (geladen_ && *geladen_ != url_ && ungesichert() && !nurLesen_) {
        const Pfad alt = *geladen_;
        bool sicher = false;
        if (!konflikt_ && !aussenGeaendert(alt)) {
            const std::string neu = kodiert(text_);
            Schreibweg::Auftrag v = schreibVorlage(neu);
            v.sicherung = gesichert_ ? std::nullopt : std::optional(Schreibweg::Sicherung{sicherungsOrdner(), name(alt), 50});
            const auto s = DokumenteModell::einwegSchreiben(
                alt, neu, [basis = basis_](const std::optional<std::string>& platte) { return !platte || platte == basis; },
                std::move(v));
            if (s.meldung) fehler(*s.meldung);
            if (s.warnung) fehler(*s.warnung);
            sicher = s.geschrieben;
        }
        if (!sicher) kopieSichern(text_, alt);
    }
    speichern_->stop();
    geladen_ = url_;
    unruhe_.reset();
    Ruhelesung l;
    try {
        l = ruhigLesen();
    } catch (const DateiFehler& f) {
        // Nothing to write over: the reason stands instead of the text.
        l = Ruhelesung{};
        l.ruhig = true;
        uebernehmen(l);
        nurLesen_ = qs(f.grund());
        basis_.reset();
        zeigen();
        return;
    }
    uebernehmen(l);
}

void NotizListeAnsicht::uebernehmen(const Ruhelesung& gelesen) {
    speichern_->stop();
    const Gelesen g = auslesen(gelesen.stand.bytes);
    bom_ = g.bom;
    nurLesen_ = g.fehler;
    text_ = qs(g.text);
    gespeichert_ = text_;
    basis_ = gelesen.stand.bytes;
    basisRuhig_ = gelesen.ruhig;
    gesichert_ = false;
    stand_ = dateistand(url_);
    // Changed again since the read: the next poll looks anew.
    if (stand_ && gelesen.stand.bytes &&
        (stand_->zeitNs != gelesen.stand.geaendertNs || static_cast<std::int64_t>(stand_->groesse) != gelesen.stand.groesse))
        stand_.reset();
    konflikt_ = false;
    zeigen();
}

void NotizListeAnsicht::textAendern(const QString& neu) {
    if (nurLesen_ || neu == text_) return;
    text_ = neu;
    zeigen();
    textGeaendert();
}

void NotizListeAnsicht::textGeaendert() {
    if (!geladen_ || *geladen_ != url_ || !ungesichert() || nurLesen_) return;
    // The backup holds the file's last settled text: the text's base when it was settled, else
    // what the first write reads once the file has settled.
    if (!gesichert_ && basisRuhig_) {
        if (basis_) Schreibweg::sichern(Schreibweg::Sicherung{sicherungsOrdner(), name(url_), 50}, *basis_, jetzt());
        gesichert_ = true;
    }
    speichern_->start(umgebung_.pauseMs);
}

bool NotizListeAnsicht::speichernWartet() const { return speichern_->isActive(); }

void NotizListeAnsicht::faelligesSpeichern() {
    if (speichern_->isActive()) schreiben();
}

void NotizListeAnsicht::schreiben() {
    speichern_->stop();
    if (!geladen_ || *geladen_ != url_ || !ungesichert() || konflikt_ || nurLesen_) return;
    if (aussenGeaendert(*geladen_)) {
        // Judged on settled bytes only: a file being laid down is waited for, polling. Unchanged
        // since it was read, the one way's own settled read below judges it.
        Ruhelesung l;
        try {
            l = ruhigLesen();
        } catch (const DateiFehler& f) {
            fehler("\u201E" + name(url_) + "\u201C konnte nicht geschrieben werden: " + f.grund());
            zeigen();
            return;
        }
        if (!l.ruhig) {
            speichern_->start(umgebung_.pruefMs);
            return;
        }
        if (l.stand.bytes && l.stand.bytes != basis_) {
            konflikt_ = true;
            zeigen();
            return;
        }
    }
    const QString geschrieben = text_;
    const std::string neu = kodiert(geschrieben);
    const auto s = DokumenteModell::einwegSchreiben(
        *geladen_, neu, [this](const std::optional<std::string>& platte) { return !platte || platte == basis_; },
        schreibVorlage(neu));
    if (s.abweichend) {
        konflikt_ = true;
        zeigen();
        return;
    }
    if (s.meldung) {
        // The text stays unsaved: the next change tries again, leaving keeps a copy.
        fehler(*s.meldung);
        zeigen();
        return;
    }
    if (s.warnung) fehler(*s.warnung);
    geschriebenMerken(geschrieben, neu, *geladen_);
    zeigen();
}

void NotizListeAnsicht::geschriebenMerken(const QString& geschrieben, const std::string& neu, const Pfad& datei) {
    gespeichert_ = geschrieben;
    basis_ = neu;
    basisRuhig_ = true;
    gesichert_ = true;
    unruhe_.reset();
    stand_ = dateistand(datei);
}

void NotizListeAnsicht::beobachten() {
    if (!geladen_ || *geladen_ != url_) return;
    const std::optional<Dateistand> jetzt = dateistand(url_);
    if (!jetzt) return;  // deleted outside: written anew at the next save
    if (stand_ && *jetzt == *stand_ && basisRuhig_) return;
    Ruhelesung l;
    try {
        l = ruhigLesen();
    } catch (const DateiFehler&) {
        return;
    }
    // While the file is not settled the view keeps showing what it showed.
    if (!l.ruhig) return;
    if (l.stand.bytes == basis_) {
        basisRuhig_ = true;
        stand_ = jetzt;
    } else if (!ungesichert()) {
        uebernehmen(l);
    } else if (!konflikt_) {
        konflikt_ = true;
        zeigen();
    }
}

void NotizListeAnsicht::vonAussenAktualisieren() {
    if (!geladen_ || *geladen_ != url_ || ungesichert()) return;
    if (!dateistand(url_)) return;
    Ruhelesung l;
    try {
        l = ruhigLesen();
    } catch (const DateiFehler&) {
        return;
    }
    if (!l.ruhig || auslesen(l.stand.bytes).fehler) return;
    if (l.stand.bytes == basis_ && !nurLesen_) {
        basisRuhig_ = true;
        return;
    }
    uebernehmen(l);
}

void NotizListeAnsicht::verlassen() {
    speichern_->stop();
    if (!geladen_ || !ungesichert() || nurLesen_) return;
    if (!konflikt_ && !aussenGeaendert(*geladen_)) schreiben();
    if (ungesichert() && kopieSichern(text_, *geladen_)) gespeichert_ = text_;
    if (!signalsBlocked() && isVisible()) zeigen();
}

void NotizListeAnsicht::meineFassungSpeichern() {
    if (!konflikt_ || !geladen_ || *geladen_ != url_ || nurLesen_) return;
    // The outside version, as read once settled, must lie in the backups before it is replaced.
    // The backup makes no second copy within the same second, so then it goes beside them.
    bool ungesichertAussen = false;
    const auto passt = [&](const std::optional<std::string>& platte) {
        ungesichertAussen = false;
        if (!platte || platte == basis_) return true;
        const Zeitpunkt moment = jetzt();
        Schreibweg::sichern(Schreibweg::Sicherung{sicherungsOrdner(), name(url_), 50}, *platte, moment);
        const Pfad kopie = sicherungsOrdner() / (Werte::zeitstempel(moment) + "_" + name(url_));
        bool gesichert = false;
        try {
            gesichert = Dateikoordinator::lesenFallsVorhanden(kopie, leseGrenze) == platte;
        } catch (const DateiFehler&) {
        }
        ungesichertAussen =
            !gesichert && !DokumenteModell::ungespeichertSichernIn(sicherungsOrdner(), *platte, name(url_), moment);
        return !ungesichertAussen;
    };
    const QString geschrieben = text_;
    const std::string neu = kodiert(geschrieben);
    Schreibweg::Auftrag v = schreibVorlage(neu);
    v.sicherung.reset();
    const auto s = DokumenteModell::einwegSchreiben(url_, neu, passt, std::move(v));
    if (ungesichertAussen) {
        fehler("Die Fassung von au\u00DFen von \u201E" + name(url_) + "\u201C lie\u00DF sich nicht sichern; sie bleibt in der Datei.");
        return;
    }
    if (s.meldung) {
        fehler(*s.meldung);
        return;
    }
    if (s.warnung) fehler(*s.warnung);
    geschriebenMerken(geschrieben, neu, url_);
    konflikt_ = false;
    zeigen();
}

void NotizListeAnsicht::dateiUebernehmen() {
    if (ungesichert() && !kopieSichern(text_, url_)) return;
    ruhigLaden();
}

void NotizListeAnsicht::ruhigLaden() {
    Ruhelesung l;
    try {
        l = Ruhelesung::lesen(url_, leseGrenze, umgebung_.zeiten, umgebung_.ruheUhr);
    } catch (const DateiFehler& f) {
        fehler("\u201E" + name(url_) + "\u201C konnte nicht gelesen werden: " + f.grund());
        return;
    }
    if (!l.ruhig) {
        // What it shows stays; the poll takes the file in once it has settled.
        fehler("\u201E" + name(url_) + "\u201C wird noch von einem anderen Programm geschrieben.");
        return;
    }
    unruhe_.reset();
    if (l.stand.bytes) Ruhelesung::ruhigerStand(url_, *l.stand.bytes);
    geladen_ = url_;
    uebernehmen(l);
}

void NotizListeAnsicht::beideBehalten() {
    if (ungesichert()) {
        const Pfad ordner = url_.parent_path();
        std::string endung = url_.extension().string();
        if (!endung.empty()) endung.erase(0, 1);
        const std::string neu = Umbenennen::freierName(url_.stem().string() + " (Brovane)", endung, ordner);
        bool sicher = false;
        try {
            DokumenteModell::neuAnlegen(ordner / neu, kodiert(text_));
            sicher = true;
        } catch (const DateiFehler& f) {
            fehler("\u201E" + neu + "\u201C konnte nicht geschrieben werden: " + f.grund());
        }
        if (!sicher && !kopieSichern(text_, url_)) return;
    }
    ruhigLaden();
}

void NotizListeAnsicht::modusSetzen(Modus m) {
    if (m == modus_) return;
    modus_ = m;
    {
        QSettings eigene;
        QSettings& s = umgebung_.einstellungen ? *umgebung_.einstellungen : eigene;
        s.setValue(modusSchluessel, rohwert(m));
    }
    schreiben();
    zeigen();
}

// --- showing ----------------------------------------------------------------------

void NotizListeAnsicht::zeigen() {
    setzend_ = true;
    const bool formatiert = markdown_ && modus_ == Modus::ansicht;
    if (darstellung_) darstellung_->waehlen(modus_ == Modus::ansicht ? 0 : 1);
    if (formatiert) {
        if (markdownAnsicht_->aendernMoeglich() == nurLesen_.has_value())
            markdownAnsicht_->aendernSetzen(nurLesen_ ? MarkdownAnsicht::Aendern()
                                                      : MarkdownAnsicht::Aendern([this](const QString& neu) { textAendern(neu); }));
        markdownAnsicht_->textSetzen(text_);
        ansichtStapel_->setCurrentWidget(text_.trimmed().isEmpty() && !nurLesen_ ? leer_ : markdownAnsicht_);
        stapel_->setCurrentWidget(ansichtStapel_);
    } else {
        stapel_->setCurrentWidget(editor_);
    }
    if (editor_->document()->toRawText() != alsDokument(text_)) {
        editor_->setPlainText(text_);
        umbruecheMarkieren();
    }
    editor_->setReadOnly(nurLesen_.has_value());
    setzend_ = false;

    banner_->setVisible(konflikt_);
    if (konflikt_)
        banner_->findChild<QLabel*>(QStringLiteral("Konfliktmeldung"))
            ->setText(QStringLiteral("„") + qs(name(url_)) + QStringLiteral("“ wurde außerhalb von Brovane geändert."));
    nurLesenLeiste_->setVisible(nurLesen_.has_value());
    if (nurLesen_) nurLesenText_->setText(QStringLiteral("Nur lesen: ") + *nurLesen_);
    Leiste::titelSetzen(this, titel(), untertitel());
}

void NotizListeAnsicht::umbruecheMarkieren() {
    getippt_ = ersterUmbruch(text_);
    umbrueche_.clear();
    QTextDocument* d = editor_->document();
    // Marks are part of the loaded text, not steps to undo; setPlainText left no steps anyway.
    const bool rueckgaengig = d->isUndoRedoEnabled();
    d->setUndoRedoEnabled(false);
    QTextBlock block = d->begin();
    QTextCursor c(d);
    for (qsizetype i = 0; i < text_.size() && block.isValid(); ++i) {
        const qsizetype n = umbruchLaenge(text_, i);
        if (!n) continue;
        // The line end begins the next block.
        block = block.next();
        const QString umbruch = text_.mid(i, n);
        i += n - 1;
        if (umbruch == getippt_ || !block.isValid()) continue;
        const qint64 marke = ++naechsteMarke_;
        umbrueche_.emplace(marke, umbruch);
        QTextBlockFormat f = block.blockFormat();
        f.setProperty(umbruchMarke, marke);
        c.setPosition(block.position());
        c.setBlockFormat(f);
    }
    d->setUndoRedoEnabled(rueckgaengig);
}

std::optional<QString> NotizListeAnsicht::umbruchBei(qsizetype position) const {
    // The separator at `position` begins the block after it. A line break typed in a marked
    // block copies its mark to the new block after it: only the first of equal marks is the
    // file's line end.
    const QTextBlock block = editor_->document()->findBlock(static_cast<int>(position + 1));
    if (!block.isValid() || block.position() != position + 1) return std::nullopt;
    const QVariant marke = block.blockFormat().property(umbruchMarke);
    if (!marke.isValid()) return std::nullopt;
    if (const QTextBlock davor = block.previous(); davor.isValid() && davor.blockFormat().property(umbruchMarke) == marke)
        return std::nullopt;
    const auto it = umbrueche_.find(marke.toLongLong());
    if (it == umbrueche_.end()) return std::nullopt;
    return it->second;
}

void NotizListeAnsicht::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    pruefen_->start();
}

void NotizListeAnsicht::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    pruefen_->stop();
}
