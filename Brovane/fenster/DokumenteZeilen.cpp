#include "Brovane/fenster/DokumenteZeilen.h"

#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <QStandardItem>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/dokumente/DokumenteModell.h"
#include "Brovane/fenster/SeitenleistenModell.h"
#include "Brovane/speicher/TilomaDaten.h"

namespace fs = std::filesystem;
using Zeilenart = SeitenleistenModell::Zeilenart;

DokumenteZeilen::DokumenteZeilen(DokumenteModell& dokumente, TilomaDaten& tiloma, QObject* eltern)
    : QObject(eltern), dokumente_(dokumente), tiloma_(tiloma) {
    for (auto signal : {&DokumenteModell::verknuepfungenChanged, &DokumenteModell::entfernteChanged,
                        &DokumenteModell::listenOrdnerChanged, &DokumenteModell::notizenOrdnerChanged})
        connect(&dokumente_, signal, this, &DokumenteZeilen::geaendert);
}

void DokumenteZeilen::fuellen(QStandardItem* kopf) const {
    QList<QStandardItem*> zeilen;
    for (const Verknuepfung& v : dokumente_.verknuepfungen()) {
        auto* z = new QStandardItem;
        z->setData(qt(v.id), SeitenleistenModell::dateiRolle);
        z->setFlags(Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        if (dokumente_.url(v)) {
            z->setText(qt(v.name));
            z->setIcon(Symbole::icon("tray.full"));
            z->setData(static_cast<int>(Zeilenart::dokumentOrdner), SeitenleistenModell::artRolle);
        } else {
            z->setText(qt(v.name) + QStringLiteral(" (nicht erreichbar)"));
            z->setIcon(Symbole::icon("exclamationmark.triangle"));
            z->setData(static_cast<int>(Zeilenart::dokumentFehlt), SeitenleistenModell::artRolle);
            z->setForeground(QApplication::palette().brush(QPalette::PlaceholderText));
            z->setData(QStringLiteral("Verknüpfung entfernen (nichts wird gelöscht)"), SeitenleistenModell::menueRolle);
            z->setData(QStringLiteral("minus.circle"), SeitenleistenModell::knopfRolle);
        }
        zeilen << z;
    }
    kopf->appendRows(zeilen);
}

QMenu* DokumenteZeilen::menue(QWidget* eltern, std::function<void()> neueDatei, std::function<void()> ordnerWaehlen) {
    auto* m = new QMenu(eltern);
    QAction* neu = m->addAction(Symbole::icon("doc.badge.plus"), QStringLiteral("Neue Datei …"), this, neueDatei);
    // The question where to put it comes with the folder rows that unfold.
    neu->setEnabled(false);
    m->addAction(Symbole::icon("folder.badge.plus"), QStringLiteral("Ordner verknüpfen …"), this, ordnerWaehlen);
    m->addSeparator();
    m->addAction(Symbole::icon("textformat"), QStringLiteral("Ordner nach Namen ordnen (A–Z)"), this,
                 [this] { dokumente_.nachNamenOrdnen(); });
    m->addAction(Symbole::icon("arrow.clockwise"), QStringLiteral("Neu einlesen (ausgeblendete Dateien kommen zurück)"),
                 this, [this] {
                     dokumente_.ausgeblendetSetzen({});
                     dokumente_.sichern();
                 });
    if (!dokumente_.entfernte().empty())
        m->addAction(Symbole::icon("arrow.uturn.backward"), QStringLiteral("Entfernte Verknüpfungen wiederherstellen"),
                     this, [this] { dokumente_.wiederherstellen(); });
    return m;
}

bool DokumenteZeilen::abgelegt(const QList<QUrl>& urls) {
    bool ordner = false;
    std::vector<fs::path> dateien;
    std::vector<std::string> fremde;
    for (const QUrl& u : urls) {
        if (!u.isLocalFile()) {
            // Only local files are read; the rest is refused by name with the other files.
            fremde.push_back(utf8(u.fileName()));
            continue;
        }
        const fs::path p(utf8(u.toLocalFile()));
        std::error_code ec;
        if (fs::is_directory(p, ec) && !ec) {
            ordner = true;
            dokumente_.verknuepfen(p);
        } else {
            dateien.push_back(p);
        }
    }
    const bool listen = (!dateien.empty() || !fremde.empty()) && listenUebernehmen(dateien, fremde);
    return listen || ordner;
}

bool DokumenteZeilen::listenUebernehmen(const std::vector<fs::path>& dateien, const std::vector<std::string>& fremde) {
    const std::vector<std::string> neu = tiloma_.listenImportieren(dateien);
    if (!fremde.empty()) {
        static constexpr std::string_view vorne = "Nicht übernommen (nur Markdown-Text): ";
        // Added to the store's refusal of this drop only, never to an older message.
        const bool eigene = neu.size() < dateien.size() && tiloma_.fehler() && tiloma_.fehler()->starts_with(vorne);
        std::string meldung = eigene ? *tiloma_.fehler() + ", " : std::string(vorne);
        for (std::size_t i = 0; i < fremde.size(); ++i) meldung += (i ? ", " : "") + fremde[i];
        tiloma_.fehlerSetzen(meldung);
    }
    if (neu.empty()) return false;
    emit listeUebernommen(qt(neu.back()));
    return true;
}

bool DokumenteZeilen::verschieben(int quelle, int ziel) {
    const int n = static_cast<int>(dokumente_.verknuepfungen().size());
    if (quelle < 0 || quelle >= n || ziel < 0) return false;
    dokumente_.verknuepfungenVerschieben({static_cast<std::size_t>(quelle)}, static_cast<std::size_t>(std::min(ziel, n)));
    return true;
}
