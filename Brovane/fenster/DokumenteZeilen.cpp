/*
 * Builds the sidebar rows for the linked folders and their contents, and turns menu choices,
 * button clicks, drops and moves into calls on the documents model or the list store. fuellen
 * makes the row of each link, and ordnerFuellen goes down into the folders that are open. Which
 * folders are open is kept here by path and not in the items, so it survives a refill. Actions do
 * not edit rows themselves: they change the model, whose signals are passed on as geaendert.
 */
#include "Brovane/fenster/DokumenteZeilen.h"

#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <QStandardItem>

#include <map>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Tooltip.h"
#include "Brovane/dokumente/Dateiaktionen.h"
#include "Brovane/dokumente/DokumenteModell.h"
#include "core/dokumente/Ordnerbaum.h"
#include "core/programm/Eintrag.h"
#include "Brovane/fenster/SeitenleistenModell.h"
#include "Brovane/speicher/TilomaDaten.h"

namespace fs = std::filesystem;
using Zeilenart = SeitenleistenModell::Zeilenart;

DokumenteZeilen::DokumenteZeilen(DokumenteModell& dokumente, TilomaDaten& tiloma, QObject* eltern)
    : QObject(eltern), dokumente_(dokumente), tiloma_(tiloma) {
    // These signals concern the links themselves, so they are passed on even when every folder is
    // closed, unlike the two further down.
    for (auto signal : {&DokumenteModell::verknuepfungenChanged, &DokumenteModell::entfernteChanged,
                        &DokumenteModell::listenOrdnerChanged, &DokumenteModell::notizenOrdnerChanged})
        connect(&dokumente_, signal, this, &DokumenteZeilen::geaendert);
    // An open folder lists itself again after every change of the model's state or hidden entries.
    for (auto signal : {&DokumenteModell::standChanged, &DokumenteModell::ausgeblendetChanged})
        connect(&dokumente_, signal, this, [this] {
            // A closed folder shows only its placeholder child, so there is no listing to refresh.
            if (!offen_.empty()) emit geaendert();
        });
}

const char* DokumenteZeilen::symbolFuer(bool istOrdner, bool nurInICloud, const fs::path& url) {
    // Tested first, so a file that is only in iCloud shows the download symbol whatever its type.
    if (nurInICloud) return "icloud.and.arrow.down";
    if (istOrdner) return "doc";
    switch (Dateiart::ausURL(url)) {
        case Dateiart::markdown: return "doc.text";
        case Dateiart::csv: return "tablecells";
        case Dateiart::bild: return "photo";
        case Dateiart::pdf: return "doc.richtext";
        case Dateiart::epub: return "book.closed";
        case Dateiart::text: return "chevron.left.forwardslash.chevron.right";
        case Dateiart::andere: break;
    }
    return "doc";
}

QString DokumenteZeilen::titelFuer(bool istOrdner, const fs::path& url) {
    // Only Markdown files lose their extension: the file "Plan.md" shows as "Plan", while a folder
    // of that name keeps it. The row's tooltip carries the full name either way.
    if (!istOrdner && Dateiart::ausURL(url) == Dateiart::markdown) return qt(url.stem().string());
    return qt(url.filename().string());
}

bool DokumenteZeilen::istOffen(const fs::path& ordner) const { return offen_.contains(ordner.string()); }

void DokumenteZeilen::offenSetzen(const fs::path& ordner, bool offen) {
    // Both insert and erase report whether the set really changed. Setting the same state twice
    // emits nothing, so a view that reports its expansion again during a refill does not start
    // another one.
    const bool anders = offen ? offen_.insert(ordner.string()).second : offen_.erase(ordner.string()) > 0;
    if (anders) emit geaendert();
}

void DokumenteZeilen::ordnerFuellen(QStandardItem* zeile, const fs::path& ordner, int tiefe) const {
    // The linked folder has depth 0, so folders down to depth 64 are listed; one at depth 65 gets
    // the placeholder even when open. This bounds the recursion.
    if (!istOffen(ordner) || tiefe > 64) {
        // The arrow of a closed folder: its children are listed when it opens.
        auto* p = new QStandardItem;
        // Without flags the placeholder can be neither selected nor used.
        p->setFlags(Qt::NoItemFlags);
        p->setData(static_cast<int>(Zeilenart::dokumentPlatzhalter), SeitenleistenModell::artRolle);
        zeile->appendRow(p);
        return;
    }
    // Rows are collected first and appended in one go, each already holding its own children,
    // rather than inserted one by one. An open but empty folder gets no child at all.
    QList<QStandardItem*> kinder;
    // One theme lookup per kind, not per row: a folder may hold thousands of files.
    std::map<std::string_view, QIcon> symbole;
    // The keys are views that do not own their text, so names passed in must outlive the map, as
    // string literals do. The returned reference stays valid because map nodes do not move when
    // others are added.
    auto symbol = [&symbole](std::string_view name) -> const QIcon& {
        auto it = symbole.find(name);
        if (it == symbole.end()) it = symbole.emplace(name, Symbole::icon(name)).first;
        return it->second;
    };
    for (const Dokumenteintrag& e : Ordnerbaum::eintraege(ordner, dokumente_.ausgeblendet())) {
        auto* z = new QStandardItem;
        z->setText(titelFuer(e.istOrdner, e.url));
        z->setData(qt(e.url.string()), SeitenleistenModell::ortRolle);
        z->setData(QStringLiteral("minus.circle"), SeitenleistenModell::knopfRolle);
        z->setData(true, SeitenleistenModell::ueberRolle);
        z->setToolTip(tooltipText(qt(e.url.filename().string())));
        if (e.istOrdner) {
            z->setIcon(symbol("folder"));
            // Subfolders are enabled but not selectable; only file rows can be selected, and only
            // they carry an entry key.
            z->setFlags(Qt::ItemIsEnabled);
            z->setData(static_cast<int>(Zeilenart::dokumentUnterordner), SeitenleistenModell::artRolle);
            z->setData(QStringLiteral("Ordner ausblenden (er bleibt auf der Platte)"), SeitenleistenModell::menueRolle);
            // Each level checks its own open state, so a closed subfolder ends up with just a
            // placeholder and is not read from disk.
            ordnerFuellen(z, e.url, tiefe + 1);
        } else {
            z->setIcon(symbol(symbolFuer(false, e.nurInICloud, e.url)));
            z->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            z->setData(static_cast<int>(Zeilenart::dokumentDatei), SeitenleistenModell::artRolle);
            z->setData(qt(Eintrag::dokument(e.url.string()).schluessel()), SeitenleistenModell::eintragRolle);
            z->setData(QStringLiteral("Datei ausblenden (sie bleibt auf der Platte)"), SeitenleistenModell::menueRolle);
        }
        kinder << z;
    }
    if (!kinder.isEmpty()) zeile->appendRows(kinder);
}

QMenu* DokumenteZeilen::zeilenMenue(const QModelIndex& zeile, QWidget* eltern) {
    const Zeilenart art = SeitenleistenModell::art(zeile);
    // Path and id are copied out of the row here and captured by value, since the model index may
    // no longer be valid when an action runs after a refill.
    const fs::path ort(utf8(zeile.data(SeitenleistenModell::ortRolle).toString()));
    const QString id = zeile.data(SeitenleistenModell::dateiRolle).toString();
    // Returns the handler for a menu action. The handler only sets a name request on the model;
    // nothing is renamed or created at this point.
    auto abfrage = [this](Namensabfrage::Fall fall, fs::path url) {
        return [this, fall, url] { dokumente_.abfrageSetzen(Namensabfrage{fall, url}); };
    };
    auto* m = new QMenu(eltern);
    switch (art) {
        case Zeilenart::dokumentDatei:
            m->addAction(Symbole::icon("pencil"), QStringLiteral("Umbenennen…"), this,
                         abfrage(Namensabfrage::Fall::umbenennen, ort));
            m->addAction(QStringLiteral("Im Finder zeigen"), this, [ort] { Dateiaktionen::imOrdnerZeigen(ort); });
            m->addAction(QStringLiteral("Ausblenden (die Datei bleibt)"), this, [this, ort] { dokumente_.ausblenden(ort); });
            return m;
        case Zeilenart::dokumentOrdner:
        case Zeilenart::dokumentUnterordner: {
            // Linked folders can be unlinked but not renamed or hidden here; for subfolders it is
            // the other way round. Both offer new files and folders.
            const bool wurzel = art == Zeilenart::dokumentOrdner;
            if (wurzel) {
                m->addAction(Symbole::icon("minus.circle"), QStringLiteral("Verknüpfung entfernen (der Ordner bleibt)"), this,
                             [this, id] { dokumente_.entfernen(utf8(id)); });
                m->addSeparator();
            }
            m->addAction(Symbole::icon("doc.badge.plus"), QStringLiteral("Neue Datei hier…"), this,
                         abfrage(Namensabfrage::Fall::neueDatei, ort));
            m->addAction(Symbole::icon("folder.badge.plus"), QStringLiteral("Neuer Ordner hier…"), this,
                         abfrage(Namensabfrage::Fall::neuerOrdner, ort));
            if (!wurzel)
                m->addAction(Symbole::icon("pencil"), QStringLiteral("Umbenennen…"), this,
                             abfrage(Namensabfrage::Fall::umbenennen, ort));
            m->addSeparator();
            m->addAction(QStringLiteral("Im Finder zeigen"), this, [ort] { Dateiaktionen::imOrdnerZeigen(ort); });
            if (!wurzel)
                m->addAction(QStringLiteral("Ausblenden (der Ordner bleibt)"), this, [this, ort] { dokumente_.ausblenden(ort); });
            return m;
        }
        default: break;
    }
    // The menu was made before the row kind was known. Other kinds, among them an unreachable
    // link, get none, so callers must expect null.
    delete m;
    return nullptr;
}

void DokumenteZeilen::knopfGeklickt(const QModelIndex& zeile) {
    switch (SeitenleistenModell::art(zeile)) {
        // Links are removed by id, which works for an unreachable folder too, since its row has no
        // path. Subfolders and files are hidden by path.
        case Zeilenart::dokumentOrdner:
        case Zeilenart::dokumentFehlt:
            dokumente_.entfernen(utf8(zeile.data(SeitenleistenModell::dateiRolle).toString()));
            break;
        case Zeilenart::dokumentUnterordner:
        case Zeilenart::dokumentDatei:
            dokumente_.ausblenden(fs::path(utf8(zeile.data(SeitenleistenModell::ortRolle).toString())));
            break;
        default: break;
    }
}

void DokumenteZeilen::fuellen(QStandardItem* kopf) const {
    QList<QStandardItem*> zeilen;
    for (const Verknuepfung& v : dokumente_.verknuepfungen()) {
        auto* z = new QStandardItem;
        // The id is set before the folder is looked up, so both kinds of link row carry it for the
        // menu and the button.
        z->setData(qt(v.id), SeitenleistenModell::dateiRolle);
        z->setFlags(Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        // The lookup runs on every fill, so a row changes between the normal and the unreachable
        // form with its result. An unreachable link still gets a row, which keeps row positions in
        // line with the model's order that verschieben works with.
        if (const auto ordner = dokumente_.url(v)) {
            z->setText(qt(v.name));
            z->setIcon(Symbole::icon("tray.full"));
            z->setData(static_cast<int>(Zeilenart::dokumentOrdner), SeitenleistenModell::artRolle);
            z->setData(qt(ordner->string()), SeitenleistenModell::ortRolle);
            z->setData(QStringLiteral("Verknüpfung entfernen (der Ordner bleibt)"), SeitenleistenModell::menueRolle);
            z->setData(QStringLiteral("minus.circle"), SeitenleistenModell::knopfRolle);
            z->setData(true, SeitenleistenModell::ueberRolle);
            ordnerFuellen(z, *ordner, 0);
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
    // The parent item takes ownership of the rows.
    kopf->appendRows(zeilen);
}

QMenu* DokumenteZeilen::menue(QWidget* eltern, std::function<void()> neueDatei, std::function<void()> ordnerWaehlen) {
    auto* m = new QMenu(eltern);
    m->addAction(Symbole::icon("doc.badge.plus"), QStringLiteral("Neue Datei …"), this, neueDatei);
    m->addAction(Symbole::icon("folder.badge.plus"), QStringLiteral("Ordner verknüpfen …"), this, ordnerWaehlen);
    m->addSeparator();
    m->addAction(Symbole::icon("textformat"), QStringLiteral("Ordner nach Namen ordnen (A–Z)"), this,
                 [this] { dokumente_.nachNamenOrdnen(); });
    m->addAction(Symbole::icon("arrow.clockwise"), QStringLiteral("Neu einlesen (ausgeblendete Dateien kommen zurück)"),
                 this, [this] {
                     // Emptying the hidden list brings the hidden entries back; the save after it
                     // stores the emptied list.
                     dokumente_.ausgeblendetSetzen({});
                     dokumente_.sichern();
                 });
    // Decided when the menu is built: with no removed links the entry is left out rather than
    // shown disabled.
    if (!dokumente_.entfernte().empty())
        m->addAction(Symbole::icon("arrow.uturn.backward"), QStringLiteral("Entfernte Verknüpfungen wiederherstellen"),
                     this, [this] { dokumente_.wiederherstellen(); });
    return m;
}

bool DokumenteZeilen::abgelegt(const QList<QUrl>& urls) {
    // A drop may mix kinds: folders are linked at once, local files are gathered for one import,
    // and other addresses are kept by name for the message.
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
        // The error code overload reports failure instead of throwing. A path that cannot be
        // examined counts as a file and is left to the list import.
        if (fs::is_directory(p, ec) && !ec) {
            ordner = true;
            dokumente_.verknuepfen(p);
        } else {
            dateien.push_back(p);
        }
    }
    // A drop of folders alone skips the import. The import is evaluated before the folder flag is
    // consulted, so a mixed drop still imports its files; joining both in one condition with the
    // flag first would skip them.
    const bool listen = (!dateien.empty() || !fremde.empty()) && listenUebernehmen(dateien, fremde);
    return listen || ordner;
}

bool DokumenteZeilen::listenUebernehmen(const std::vector<fs::path>& dateien, const std::vector<std::string>& fremde) {
    const std::vector<std::string> neu = tiloma_.listenImportieren(dateien);
    if (!fremde.empty()) {
        // The prefix also serves to recognise the store's own refusal message, so its wording must
        // match the one used there or the names will not be joined.
        static constexpr std::string_view vorne = "Nicht übernommen (nur Markdown-Text): ";
        // Added to the store's refusal of this drop only, never to an older message.
        const bool eigene = neu.size() < dateien.size() && tiloma_.fehler() && tiloma_.fehler()->starts_with(vorne);
        // If the store's message ends in "b.png" and the foreign names are "c" and "d", the text
        // continues as "b.png, c, d". Without such a message it starts from the prefix and lists
        // "c, d" alone.
        std::string meldung = eigene ? *tiloma_.fehler() + ", " : std::string(vorne);
        for (std::size_t i = 0; i < fremde.size(); ++i) meldung += (i ? ", " : "") + fremde[i];
        tiloma_.fehlerSetzen(meldung);
    }
    // Comes after the message is set, so refused names are reported even when nothing was
    // imported.
    if (neu.empty()) return false;
    // When several lists arrive in one drop, only the last one is announced.
    emit listeUebernommen(qt(neu.back()));
    return true;
}

bool DokumenteZeilen::verschieben(int quelle, int ziel) {
    const int n = static_cast<int>(dokumente_.verknuepfungen().size());
    // Negative values must be refused before the casts below, where -1 would turn into a huge
    // unsigned number. A target past the end is allowed and limited to the count: with 3 links, 7
    // becomes 3, the position after the last.
    if (quelle < 0 || quelle >= n || ziel < 0) return false;
    dokumente_.verknuepfungenVerschieben({static_cast<std::size_t>(quelle)}, static_cast<std::size_t>(std::min(ziel, n)));
    return true;
}
