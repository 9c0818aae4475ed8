/*
 * Runs a password import in four steps: pick an export file, assign its columns to entry fields,
 * add the entries to an open vault, then compare the saved entry count with the expected one.
 * Small inputs are handled at once and larger ones on a worker thread, and both end in the same
 * completion callbacks on the GUI thread. Which page shows is not stored but derived from the run,
 * report and table that exist, so code changes those and then calls seiteZeigen(). The table holds
 * passwords in clear and is therefore let go on every close, on another file and on a lock. The
 * export can go to the trash only once the cross-check count matches.
 */
#include "Brovane/tresor/TresorImportBlatt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "Brovane/ansicht/Papierkorb.h"
#include "Brovane/tresor/PasswoerterModell.h"
#include "Brovane/tresor/TresorFarbe.h"
#include "VaultCore/Vault.h"
#include "VaultCore/VaultText.h"
#include "VaultCore/XMLImport.h"

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString qt(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QFrame* linie() {
    auto* l = new QFrame;
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

QLabel* umbrechend(const QString& t, TresorStil::Art art) {
    QLabel* l = TresorStil::text(t, art);
    l->setWordWrap(true);
    return l;
}

// Returns the outer widget for the caller to place and hands the inner label back through `text`,
// so that the wording and style can be set afterwards. The layout makes both inner labels children
// of the outer one, which deletes them.
QLabel* symbolText(std::string_view symbol, const QColor& farbe, QLabel*& text) {
    // A row of a symbol and a text in one label-like widget.
    auto* w = new QLabel;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    auto* s = new QLabel;
    s->setPixmap(getoentesSymbol(symbol, 18, farbe));
    h->addWidget(s);
    text = new QLabel;
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    h->addWidget(text, 1);
    return w;
}

std::string dateiName(const std::optional<std::filesystem::path>& p) { return p ? p->filename().string() : std::string(); }

// The read table in clear, wiped by whoever lets go of it last: the sheet or
// an import still running on a worker.
std::shared_ptr<CSVTable> geteilt(CSVTable t) {
    return std::shared_ptr<CSVTable>(new CSVTable(std::move(t)), [](CSVTable* p) {
        p->wipe();
        delete p;
    });
}

// Result of one read, in one of three states: a table, a message to show, or neither.
struct Gelesen {
    std::shared_ptr<CSVTable> table;
    // Nothing and no table: cancelled, or the file did not read.
    std::optional<QString> fehler;
};

// Turns the bytes into a table and lets no exception out, because it also runs on a worker. Only
// the CSV reader is handed `lauf`; cancelling an XML read therefore just discards its result.
Gelesen lesen(bool xml, ByteView bytes, ImportProgress& lauf) {
    Gelesen g;
    try {
        CSVTable neu;
        if (xml) {
            try {
                // The inner try gives every failure of the XML reader the same fixed message,
                // instead of falling through to the silent outer catch.
                neu = XMLImport::table(bytes);
            } catch (...) {
                g.fehler = QStringLiteral("In der XML-Datei wurden keine Einträge erkannt. Bitte mir den Aufbau zeigen "
                                          "(Werkzeug baumschau, ohne Werte).");
                return g;
            }
        } else {
            neu = CSVTable::fromData(bytes, &lauf);
        }
        // The row limit is checked here for both formats. The table is not yet held by the wiping
        // pointer at this point, so it has to be wiped by hand before returning.
        if (neu.rows.size() > CSVTable::maxRows) {
            neu.wipe();
            g.fehler = QString::fromUtf8(CSVTable::tooManyRows().what());
            return g;
        }
        g.table = geteilt(std::move(neu));
    } catch (const CSVTable::TooLarge& zuGross) {
        g.fehler = QString::fromUtf8(zuGross.what());
    } catch (...) {
        // Cancelled, or out of memory: the page stays as it was.
    }
    return g;
}

// Result of building the import group. A null `gruppe` means the build failed or was cancelled,
// and `report` is then not used.
struct Importiert {
    XMLNodePtr gruppe;
    ImportReport report;
};

}  // namespace

// Titles for the choice boxes and for the duplicate message. The switch has no default, so
// compilers that check enum switches can point out a new field without a title.
QString TresorImportBlatt::feldTitel(ImportField f) {
    switch (ImportField::Case(f)) {
        case ImportField::title: return QStringLiteral("Name");
        case ImportField::user: return QStringLiteral("Benutzername");
        case ImportField::password: return QStringLiteral("Passwort");
        case ImportField::url: return QStringLiteral("Webseite");
        case ImportField::notes: return QStringLiteral("Notizen");
        case ImportField::group: return QStringLiteral("Gruppe / Kategorie");
        case ImportField::otp: return QStringLiteral("Einmalcode (TOTP)");
        case ImportField::tags: return QStringLiteral("Tags");
        case ImportField::expires: return QStringLiteral("Ablaufdatum");
        case ImportField::created: return QStringLiteral("Angelegt am");
        case ImportField::modified: return QStringLiteral("Geändert am");
        case ImportField::custom: return QStringLiteral("Eigenes Feld (geschützt)");
        case ImportField::ignore: return QStringLiteral("Nicht übernehmen");
    }
    return {};
}

// These are the same three fields whose values beispiel() hides; a new protected field has to be
// added in both places.
bool TresorImportBlatt::geschuetzt(ImportField f) {
    return f == ImportField::password || f == ImportField::otp || f == ImportField::custom;
}

// Functions missing from `umgebung` are filled with the real file dialog and the real trash, so a
// caller can replace either one and the rest of the code calls them without a check.
TresorImportBlatt::TresorImportBlatt(PasswoerterModell& session, Umgebung umgebung, QWidget* eltern)
    : QDialog(eltern), session_(session), umgebung_(std::move(umgebung)) {
    if (!umgebung_.waehlen)
        umgebung_.waehlen = [](QWidget* e) -> std::optional<std::filesystem::path> {
            const QString f = QFileDialog::getOpenFileName(
                e, QStringLiteral("Export wählen"), QString(),
                QStringLiteral("Exporte (*.xml *.csv *.tsv *.txt);;Alle Dateien (*)"));
            // A cancelled dialog returns an empty string; it becomes nullopt, and dateiWaehlen()
            // then leaves the page unchanged.
            if (f.isEmpty()) return std::nullopt;
            return std::filesystem::path(f.toStdString());
        };
    if (!umgebung_.papierkorb)
        umgebung_.papierkorb = [](const std::filesystem::path& p) { return Papierkorb::verschieben(p).has_value(); };
    setWindowTitle(QStringLiteral("Passwörter importieren"));
    setFixedSize(760, 620);
    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(24, 24, 24, 24);
    spalte->setSpacing(14);
    spalte->addWidget(TresorStil::text(QStringLiteral("Passwörter importieren"), TresorStil::Art::titel2));
    seiten_ = new QStackedWidget;
    spalte->addWidget(seiten_, 1);
    // The build order sets the page numbers in the stack: 0 start, 1 mapping, 2 report, 3
    // progress. seite() returns exactly these numbers, and seiteZeigen() touches widgets of
    // several pages, so it may run only after all four are built.
    startSeiteBauen();
    zuordnungSeiteBauen();
    berichtSeiteBauen();
    laufSeiteBauen();
    seiteZeigen();
    // A lock closes the sheet at once; the read table goes with it.
    connect(&session_, &PasswoerterModell::tresorChanged, this, [this] {
        if (!session_.vault()) reject();
    });
}

// Covers a sheet destroyed without being closed first. After done() the second call finds nothing
// left to release.
TresorImportBlatt::~TresorImportBlatt() { tabelleWischen(); }

// accept() and reject() both end here, so every regular way of closing drops the table before the
// dialog hides.
void TresorImportBlatt::done(int r) {
    tabelleWischen();
    QDialog::done(r);
}

// Lets go of the run, the table and every widget that shows values from the table. It can be
// called repeatedly. mapping_, url_ and report_ stay as they are.
void TresorImportBlatt::tabelleWischen() {
    // A running job stops at its next row and wipes its share of the table.
    if (lauf_) lauf_->cancelled = true;
    // Dropping the pointer also makes the run's finished handler ignore its result, since that
    // handler compares its own run with lauf_.
    lauf_.reset();
    if (laufTakt_) laufTakt_->stop();
    table_.reset();
    if (tabelle_) tabelle_->setRowCount(0);
    // Item 0 of this layout is the heading, so removal starts at index 1 and goes on until
    // takeAt() returns null.
    if (vorschau_)
        while (QLayoutItem* i = vorschau_->takeAt(1)) {
            delete i->widget();
            delete i;
        }
}

// ---- Pages

void TresorImportBlatt::startSeiteBauen() {
    start_ = new QWidget;
    auto* v = new QVBoxLayout(start_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addWidget(umbrechend(
        QStringLiteral("Password Depot: Export als XML (oder CSV). Auch CSV aus Apple Passwörter und KeePassXC. Die Datei "
                       "enthält alle Passwörter im Klartext – lokal speichern, nicht in iCloud, und nach dem Import gleich "
                       "löschen."),
        TresorStil::Art::neben));
    v->addWidget(umbrechend(
        QStringLiteral("Die Datei wird nur hier auf diesem Rechner gelesen; nichts geht ins Netz."), TresorStil::Art::neben));
    auto* reihe = new QHBoxLayout;
    auto* waehlen = new QPushButton(QStringLiteral("Datei wählen (XML oder CSV)…"));
    // seiteZeigen() looks the button up by this name to make it the default again.
    waehlen->setObjectName(QStringLiteral("waehlen"));
    waehlen->setDefault(true);
    waehlen->setMinimumHeight(34);
    auto* abbrechen = new QPushButton(QStringLiteral("Abbrechen"));
    // Push buttons in a dialog are auto-default and would take over Return while they have the
    // focus.
    abbrechen->setAutoDefault(false);
    reihe->addWidget(waehlen);
    reihe->addWidget(abbrechen);
    reihe->addStretch(1);
    v->addLayout(reihe);
    fehlerText_ = umbrechend(QString(), TresorStil::Art::rot);
    v->addWidget(fehlerText_);
    v->addStretch(1);
    connect(waehlen, &QPushButton::clicked, this, &TresorImportBlatt::dateiWaehlen);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    seiten_->addWidget(start_);
}

void TresorImportBlatt::zuordnungSeiteBauen() {
    zuordnung_ = new QWidget;
    auto* v = new QVBoxLayout(zuordnung_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(14);
    info_ = TresorStil::text(QString(), TresorStil::Art::neben);
    v->addWidget(info_);

    auto* herkunftReihe = new QHBoxLayout;
    herkunftReihe->addWidget(TresorStil::text(QStringLiteral("Herkunft (Name der Import-Gruppe):"), TresorStil::Art::normal));
    herkunft_ = new QLineEdit(QStringLiteral("Password Depot"));
    herkunft_->setPlaceholderText(QStringLiteral("Password Depot"));
    herkunft_->setFixedWidth(220);
    herkunftReihe->addWidget(herkunft_);
    geheim_ = new QCheckBox(QStringLiteral("In den geheimen Teil"));
    herkunftReihe->addWidget(geheim_);
    herkunftReihe->addStretch(1);
    v->addLayout(herkunftReihe);

    // Column 0 holds the name from the file, column 1 a choice box and column 2 an example. The
    // rows are created in lesenFertig(), one for each column of the file.
    tabelle_ = new QTableWidget(0, 3);
    tabelle_->setObjectName(QStringLiteral("zuordnung"));
    tabelle_->setHorizontalHeaderLabels(
        {QStringLiteral("Feld in der Datei"), QStringLiteral("Übernehmen als"), QStringLiteral("Beispiel")});
    tabelle_->verticalHeader()->hide();
    tabelle_->setMinimumHeight(230);
    tabelle_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle_->setSelectionMode(QAbstractItemView::NoSelection);
    tabelle_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    tabelle_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    tabelle_->horizontalHeader()->setStretchLastSection(true);
    tabelle_->setColumnWidth(0, 200);
    tabelle_->setColumnWidth(1, 220);
    tabelle_->setWordWrap(false);
    v->addWidget(tabelle_, 1);

    // The heading stays as item 0 for good; the lines below it are thrown away and rebuilt on each
    // refresh.
    vorschau_ = new QVBoxLayout;
    vorschau_->setSpacing(2);
    vorschau_->addWidget(TresorStil::text(QStringLiteral("Vorschau (ohne Passwörter)"), TresorStil::Art::ueberschrift));
    v->addLayout(vorschau_);

    pruefung_ = TresorStil::text(QString(), TresorStil::Art::rot);
    v->addWidget(pruefung_);

    auto* reihe = new QHBoxLayout;
    auto* andere = new QPushButton(QStringLiteral("Andere Datei…"));
    andere->setAutoDefault(false);
    auto* abbrechen = new QPushButton(QStringLiteral("Abbrechen"));
    abbrechen->setAutoDefault(false);
    importKnopf_ = new QPushButton;
    importKnopf_->setObjectName(QStringLiteral("importieren"));
    importKnopf_->setDefault(true);
    reihe->addWidget(andere);
    reihe->addStretch(1);
    reihe->addWidget(abbrechen);
    reihe->addWidget(importKnopf_);
    v->addLayout(reihe);

    connect(andere, &QPushButton::clicked, this, &TresorImportBlatt::andereDatei);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(importKnopf_, &QPushButton::clicked, this, &TresorImportBlatt::uebernehmen);
    seiten_->addWidget(zuordnung_);
}

void TresorImportBlatt::berichtSeiteBauen() {
    bericht_ = new QWidget;
    auto* v = new QVBoxLayout(bericht_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    // The result lines have a layout of their own, so berichtAktualisieren() can empty it
    // completely without touching the fixed parts of the page.
    berichtZeilen_ = new QVBoxLayout;
    berichtZeilen_->setSpacing(10);
    v->addLayout(berichtZeilen_);
    v->addWidget(linie());
    auto* probe = new QHBoxLayout;
    auto* laeuft = new QProgressBar;
    // This name and `probeSymbol` below are how berichtAktualisieren() finds the two widgets; it
    // shows one or the other.
    laeuft->setObjectName(QStringLiteral("laeuft"));
    // An empty range turns the bar into a busy indicator without a value.
    laeuft->setRange(0, 0);
    laeuft->setMaximumWidth(40);
    laeuft->setMaximumHeight(8);
    laeuft->setTextVisible(false);
    probe->addWidget(laeuft);
    auto* probeSymbol = new QLabel;
    probeSymbol->setObjectName(QStringLiteral("probeSymbol"));
    probe->addWidget(probeSymbol);
    gegenprobe_ = new QLabel;
    gegenprobe_->setTextFormat(Qt::PlainText);
    gegenprobe_->setWordWrap(true);
    probe->addWidget(gegenprobe_, 1);
    v->addLayout(probe);
    v->addWidget(linie());
    v->addWidget(TresorStil::text(QStringLiteral("Die exportierte Datei enthält alle Passwörter im Klartext."),
                                  TresorStil::Art::ueberschrift));
    papierkorbKnopf_ = new QPushButton;
    papierkorbKnopf_->setAutoDefault(false);
    auto* knopfReihe = new QHBoxLayout;
    knopfReihe->addWidget(papierkorbKnopf_);
    knopfReihe->addStretch(1);
    v->addLayout(knopfReihe);
    geleert_ = umbrechend(
        QStringLiteral("Liegt im Papierkorb. Bitte den Papierkorb leeren (Dateimanager › Papierkorb entleeren)."),
        TresorStil::Art::neben);
    v->addWidget(geleert_);
    v->addWidget(umbrechend(QStringLiteral("Prüfe auch den Download-Ordner und ob Password Depot eine Kopie an anderer "
                                           "Stelle abgelegt hat."),
                            TresorStil::Art::kleinNeben));
    v->addStretch(1);
    auto* schluss = new QHBoxLayout;
    schluss->addStretch(1);
    fertig_ = new QPushButton(QStringLiteral("Fertig"));
    fertig_->setDefault(true);
    schluss->addWidget(fertig_);
    v->addLayout(schluss);
    connect(papierkorbKnopf_, &QPushButton::clicked, this, &TresorImportBlatt::inDenPapierkorb);
    connect(fertig_, &QPushButton::clicked, this, &QDialog::accept);
    seiten_->addWidget(bericht_);
}

void TresorImportBlatt::laufSeiteBauen() {
    laufSeite_ = new QWidget;
    auto* v = new QVBoxLayout(laufSeite_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addStretch(1);
    laufText_ = TresorStil::text(QString(), TresorStil::Art::normal);
    laufText_->setAlignment(Qt::AlignCenter);
    v->addWidget(laufText_);
    laufBalken_ = new QProgressBar;
    laufBalken_->setRange(0, 1000);
    laufBalken_->setTextVisible(false);
    v->addWidget(laufBalken_);
    auto* reihe = new QHBoxLayout;
    reihe->addStretch(1);
    laufAbbrechen_ = new QPushButton(QStringLiteral("Abbrechen"));
    laufAbbrechen_->setAutoDefault(false);
    reihe->addWidget(laufAbbrechen_);
    reihe->addStretch(1);
    v->addLayout(reihe);
    v->addStretch(2);
    // The worker only raises a counter; this timer reads it ten times a second on the GUI thread,
    // so no widget is touched from the worker.
    laufTakt_ = new QTimer(this);
    laufTakt_->setInterval(100);
    connect(laufTakt_, &QTimer::timeout, this, &TresorImportBlatt::laufZeigen);
    connect(laufAbbrechen_, &QPushButton::clicked, this, &TresorImportBlatt::laufAbbrechen);
    seiten_->addWidget(laufSeite_);
}

// Shows progress in thousandths of laufGesamt_, which is the byte count when reading and the row
// count when importing. Without a run or with a total of zero it shows a busy bar, which also
// avoids a division by zero.
void TresorImportBlatt::laufZeigen() {
    if (!lauf_ || laufGesamt_ == 0) {
        laufBalken_->setRange(0, 0);
        return;
    }
    laufBalken_->setRange(0, 1000);
    // Clamped so that a counter beyond the total cannot exceed the bar. With 1500 of 6000 rows
    // done the value becomes 1500 * 1000 / 6000 = 250.
    const std::size_t erreicht = std::min(lauf_->done.load(), laufGesamt_);
    laufBalken_->setValue(static_cast<int>(erreicht * 1000 / laufGesamt_));
}

// Gives the run up without waiting for the worker. The vault is untouched, since an import adds
// its group only in the completion callback, and that is skipped once lauf_ is gone. For the same
// reason working_ must be cleared here. seite() then leads back to the mapping page if a table is
// held, otherwise to the start page.
void TresorImportBlatt::laufAbbrechen() {
    if (!lauf_) return;
    lauf_->cancelled = true;
    lauf_.reset();
    laufTakt_->stop();
    working_ = false;
    seiteZeigen();
}

// Runs `arbeit` and passes its result to `fertig`. With `sofort` both run before this returns,
// lauf_ is not set and no progress page appears. Otherwise `arbeit` runs on a worker and `fertig`
// later on the GUI thread, so `arbeit` must own what it uses and must not touch the sheet, which
// may be closed meanwhile.
template <typename R, typename Arbeit, typename Fertig>
void TresorImportBlatt::ausfuehren(bool sofort, const QString& text, std::size_t gesamt, Arbeit arbeit, Fertig fertig) {
    if (sofort) {
        ImportProgress lauf;
        fertig(arbeit(lauf));
        return;
    }
    // Starting a run replaces an earlier one: that one is told to stop, and its result is ignored
    // because lauf_ points to the new run from here on.
    if (lauf_) lauf_->cancelled = true;
    auto lauf = std::make_shared<ImportProgress>();
    lauf_ = lauf;
    laufGesamt_ = gesamt;
    laufText_->setText(text);
    laufBalken_->setValue(0);
    laufZeigen();
    laufTakt_->start();
    seiteZeigen();
    using Zeiger = std::shared_ptr<R>;
    // The watcher is a child of the sheet, so destroying the sheet also removes the handler. The
    // worker keeps its own share of the progress object and can finish without the sheet.
    auto* beobachter = new QFutureWatcher<Zeiger>(this);
    connect(beobachter, &QFutureWatcher<Zeiger>::finished, this, [this, beobachter, lauf, fertig = std::move(fertig)] {
        // result() copies only the shared pointer, so the table or group behind it can be moved
        // out below instead of being duplicated.
        const Zeiger ergebnis = beobachter->result();
        beobachter->deleteLater();
        // A cancelled run, or one a newer run replaced, brings nothing.
        if (lauf_ != lauf) return;
        // Cleared before `fertig`, because that calls seiteZeigen(), and seite() would still
        // answer 3 while lauf_ is set.
        lauf_.reset();
        laufTakt_->stop();
        fertig(std::move(*ergebnis));
    });
    beobachter->setFuture(
        QtConcurrent::run([lauf, arbeit = std::move(arbeit)]() -> Zeiger { return std::make_shared<R>(arbeit(*lauf)); }));
}

// The order of the tests matters. The table is still held after an import, so the report has to be
// asked first, and a run hides whatever page lies behind it.
int TresorImportBlatt::seite() const { return lauf_ ? 3 : report_ ? 2 : table_ ? 1 : 0; }

// Brings the whole sheet in line with the current state; call it after changing lauf_, report_,
// table_ or fehler_.
void TresorImportBlatt::seiteZeigen() {
    fehlerText_->setText(fehler_.value_or(QString()));
    fehlerText_->setVisible(fehler_.has_value());
    const int s = seite();
    seiten_->setCurrentIndex(s);
    // The progress page gets no default button below, so the focus is what lets Space cancel the
    // run.
    if (s == 3) laufAbbrechen_->setFocus();
    if (s == 1) zuordnungAktualisieren();
    if (s == 2) berichtAktualisieren();
    // Each page's own default button answers Return.
    for (QPushButton* k : findChildren<QPushButton*>()) k->setDefault(false);
    if (s == 0) start_->findChild<QPushButton*>(QStringLiteral("waehlen"))->setDefault(true);
    if (s == 1) importKnopf_->setDefault(true);
    if (s == 2) fertig_->setDefault(true);
}

// ---- Reading

void TresorImportBlatt::dateiWaehlen() {
    const std::optional<std::filesystem::path> pfad = umgebung_.waehlen(this);
    if (pfad) dateiOeffnen(*pfad);
}

// Chooses the route by size: above groesstDatei the file is refused, up to sofortBytes it is read
// here, and in between on a worker. A file that cannot be measured, opened or read in full leaves
// the page as it was, without a message.
void TresorImportBlatt::dateiOeffnen(const std::filesystem::path& pfad) {
    std::error_code fehler;
    const std::uintmax_t groesse = std::filesystem::file_size(pfad, fehler);
    if (fehler) return;
    if (groesse > groesstDatei) {
        fehler_ = QStringLiteral("Die Datei ist größer als 64 MiB.");
        seiteZeigen();
        return;
    }
    if (groesse <= sofortBytes) {
        std::ifstream datei(pfad, std::ios::binary);
        if (!datei) return;
        // The buffer has exactly the size measured before. If the file has shrunk since then, the
        // read comes up short, counts as failed, and nothing is parsed.
        SecureBytes bytes(static_cast<std::size_t>(groesse));
        if (!datei.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return;
        dateiLesen(pfad, ByteView(bytes.data(), bytes.size()));
        return;
    }
    // Large files are read from disk on the worker too.
    fehler_.reset();
    // The worker function captures only the path and the size, by value. The sheet appears only in
    // the completion function, which runs on the GUI thread.
    ausfuehren<Gelesen>(
        false, QStringLiteral("Datei wird gelesen …"), static_cast<std::size_t>(groesse),
        [pfad, groesse](ImportProgress& lauf) {
            std::ifstream datei(pfad, std::ios::binary);
            SecureBytes bytes(static_cast<std::size_t>(groesse));
            if (!datei || !datei.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
                return Gelesen{};
            return lesen(TresorImportBlatt::istXml(pfad, ByteView(bytes.data(), bytes.size())),
                         ByteView(bytes.data(), bytes.size()), lauf);
        },
        [this, pfad](Gelesen g) { lesenFertig(pfad, std::move(g.table), std::move(g.fehler)); });
}

// XML if the extension says so in any case, or if an XML declaration appears in the first 64
// bytes. So `Export.XML` counts by its name, and `export.txt` counts if it begins with `<?xml`.
// Everything else goes to the CSV reader.
bool TresorImportBlatt::istXml(const std::filesystem::path& pfad, ByteView bytes) {
    std::string endung = pfad.extension().string();
    // tolower() is undefined for negative values, which a plain char can hold for non-ASCII bytes;
    // hence the cast to unsigned char.
    for (char& c : endung) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The minimum keeps subspan() within bounds for inputs shorter than 64 bytes, including empty
    // ones.
    const std::string anfang = VaultText::repaired(ByteTools::text(bytes.subspan(0, std::min<std::size_t>(64, bytes.size()))));
    return endung == ".xml" || anfang.find("<?xml") != std::string::npos;
}

// Reads content that is already in memory; `pfad` supplies the extension and is kept for the file
// name and the trash. The same size limit as in dateiOeffnen() decides between reading at once and
// on a worker.
void TresorImportBlatt::dateiLesen(const std::filesystem::path& pfad, ByteView bytes) {
    fehler_.reset();
    const bool xml = istXml(pfad, bytes);
    if (bytes.size() <= sofortBytes) {
        ImportProgress lauf;
        Gelesen g = lesen(xml, bytes, lauf);
        lesenFertig(pfad, std::move(g.table), std::move(g.fehler));
        return;
    }
    // A ByteView does not own its bytes, and the caller may release them as soon as this returns,
    // so the worker gets a copy that it shares.
    auto kopie = std::make_shared<SecureBytes>(bytes.begin(), bytes.end());
    ausfuehren<Gelesen>(
        false, QStringLiteral("Datei wird gelesen …"), bytes.size(),
        [xml, kopie](ImportProgress& lauf) { return lesen(xml, ByteView(kopie->data(), kopie->size()), lauf); },
        [this, pfad](Gelesen g) { lesenFertig(pfad, std::move(g.table), std::move(g.fehler)); });
}

// Common end of every read. On failure an earlier table and its mapping stay in place; only the
// message changes, and it is cleared when there is none.
void TresorImportBlatt::lesenFertig(const std::filesystem::path& pfad, std::shared_ptr<CSVTable> neu,
                                    std::optional<QString> fehler) {
    if (fehler || !neu) {
        fehler_ = std::move(fehler);
        seiteZeigen();
        return;
    }
    // Must come before table_ is assigned, otherwise it would drop the new table. It also removes
    // the old rows with their choice boxes.
    tabelleWischen();
    url_ = pfad;
    table_ = std::move(neu);
    // mapping_ runs parallel to the header: entry i belongs to file column i. The loop below reads
    // it for each header column and relies on there being an entry for each.
    mapping_ = ImportField::guessMapping(table_->header);
    // The table of the mapping page, one row per column of the file.
    tabelle_->setRowCount(static_cast<int>(table_->header.size()));
    for (std::size_t i = 0; i < table_->header.size(); ++i) {
        const int r = static_cast<int>(i);
        const QString name = qt(table_->header[i]);
        tabelle_->setItem(r, 0, new QTableWidgetItem(name.isEmpty() ? QStringLiteral("(ohne Namen)") : name));
        auto* wahl = new QComboBox;
        for (ImportField f : ImportField::allCases) wahl->addItem(feldTitel(f));
        // The enum value serves as the box index, and the handler below turns the index back
        // through allCases. This works only as long as allCases lists the fields in enum order.
        wahl->setCurrentIndex(static_cast<int>(ImportField::Case(mapping_[i])));
        // Connected after the preselection, so filling the table does not call zuordnungSetzen()
        // while rows are still missing. The index is -1 when a box has no selection.
        connect(wahl, &QComboBox::currentIndexChanged, this, [this, i](int k) {
            if (k >= 0) zuordnungSetzen(i, ImportField::allCases[static_cast<std::size_t>(k)]);
        });
        tabelle_->setCellWidget(r, 1, wahl);
        // Left empty here; zuordnungAktualisieren() writes the text, since it depends on the
        // chosen field.
        auto* beispielZelle = new QTableWidgetItem;
        beispielZelle->setForeground(QColor(0x6b, 0x6b, 0x70));
        tabelle_->setItem(r, 2, beispielZelle);
    }
    seiteZeigen();
}

// Back to the start page: with no table, run or report, seite() answers 0.
void TresorImportBlatt::andereDatei() {
    tabelleWischen();
    url_.reset();
    mapping_.clear();
    seiteZeigen();
}

// Sets the field of one column, whether it comes from the choice box or from a direct call. A
// column outside the mapping is ignored.
void TresorImportBlatt::zuordnungSetzen(std::size_t spalte, ImportField f) {
    if (spalte >= mapping_.size()) return;
    mapping_[spalte] = f;
    if (auto* wahl = qobject_cast<QComboBox*>(tabelle_->cellWidget(static_cast<int>(spalte), 1))) {
        // When the call did not come from the box, changing its index would emit the signal and
        // enter this method a second time.
        const QSignalBlocker b(wahl);
        wahl->setCurrentIndex(static_cast<int>(ImportField::Case(f)));
    }
    zuordnungAktualisieren();
}

// Shows the first non-empty value of the column, skipping rows too short to have it. With the
// values "", "a" and "b" the example is "a". Passwords, one-time codes and custom fields get a
// fixed text, so not even their length shows.
QString TresorImportBlatt::beispiel(std::size_t spalte) const {
    if (!table_ || spalte >= mapping_.size()) return {};
    const ImportField f = mapping_[spalte];
    if (f == ImportField::password) return QStringLiteral("••••••••");
    if (f == ImportField::otp || f == ImportField::custom) return QStringLiteral("(verborgen)");
    for (const CSVTable::Row& row : table_->rows)
        if (spalte < row.size() && !row[spalte].empty())
            return qt(row[spalte]).replace(u'\n', QStringLiteral(" ⏎ "));
    return {};
}

// Joins name, user and group in this order, wherever they stand in the file, and skips unmapped or
// empty ones. With the columns mapped as group, password, title, the row "Bank", "x", "Giro" gives
// "Giro · Bank". No other field is read, which keeps passwords out of the preview.
QString TresorImportBlatt::vorschauZeile(const CSVTable::Row& zeile) const {
    QStringList teile;
    for (ImportField f : {ImportField::title, ImportField::user, ImportField::group}) {
        const auto at = std::find(mapping_.begin(), mapping_.end(), f);
        if (at == mapping_.end()) continue;
        const auto k = static_cast<std::size_t>(at - mapping_.begin());
        if (k < zeile.size() && !zeile[k].empty()) teile << qt(zeile[k]);
    }
    return teile.join(QStringLiteral(" · "));
}

QString TresorImportBlatt::formatText() const {
    std::string endung = url_ ? url_->extension().string() : std::string();
    for (char& c : endung) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (endung == ".xml") return QStringLiteral("XML");
    if (!table_ || table_->delimiter == ';') return QStringLiteral("CSV, Semikolon");
    if (table_->delimiter == '\t') return QStringLiteral("CSV, Tab");
    return QStringLiteral("CSV, Komma");
}

// Returns the first problem with the mapping, or an empty text. A field assigned twice is reported
// before a missing password and blocks the import; a missing password is only a warning.
QString TresorImportBlatt::pruefText() const {
    if (const std::optional<std::string> doppelt = ImportField::firstDuplicate(mapping_))
        return QStringLiteral("„") + feldTitel(*ImportField::fromRawValue(*doppelt)) +
               QStringLiteral("“ ist mehreren Spalten zugeordnet – bitte nur einer.");
    if (std::find(mapping_.begin(), mapping_.end(), ImportField::password) == mapping_.end())
        return QStringLiteral("Keine Spalte ist als Passwort zugeordnet.");
    return {};
}

// Recomputes everything on the mapping page that depends on the mapping or the table. It runs on
// each change of a choice box and each time the page is shown.
void TresorImportBlatt::zuordnungAktualisieren() {
    if (!table_) return;
    const std::size_t zeilen = table_->rows.size();
    info_->setText(qt(dateiName(url_)) + QStringLiteral(" · ") + QString::number(zeilen) + QStringLiteral(" Einträge · ") +
                   QString::number(table_->header.size()) + QStringLiteral(" Felder · ") + formatText());
    // The choice is offered only while the secret part is open.
    geheim_->setVisible(session_.secret() != nullptr);
    for (std::size_t i = 0; i < mapping_.size(); ++i)
        if (QTableWidgetItem* z = tabelle_->item(static_cast<int>(i), 2)) z->setText(beispiel(i));

    while (vorschau_->count() > 1) {
        QLayoutItem* item = vorschau_->takeAt(1);
        delete item->widget();
        delete item;
    }
    // At most six rows are previewed. With 6 rows all appear and no remainder line follows; with 7
    // rows six appear, followed by "… und 1 weitere".
    const std::size_t gezeigt = zeilen < 7 ? zeilen : 6;
    for (std::size_t i = 0; i < gezeigt; ++i) {
        QLabel* l = TresorStil::text(vorschauZeile(table_->rows[i]), TresorStil::Art::klein);
        vorschau_->addWidget(l);
    }
    if (zeilen > gezeigt)
        vorschau_->addWidget(TresorStil::text(
            QStringLiteral("… und ") + QString::number(zeilen - gezeigt) + QStringLiteral(" weitere"),
            TresorStil::Art::kleinNeben));

    const QString pruefung = pruefText();
    const bool doppelt = ImportField::firstDuplicate(mapping_).has_value();
    pruefung_->setText(pruefung);
    // Red marks the duplicate that disables the button below, orange the missing password that
    // does not.
    TresorStil::anwenden(pruefung_, doppelt ? TresorStil::Art::rot : TresorStil::Art::orange);
    pruefung_->setVisible(!pruefung.isEmpty());
    importKnopf_->setText(QString::number(zeilen) + QStringLiteral(" Einträge importieren"));
    importKnopf_->setEnabled(!doppelt && zeilen > 0 && !working_);
}

// ---- Import and cross-check

void TresorImportBlatt::uebernehmen() {
    // Repeats the conditions of the button, because the method can also be reached without it.
    // working_ stays set until the cross-check has answered, which prevents adding the same table
    // twice.
    if (!table_ || working_ || lauf_ || ImportField::firstDuplicate(mapping_) || table_->rows.empty()) return;
    QString name = herkunft_->text();
    if (name.trimmed().isEmpty()) name = QStringLiteral("CSV");
    // A ticked box alone is not enough: it may be hidden because the secret part has been closed
    // since, and then the main vault is the target.
    const std::shared_ptr<Vault> ziel = geheim_->isChecked() && session_.secret() ? session_.secret() : session_.vault();
    if (!ziel) return;
    working_ = true;
    // The group is built apart from the vault, which stays in use meanwhile,
    // and is added on the GUI thread at the end.
    std::shared_ptr<const CSVTable> tabelle = table_;
    // The worker gets its own share of the table and copies of mapping, name and time, the last
    // one taken here on the GUI thread. If the sheet closes meanwhile, the table lives until the
    // worker lets go of it.
    ausfuehren<Importiert>(
        tabelle->rows.size() <= sofortZeilen, QStringLiteral("Einträge werden importiert …"), tabelle->rows.size(),
        [tabelle, mapping = mapping_, quelle = name.toStdString(), jetzt = session_.jetzt()](ImportProgress& lauf) {
            Importiert i;
            try {
                i.gruppe = CSVImport::importGroup(*tabelle, mapping, quelle, jetzt, i.report, &lauf);
            } catch (...) {
                // Covers both a failure and a cancelled run; the null group tells the completion
                // function to add nothing.
                i.gruppe.reset();
            }
            return i;
        },
        [this, ziel](Importiert i) {
            // Locked meanwhile, or the import failed: nothing is added.
            const bool offen = ziel == session_.vault() || ziel == session_.secret();
            // `ziel` keeps the vault object alive even after a lock, so only the comparison with
            // the session shows whether it is still open. working_ has to be cleared on this path,
            // or the import button would stay disabled.
            if (!i.gruppe || !offen || !ziel->rootGroup()) {
                working_ = false;
                seiteZeigen();
                return;
            }
            // Counted over all open vaults and before the group is attached; counting afterwards
            // would include the new entries twice. With 120 entries present and 35 imported, 155
            // are expected on disk.
            int vorher = 0;
            for (const std::shared_ptr<Vault>& v : session_.offeneTresore())
                vorher += static_cast<int>(v->entries(true).size());
            ziel->rootGroup()->children.push_back(std::move(i.gruppe));
            session_.aenderungSpeichern();
            expected_ = vorher + i.report.entries;
            report_ = i.report;
            // Shown while working_ is still set, so the report page first appears with the busy
            // bar and a disabled "Fertig". gegenprobe() resolves both.
            seiteZeigen();
            gegenprobe();
        });
}

// Asks the session how many entries are stored and refreshes the report with the answer. No number
// means the check was not possible.
void TresorImportBlatt::gegenprobe() {
    // The answer may arrive after the sheet is gone; the guarded pointer is then null and the
    // callback does nothing.
    QPointer<TresorImportBlatt> selbst(this);
    session_.gespeicherteEintraege([selbst](std::optional<int> anzahl) {
        if (!selbst) return;
        selbst->onDisk_ = anzahl;
        selbst->working_ = false;
        selbst->berichtAktualisieren();
    });
}

// Checks the cross-check result again instead of relying on the button state, because this file
// may be the only other copy of the entries. If the move fails, trashed_ stays false and the
// button remains for another try.
void TresorImportBlatt::inDenPapierkorb() {
    if (!url_ || trashed_ || !onDisk_ || *onDisk_ != expected_) return;
    if (!umgebung_.papierkorb(*url_)) return;
    trashed_ = true;
    berichtAktualisieren();
}

// Rebuilds the result lines and sets the state of the cross-check and the buttons. It runs when
// the page is shown, when the count arrives and after the file went to the trash, so it has to
// cope with being repeated.
void TresorImportBlatt::berichtAktualisieren() {
    if (!report_) return;
    while (QLayoutItem* item = berichtZeilen_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const ImportReport& r = *report_;
    QLabel* text = nullptr;
    QLabel* kopf = symbolText("checkmark.circle", QColor(0x24, 0x8a, 0x3d), text);
    text->setText(QString::number(r.entries) + QStringLiteral(" Einträge in „") + qt(r.groupName) +
                  QStringLiteral("“ übernommen"));
    TresorStil::anwenden(text, TresorStil::Art::titel3);
    text->setStyleSheet(QStringLiteral("color: #248a3d;"));
    berichtZeilen_->addWidget(kopf);
    // Lines with a count of zero are left out, so the page lists only what actually occurred.
    const auto zeile = [this](int n, const QString& rest, TresorStil::Art art) {
        if (n >= 1) berichtZeilen_->addWidget(umbrechend(QString::number(n) + rest, art));
    };
    zeile(r.groups, QStringLiteral(" Untergruppen aus den Ordnern angelegt."), TresorStil::Art::normal);
    zeile(r.historyVersions, QStringLiteral(" frühere Fassungen in den Verlauf der Einträge übernommen."),
          TresorStil::Art::normal);
    zeile(r.withoutPassword, QStringLiteral(" Einträge ohne Passwort."), TresorStil::Art::orange);
    zeile(r.unreadableDates, QStringLiteral(" Daten waren nicht lesbar und stehen als Text in eigenen Feldern."),
          TresorStil::Art::orange);
    zeile(r.unevenRows,
          QStringLiteral(" Zeilen hatten mehr oder weniger Spalten als die Kopfzeile – bitte stichprobenartig prüfen."),
          TresorStil::Art::orange);

    auto* laeuft = bericht_->findChild<QProgressBar*>(QStringLiteral("laeuft"));
    auto* symbol = bericht_->findChild<QLabel*>(QStringLiteral("probeSymbol"));
    laeuft->setVisible(working_);
    symbol->setVisible(!working_);
    const QColor rot(0xd7, 0x00, 0x15);
    // Four states, and their order matters: onDisk_ is also empty while the check is running, so
    // working_ has to be asked before a missing count is reported as a failure.
    if (working_) {
        gegenprobe_->setText(QStringLiteral("Speichern und Gegenprobe …"));
        TresorStil::anwenden(gegenprobe_, TresorStil::Art::normal);
    } else if (!onDisk_) {
        symbol->setPixmap(getoentesSymbol("exclamationmark.triangle", 16, rot));
        gegenprobe_->setText(QStringLiteral("Gegenprobe nicht möglich – bitte die CSV noch aufheben."));
        TresorStil::anwenden(gegenprobe_, TresorStil::Art::rot);
    } else if (*onDisk_ == expected_) {
        symbol->setPixmap(TresorStil::symbol("checkmark.shield").pixmap(16, 16));
        // Falls back to the desktop theme's icon when the first symbol yields no picture.
        if (symbol->pixmap().isNull()) symbol->setPixmap(QIcon::fromTheme(QStringLiteral("security-high")).pixmap(16, 16));
        gegenprobe_->setText(QStringLiteral("Gegenprobe: Die gespeicherte Datei enthält alle ") +
                             QString::number(*onDisk_) + QStringLiteral(" Einträge."));
        TresorStil::anwenden(gegenprobe_, TresorStil::Art::normal);
    } else {
        symbol->setPixmap(getoentesSymbol("exclamationmark.triangle", 16, rot));
        gegenprobe_->setText(QStringLiteral("Gegenprobe: ") + QString::number(*onDisk_) + QStringLiteral(" statt ") +
                             QString::number(expected_) +
                             QStringLiteral(" Einträge in der Datei – bitte nicht die CSV löschen und mir Bescheid geben."));
        TresorStil::anwenden(gegenprobe_, TresorStil::Art::rot);
    }
    papierkorbKnopf_->setText(QStringLiteral("„") + qt(dateiName(url_)) + QStringLiteral("“ in den Papierkorb legen"));
    papierkorbKnopf_->setVisible(url_.has_value() && !trashed_);
    // Enabled only on an exact match. With 155 expected and 154 stored, the export stays where it
    // is and the text above asks to keep it.
    papierkorbKnopf_->setEnabled(onDisk_ && *onDisk_ == expected_);
    geleert_->setVisible(trashed_);
    // Held back until the count has arrived, so the sheet is not confirmed before its result can
    // be read.
    fertig_->setEnabled(!working_);
}
