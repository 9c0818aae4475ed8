#include "Brovane/tresor/TresorImportBlatt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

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

}  // namespace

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

bool TresorImportBlatt::geschuetzt(ImportField f) {
    return f == ImportField::password || f == ImportField::otp || f == ImportField::custom;
}

TresorImportBlatt::TresorImportBlatt(PasswoerterModell& session, Umgebung umgebung, QWidget* eltern)
    : QDialog(eltern), session_(session), umgebung_(std::move(umgebung)) {
    if (!umgebung_.waehlen)
        umgebung_.waehlen = [](QWidget* e) -> std::optional<std::filesystem::path> {
            const QString f = QFileDialog::getOpenFileName(
                e, QStringLiteral("Export wählen"), QString(),
                QStringLiteral("Exporte (*.xml *.csv *.tsv *.txt);;Alle Dateien (*)"));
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
    startSeiteBauen();
    zuordnungSeiteBauen();
    berichtSeiteBauen();
    seiteZeigen();
    // A lock closes the sheet at once; the read table goes with it.
    connect(&session_, &PasswoerterModell::tresorChanged, this, [this] {
        if (!session_.vault()) reject();
    });
}

TresorImportBlatt::~TresorImportBlatt() { tabelleWischen(); }

void TresorImportBlatt::done(int r) {
    tabelleWischen();
    QDialog::done(r);
}

void TresorImportBlatt::tabelleWischen() {
    if (table_) table_->wipe();
    table_.reset();
    if (tabelle_) tabelle_->setRowCount(0);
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
    waehlen->setObjectName(QStringLiteral("waehlen"));
    waehlen->setDefault(true);
    waehlen->setMinimumHeight(34);
    auto* abbrechen = new QPushButton(QStringLiteral("Abbrechen"));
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
    berichtZeilen_ = new QVBoxLayout;
    berichtZeilen_->setSpacing(10);
    v->addLayout(berichtZeilen_);
    v->addWidget(linie());
    auto* probe = new QHBoxLayout;
    auto* laeuft = new QProgressBar;
    laeuft->setObjectName(QStringLiteral("laeuft"));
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

int TresorImportBlatt::seite() const { return report_ ? 2 : table_ ? 1 : 0; }

void TresorImportBlatt::seiteZeigen() {
    fehlerText_->setText(fehler_.value_or(QString()));
    fehlerText_->setVisible(fehler_.has_value());
    const int s = seite();
    seiten_->setCurrentIndex(s);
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

void TresorImportBlatt::dateiOeffnen(const std::filesystem::path& pfad) {
    std::error_code fehler;
    const std::uintmax_t groesse = std::filesystem::file_size(pfad, fehler);
    if (fehler) return;
    if (groesse > groesstDatei) {
        fehler_ = QStringLiteral("Die Datei ist größer als 64 MiB.");
        seiteZeigen();
        return;
    }
    std::ifstream datei(pfad, std::ios::binary);
    if (!datei) return;
    SecureBytes bytes(static_cast<std::size_t>(groesse));
    if (!datei.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return;
    dateiLesen(pfad, ByteView(bytes.data(), bytes.size()));
}

void TresorImportBlatt::dateiLesen(const std::filesystem::path& pfad, ByteView bytes) {
    fehler_.reset();
    std::string endung = pfad.extension().string();
    for (char& c : endung) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string anfang = VaultText::repaired(ByteTools::text(bytes.subspan(0, std::min<std::size_t>(64, bytes.size()))));
    CSVTable neu;
    if (endung == ".xml" || anfang.find("<?xml") != std::string::npos) {
        try {
            neu = XMLImport::table(bytes);
        } catch (...) {
            fehler_ = QStringLiteral("In der XML-Datei wurden keine Einträge erkannt. Bitte mir den Aufbau zeigen "
                                     "(Werkzeug baumschau, ohne Werte).");
            seiteZeigen();
            return;
        }
    } else {
        std::string text = CSVImport::decodeText(bytes);
        try {
            neu = CSVTable::parse(text);
        } catch (const CSVTable::TooLarge& zuGross) {
            ByteTools::wipeMemory(text.data(), text.size());
            fehler_ = QString::fromUtf8(zuGross.what());
            seiteZeigen();
            return;
        }
        ByteTools::wipeMemory(text.data(), text.size());
    }
    if (neu.rows.size() > CSVTable::maxRows) {
        neu.wipe();
        fehler_ = QString::fromUtf8(CSVTable::tooManyRows().what());
        seiteZeigen();
        return;
    }
    tabelleWischen();
    url_ = pfad;
    table_ = std::move(neu);
    mapping_ = ImportField::guessMapping(table_->header);
    // The table of the mapping page, one row per column of the file.
    tabelle_->setRowCount(static_cast<int>(table_->header.size()));
    for (std::size_t i = 0; i < table_->header.size(); ++i) {
        const int r = static_cast<int>(i);
        const QString name = qt(table_->header[i]);
        tabelle_->setItem(r, 0, new QTableWidgetItem(name.isEmpty() ? QStringLiteral("(ohne Namen)") : name));
        auto* wahl = new QComboBox;
        for (ImportField f : ImportField::allCases) wahl->addItem(feldTitel(f));
        wahl->setCurrentIndex(static_cast<int>(ImportField::Case(mapping_[i])));
        connect(wahl, &QComboBox::currentIndexChanged, this, [this, i](int k) {
            if (k >= 0) zuordnungSetzen(i, ImportField::allCases[static_cast<std::size_t>(k)]);
        });
        tabelle_->setCellWidget(r, 1, wahl);
        auto* beispielZelle = new QTableWidgetItem;
        beispielZelle->setForeground(QColor(0x6b, 0x6b, 0x70));
        tabelle_->setItem(r, 2, beispielZelle);
    }
    seiteZeigen();
}

void TresorImportBlatt::andereDatei() {
    tabelleWischen();
    url_.reset();
    mapping_.clear();
    seiteZeigen();
}

void TresorImportBlatt::zuordnungSetzen(std::size_t spalte, ImportField f) {
    if (spalte >= mapping_.size()) return;
    mapping_[spalte] = f;
    if (auto* wahl = qobject_cast<QComboBox*>(tabelle_->cellWidget(static_cast<int>(spalte), 1))) {
        const QSignalBlocker b(wahl);
        wahl->setCurrentIndex(static_cast<int>(ImportField::Case(f)));
    }
    zuordnungAktualisieren();
}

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

QString TresorImportBlatt::pruefText() const {
    if (const std::optional<std::string> doppelt = ImportField::firstDuplicate(mapping_))
        return QStringLiteral("„") + feldTitel(*ImportField::fromRawValue(*doppelt)) +
               QStringLiteral("“ ist mehreren Spalten zugeordnet – bitte nur einer.");
    if (std::find(mapping_.begin(), mapping_.end(), ImportField::password) == mapping_.end())
        return QStringLiteral("Keine Spalte ist als Passwort zugeordnet.");
    return {};
}

void TresorImportBlatt::zuordnungAktualisieren() {
    if (!table_) return;
    const std::size_t zeilen = table_->rows.size();
    info_->setText(qt(dateiName(url_)) + QStringLiteral(" · ") + QString::number(zeilen) + QStringLiteral(" Einträge · ") +
                   QString::number(table_->header.size()) + QStringLiteral(" Felder · ") + formatText());
    geheim_->setVisible(session_.secret() != nullptr);
    for (std::size_t i = 0; i < mapping_.size(); ++i)
        if (QTableWidgetItem* z = tabelle_->item(static_cast<int>(i), 2)) z->setText(beispiel(i));

    while (vorschau_->count() > 1) {
        QLayoutItem* item = vorschau_->takeAt(1);
        delete item->widget();
        delete item;
    }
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
    TresorStil::anwenden(pruefung_, doppelt ? TresorStil::Art::rot : TresorStil::Art::orange);
    pruefung_->setVisible(!pruefung.isEmpty());
    importKnopf_->setText(QString::number(zeilen) + QStringLiteral(" Einträge importieren"));
    importKnopf_->setEnabled(!doppelt && zeilen > 0 && !working_);
}

// ---- Import and cross-check

void TresorImportBlatt::uebernehmen() {
    if (!table_ || working_ || ImportField::firstDuplicate(mapping_) || table_->rows.empty()) return;
    working_ = true;
    int vorher = 0;
    for (const std::shared_ptr<Vault>& v : session_.offeneTresore()) vorher += static_cast<int>(v->entries(true).size());
    QString name = herkunft_->text();
    if (name.trimmed().isEmpty()) name = QStringLiteral("CSV");
    const std::shared_ptr<Vault> ziel = geheim_->isChecked() && session_.secret() ? session_.secret() : session_.vault();
    if (!ziel) {
        working_ = false;
        zuordnungAktualisieren();
        return;
    }
    const ImportReport r = CSVImport::importRows(*table_, mapping_, *ziel, name.toStdString(), session_.jetzt());
    session_.aenderungSpeichern();
    expected_ = vorher + r.entries;
    report_ = r;
    seiteZeigen();
    gegenprobe();
}

void TresorImportBlatt::gegenprobe() {
    QPointer<TresorImportBlatt> selbst(this);
    session_.gespeicherteEintraege([selbst](std::optional<int> anzahl) {
        if (!selbst) return;
        selbst->onDisk_ = anzahl;
        selbst->working_ = false;
        selbst->berichtAktualisieren();
    });
}

void TresorImportBlatt::inDenPapierkorb() {
    if (!url_ || trashed_ || !onDisk_ || *onDisk_ != expected_) return;
    if (!umgebung_.papierkorb(*url_)) return;
    trashed_ = true;
    berichtAktualisieren();
}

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
    if (working_) {
        gegenprobe_->setText(QStringLiteral("Speichern und Gegenprobe …"));
        TresorStil::anwenden(gegenprobe_, TresorStil::Art::normal);
    } else if (!onDisk_) {
        symbol->setPixmap(getoentesSymbol("exclamationmark.triangle", 16, rot));
        gegenprobe_->setText(QStringLiteral("Gegenprobe nicht möglich – bitte die CSV noch aufheben."));
        TresorStil::anwenden(gegenprobe_, TresorStil::Art::rot);
    } else if (*onDisk_ == expected_) {
        symbol->setPixmap(TresorStil::symbol("checkmark.shield").pixmap(16, 16));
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
    papierkorbKnopf_->setEnabled(onDisk_ && *onDisk_ == expected_);
    geleert_->setVisible(trashed_);
    fertig_->setEnabled(!working_);
}
