/*
 * Shows a file's properties, its version history and its embedded metadata on one scrollable page.
 * laden reads the basic rows and the history directly, while hintergrundLaden fetches image and
 * document metadata on worker threads; each of them ends in aufbauen, which throws the page away
 * and builds it anew from the members. State that must outlast a rebuild, such as the typed
 * message or the last answer, therefore lives in members and not in widgets. A reset is only a
 * request: zuruecksetzen keeps its id, and antwortSuchen, driven by takt_, looks for the reply and
 * then reloads.
 */
#include "Brovane/dokumente/DokumentDetails.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFileInfo>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <chrono>
#include <cmath>

#include "Brovane/ansicht/Abschnitt.h"
#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Tooltip.h"
#include "Brovane/dokumente/BildLesen.h"
#include "Brovane/dokumente/Dateiaktionen.h"
#include "core/basis/Unicode.h"
#include "core/dokumente/Dateiart.h"
#include "core/dokumente/DokumentMetadaten.h"
#include "plattform/Bildmetadaten.h"

namespace fs = std::filesystem;

namespace {

QString gekuerzt(const std::string& s) {
    // Counts and cuts by grapheme clusters, so a letter with a combining accent or a composed
    // emoji is not split. A text of exactly maxWertZeichen stays whole, and a cut one gets no
    // ellipsis.
    return qt(Unicode::graphemAnzahl(s) > std::size_t(DokumentDetails::maxWertZeichen)
                  ? Unicode::graphemPraefix(s, DokumentDetails::maxWertZeichen)
                  : s);
}

QDateTime zeit(GitVerlauf::Zeitpunkt t) {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}


// German digit grouping of a whole number: "1.234.567".
QString gruppiert(std::uint64_t n) {
    QString s = QString::number(n);
    // Goes from right to left, so an inserted dot does not shift the places still to come: 1234567
    // becomes "1234.567" at i = 4 and "1.234.567" at i = 1. The test i > 0 keeps "123" free of a
    // leading dot.
    for (int i = s.size() - 3; i > 0; i -= 3) s.insert(i, QLatin1Char('.'));
    return s;
}

QLabel* wertLabel(const QString& text, QWidget* eltern) {
    auto* l = new QLabel(text, eltern);
    // Values can come out of the file itself, so markup in them must be shown and not interpreted.
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setWordWrap(true);
    return l;
}

QWidget* symbolText(std::string_view symbol, const QString& text, QWidget* eltern, const QColor& farbe = {}) {
    auto* w = new QWidget(eltern);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    auto* s = new QLabel(w);
    s->setPixmap(Symbole::icon(symbol).pixmap(16, 16));
    auto* t = new QLabel(text, w);
    t->setObjectName("Text");
    t->setTextFormat(Qt::PlainText);
    t->setWordWrap(true);
    // The default argument is an invalid QColor, which leaves the label in its normal palette
    // colour.
    if (farbe.isValid()) {
        QPalette p = t->palette();
        p.setColor(QPalette::WindowText, farbe);
        t->setPalette(p);
    }
    h->addWidget(s, 0, Qt::AlignTop);
    h->addWidget(t, 1);
    return w;
}

const QColor warnOrange(0xE0, 0x7B, 0x00);

}  // namespace

DokumentDetails::DokumentDetails(fs::path url, QWidget* eltern) : QWidget(eltern), url_(std::move(url)) {
    setObjectName("DokumentDetails");
    Leiste::titelSetzen(this, qt(url_.stem().string()));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    lay->addWidget(scroll_);
    takt_ = new QTimer(this);
    takt_->setInterval(antwortTakt);
    connect(takt_, &QTimer::timeout, this, [this] {
        // The count goes up before the search, so the tick that reaches antwortVersuche stops
        // without looking again.
        if (++versuche_ >= antwortVersuche) {
            // Given up: nothing the user sees changes, the request id stays.
            takt_->stop();
            return;
        }
        antwortSuchen();
    });
    // Needs scroll_, because laden ends in aufbauen. The page thus already stands with the basic
    // rows when the background results come in and rebuild it.
    laden();
    hintergrundLaden();
}

DokumentDetails::~DokumentDetails() = default;

QString DokumentDetails::datumText(const QDateTime& moment) {
    return moment.isValid() ? moment.toLocalTime().toString(QStringLiteral("dd.MM.yyyy, HH:mm:ss")) : QStringLiteral("–");
}

// Counts in steps of 1000, not 1024, and adds the exact number in brackets: 1234567 gives "1,2 MB
// (1.234.567 Bytes)".
QString DokumentDetails::groesseText(std::uint64_t bytes) {
    QString kurz;
    if (bytes < 1000) {
        kurz = QString::number(bytes) + (bytes == 1 ? QStringLiteral(" Byte") : QStringLiteral(" Bytes"));
    } else {
        static const char* einheiten[] = {"KB", "MB", "GB", "TB", "PB"};
        static const int stellen[] = {0, 1, 2, 2, 2};
        double wert = double(bytes) / 1000.0;
        int e = 0;
        auto gerundet = [&] {
            const double m = std::pow(10.0, stellen[e]);
            return std::round(wert * m) / m;
        };
        // The rounded value decides about the next unit, so "1000 KB" can't appear: 999500 bytes
        // are 999.5 KB, which rounds to 1000, so the result is "1,0 MB". The limit of 4 keeps e
        // inside both arrays, and larger values stay in PB.
        while (e < 4 && gerundet() >= 1000.0) {
            wert /= 1000.0;
            ++e;
        }
        kurz = QString::number(gerundet(), 'f', stellen[e]).replace(QLatin1Char('.'), QLatin1Char(',')) +
               QLatin1Char(' ') + QLatin1String(einheiten[e]);
    }
    return kurz + QStringLiteral(" (") + gruppiert(bytes) + QStringLiteral(" Bytes)");
}

// Runs on a worker thread, so it works only on its argument and touches no member or widget. A
// value that can't be found leaves out its row, and an empty "Bild" section is dropped.
std::vector<DokumentDetails::Abschnitt> DokumentDetails::bildEigenschaften(const fs::path& datei) {
    std::vector<Abschnitt> ergebnis;
    const QString pfad = qt(datei.string());
    // Only files an image reader recognises go to Exiv2.
    if (!BildLesen::erkannt(pfad)) return ergebnis;
    Zeilen bild;
    const QSize s = BildLesen::groesse(pfad);
    const Bildmetadaten::Grundwerte g = Bildmetadaten::grundwerte(datei);
    if (s.isValid()) {
        bild.emplace_back(QStringLiteral("Breite (Pixel)"), QString::number(s.width()));
        bild.emplace_back(QStringLiteral("Höhe (Pixel)"), QString::number(s.height()));
    }
    if (!g.dpi.empty()) bild.emplace_back(QStringLiteral("DPI"), gekuerzt(g.dpi));
    QImageReader r(pfad);
    // imageFormat gives the format the reader would decode to, without decoding the image. If it
    // is unknown, the rows for colour model and depth are left out.
    const QImage::Format f = r.canRead() ? r.imageFormat() : QImage::Format_Invalid;
    if (f != QImage::Format_Invalid) {
        // Formats outside this list, palette images such as Indexed8 included, are shown as "RGB".
        const bool grau = f == QImage::Format_Grayscale8 || f == QImage::Format_Grayscale16 || f == QImage::Format_Mono ||
                          f == QImage::Format_MonoLSB || f == QImage::Format_Alpha8;
        bild.emplace_back(QStringLiteral("Farbmodell"), grau ? QStringLiteral("Gray") : QStringLiteral("RGB"));
    }
    if (!g.farbprofil.empty()) bild.emplace_back(QStringLiteral("Farbprofil"), gekuerzt(g.farbprofil));
    if (f != QImage::Format_Invalid) {
        const QPixelFormat pf = QImage::toPixelFormat(f);
        // Depth means bits per channel where there is a red channel: Format_RGB32 gives 8, not 32.
        // The one-bit formats are fixed at 1, and without a red size the bits per pixel stand in.
        const int tiefe = f == QImage::Format_Mono || f == QImage::Format_MonoLSB ? 1
                          : pf.redSize() > 0                                       ? int(pf.redSize())
                                                                                   : int(pf.bitsPerPixel());
        bild.emplace_back(QStringLiteral("Tiefe (Bit)"), QString::number(tiefe));
    }
    if (!g.ausrichtung.empty()) bild.emplace_back(QStringLiteral("Ausrichtung"), gekuerzt(g.ausrichtung));
    if (!bild.empty()) ergebnis.push_back({QStringLiteral("Bild"), std::move(bild)});
    for (const Bildmetadaten::Gruppe& gr : Bildmetadaten::lesen(datei)) {
        Abschnitt a{qt(gr.titel), {}};
        for (const auto& [name, wert] : gr.werte) a.werte.emplace_back(gekuerzt(name), gekuerzt(wert));
        ergebnis.push_back(std::move(a));
    }
    return ergebnis;
}

void DokumentDetails::laden() {
    const QFileInfo info(qt(url_.string()));
    zeilen_.clear();
    zeilen_.emplace_back(QStringLiteral("Name"), qt(url_.filename().string()));
    zeilen_.emplace_back(QStringLiteral("Ort"), qt(url_.parent_path().string()));
    // A missing file still gets a full set of rows: the suffix serves as its kind and the dates
    // show "–". Only the size row is left out, as it is for a folder.
    const bool da = info.exists();
    QString art;
    if (da) {
        const QMimeType typ = QMimeDatabase().mimeTypeForFile(info);
        art = !typ.comment().isEmpty() ? typ.comment() : typ.name();
    }
    zeilen_.emplace_back(QStringLiteral("Art"), art.isEmpty() ? info.suffix() : art);
    if (da && info.isFile()) zeilen_.emplace_back(QStringLiteral("Größe"), groesseText(std::uint64_t(info.size())));
    // Birth time from statx where the file system keeps one; else "–".
    zeilen_.emplace_back(QStringLiteral("Angelegt"), datumText(da ? info.birthTime() : QDateTime()));
    zeilen_.emplace_back(QStringLiteral("Geändert"), datumText(da ? info.lastModified() : QDateTime()));
    zeilen_.emplace_back(QStringLiteral("Zuletzt geöffnet"), datumText(da ? info.lastRead() : QDateTime()));
    verlauf_ = GitVerlauf::laden(url_);
    // Removes the "Angefragt" note, which belongs to the request made before this reload.
    gesendet_ = false;
    aufbauen();
}

void DokumentDetails::hintergrundLaden() {
    // Each run gets its own number. A watcher whose number is no longer the current one drops its
    // result, so a late worker can't overwrite newer data.
    const quint64 gen = ++generation_;
    // The workers capture this copy and not `this`, so they can run on even if the widget is
    // destroyed meanwhile.
    const fs::path datei = url_;
    weitere_.clear();
    bildDa_ = weitereDa_ = false;
    auto* wb = new QFutureWatcher<std::vector<Abschnitt>>(this);
    connect(wb, &QFutureWatcher<std::vector<Abschnitt>>::finished, this, [this, wb, gen] {
        // Comes before the generation test so that an outdated watcher is deleted too.
        wb->deleteLater();
        if (gen != generation_) return;
        bild_ = wb->result();
        bildDa_ = true;
        aufbauen();
    });
    // Set only after the connect; otherwise a quick worker could finish before anyone listens for
    // `finished`.
    wb->setFuture(QtConcurrent::run([datei] { return bildEigenschaften(datei); }));
    auto* wm = new QFutureWatcher<std::vector<Abschnitt>>(this);
    connect(wm, &QFutureWatcher<std::vector<Abschnitt>>::finished, this, [this, wm, gen] {
        wm->deleteLater();
        if (gen != generation_) return;
        weitere_ = wm->result();
        weitereDa_ = true;
        aufbauen();
    });
    wm->setFuture(QtConcurrent::run([datei] {
        std::vector<Abschnitt> a;
        for (const auto& m : DokumentMetadaten::abschnitte(datei)) {
            Abschnitt x{qt(m.abschnitt), {}};
            for (const auto& [n, w] : m.werte) x.werte.emplace_back(gekuerzt(n), gekuerzt(w));
            a.push_back(std::move(x));
        }
        return a;
    }));
}

// Runs on each keystroke and must not call aufbauen, which would replace the field being typed in.
void DokumentDetails::nachrichtSetzen(const QString& text) { nachricht_ = text; }

void DokumentDetails::festhalten() {
    gesendet_ = GitVerlauf::festhalten(url_, utf8(nachricht_));
    // The message is cleared only once the request was accepted; after a failure the rebuilt field
    // shows it again for another try.
    if (gesendet_) nachricht_.clear();
    aufbauen();
}

void DokumentDetails::zuruecksetzenFragen(const GitVerlauf::Eintrag& eintrag) {
    auto* frage = new QMessageBox(this);
    frage->setObjectName("ZuruecksetzenFrage");
    frage->setAttribute(Qt::WA_DeleteOnClose);
    frage->setWindowModality(Qt::WindowModal);
    frage->setTextFormat(Qt::PlainText);
    frage->setText(QStringLiteral("Auf Version ") + qt(eintrag.id) + QStringLiteral(" zurücksetzen?"));
    frage->setInformativeText(QStringLiteral("Saldrin sichert zuerst den aktuellen Stand mit einem Commit und stellt dann "
                                             "die Version wieder her. Das geschieht beim nächsten Lauf (bis zu 5 Minuten)."));
    QPushButton* ja = frage->addButton(QStringLiteral("Zurücksetzen"), QMessageBox::DestructiveRole);
    ja->setObjectName("Zuruecksetzen");
    QPushButton* nein = frage->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    nein->setObjectName("Abbrechen");
    frage->setDefaultButton(nein);
    // The entry is captured by copy: the box is answered later, and a reload may have replaced
    // verlauf_ by then. The clicked button is compared because the number that `finished` delivers
    // does not name a custom button reliably.
    connect(frage, &QMessageBox::finished, this, [this, frage, ja, eintrag](int) {
        if (frage->clickedButton() == ja) zuruecksetzen(eintrag);
    });
    frage->open();
}

void DokumentDetails::zuruecksetzen(const GitVerlauf::Eintrag& eintrag) {
    anfrageId_ = GitVerlauf::wiederherstellen(url_, eintrag.id);
    // The old answer, the count and the timer all belong to the previous request, so they are
    // reset before the page is rebuilt.
    antwortText_.reset();
    versuche_ = 0;
    takt_->stop();
    aufbauen();
    if (anfrageId_) {
        antwortSuchen();
        // antwortSuchen clears the id when the reply is already there, so the timer starts only
        // while one is still awaited. Without an id from wiederherstellen nothing is polled.
        if (anfrageId_) takt_->start();
    }
}

void DokumentDetails::antwortSuchen() {
    if (!anfrageId_) return;
    // No answer yet leaves everything as it is, and the next tick asks again.
    const auto a = GitVerlauf::antwort(url_, *anfrageId_);
    if (!a) return;
    antwortText_ = qt(a->text);
    // Only an explicit "ok": false counts as failed.
    antwortOk_ = !(a->okAngegeben && !a->ok);
    anfrageId_.reset();
    takt_->stop();
    // Text and result must be set by now, because laden rebuilds the page from them. It also reads
    // the file's rows and history afresh, which the answered request may have changed.
    laden();
}

// Parents the box to inhalt_, so aufbauen must have created the new page before it calls this.
void DokumentDetails::abschnittHinzufuegen(QVBoxLayout* lay, const QString& titel, const Zeilen& zeilen) {
    auto* box = new QGroupBox(titel, inhalt_);
    auto* form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const auto& [name, wert] : zeilen) {
        auto* n = new QLabel(name, box);
        n->setTextFormat(Qt::PlainText);
        form->addRow(n, wertLabel(wert, box));
    }
    lay->addWidget(box);
}

// Ends in one of three boxes: a note for kinds without history, a hint when the folder has none,
// or the list with message field and button. Only the last one reads verlauf_.
void DokumentDetails::verlaufHinzufuegen(QVBoxLayout* lay) {
    const Dateiart art = Dateiart::ausURL(url_);
    const bool mitVerlauf = art == Dateiart::markdown || art == Dateiart::csv || art == Dateiart::text;
    if (!mitVerlauf) {
        auto* box = new QGroupBox(QStringLiteral("Git-Verlauf"), inhalt_);
        box->setObjectName("GitVerlauf");
        auto* v = new QVBoxLayout(box);
        v->addWidget(abschnitt::gedaempft(QStringLiteral("Für diesen Dateityp führt Brovane keinen Git-Verlauf (nur MD und CSV)."), box));
        lay->addWidget(box);
        return;
    }
    if (!verlauf_) {
        auto* box = new QGroupBox(QStringLiteral("Versionierung"), inhalt_);
        box->setObjectName("Versionierung");
        auto* v = new QVBoxLayout(box);
        v->addWidget(symbolText("exclamationmark.triangle", QStringLiteral("Für diesen Ordner gibt es keinen Git-Verlauf."),
                                box, warnOrange));
        v->addWidget(abschnitt::gedaempft(
            QStringLiteral("Versionen und Wiederherstellen brauchen Saldrin oder das Wendral-Skript von Brovane. Ohne eins "
                           "davon kann Brovane keine Versionen anlegen oder zurückholen (Brovane startet selbst kein git). "
                           "Installiere Saldrin, oder richte das Wendral-Skript ein: Es liest die Ordner aus "
                           "„Git-Ordner.txt“ im Tiloma-Ordner und versioniert dort kleine Textdateien."),
            box));
        lay->addWidget(box);
        return;
    }
    auto* box = new QGroupBox(QStringLiteral("Git-Verlauf"), inhalt_);
    box->setObjectName("GitVerlauf");
    auto* v = new QVBoxLayout(box);
    if (verlauf_->eintraege.empty()) {
        v->addWidget(abschnitt::gedaempft(QStringLiteral("Noch kein Commit für diese Datei."), box));
    } else {
        auto* liste = new QTreeWidget(box);
        liste->setObjectName("Verlauf");
        liste->setColumnCount(2);
        liste->setHeaderHidden(true);
        liste->setRootIsDecorated(false);
        liste->setContextMenuPolicy(Qt::CustomContextMenu);
        liste->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        liste->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        liste->header()->setStretchLastSection(false);
        for (const GitVerlauf::Eintrag& e : verlauf_->eintraege) {
            auto* z = new QTreeWidgetItem(liste);
            z->setText(0, qt(e.nachricht) + QLatin1Char('\n') + qt(e.id));
            z->setToolTip(0, tooltipText(qt(e.nachricht) + QLatin1Char('\n') + qt(e.id)));
            z->setText(1, datumZeitText(zeit(e.datum)));
            z->setForeground(1, liste->palette().brush(QPalette::PlaceholderText));
        }
        // Room for at most six rows of two text lines each; longer lists scroll. With a font
        // height of 16 a row counts 40, so three entries give 128 pixels and ten give 248.
        const int hoehe = std::min<int>(6, int(verlauf_->eintraege.size())) * (2 * fontMetrics().height() + 8) + 8;
        liste->setFixedHeight(hoehe);
        connect(liste, &QTreeWidget::customContextMenuRequested, this, [this, liste](const QPoint& p) {
            QTreeWidgetItem* z = liste->itemAt(p);
            if (!z || !verlauf_) return;
            // Rows are added in the order of `eintraege`, so the row number is also the index
            // there. The bounds are tested again because the list widget and verlauf_ are separate
            // copies.
            const int i = liste->indexOfTopLevelItem(z);
            if (i < 0 || std::size_t(i) >= verlauf_->eintraege.size()) return;
            // popup returns at once, so the menu action needs its own copy of the entry; a reload
            // could replace the vector before the user chooses.
            const GitVerlauf::Eintrag e = verlauf_->eintraege[std::size_t(i)];
            auto* m = new QMenu(liste);
            m->setAttribute(Qt::WA_DeleteOnClose);
            m->addAction(Symbole::icon("arrow.uturn.backward"), QStringLiteral("Auf diese Version zurücksetzen …"), this,
                         [this, e] { zuruecksetzenFragen(e); });
            m->popup(liste->viewport()->mapToGlobal(p));
        });
        v->addWidget(liste);
    }
    auto* zeile = new QHBoxLayout;
    // Starts with the stored message, which is how typed text survives a rebuild.
    auto* feld = new QLineEdit(nachricht_, box);
    feld->setObjectName("Nachricht");
    feld->setAccessibleName(QStringLiteral("Nachricht"));
    feld->setPlaceholderText(QStringLiteral("Commit-Nachricht (optional)"));
    connect(feld, &QLineEdit::textChanged, this, &DokumentDetails::nachrichtSetzen);
    auto* knopf = new QPushButton(Symbole::icon("camera.metering.center.weighted"), QStringLiteral("Stand festhalten"), box);
    knopf->setObjectName("StandFesthalten");
    // In a dialog, Enter in the message field could otherwise press this button.
    knopf->setAutoDefault(false);
    connect(knopf, &QPushButton::clicked, this, &DokumentDetails::festhalten);
    zeile->addWidget(feld, 1);
    zeile->addWidget(knopf);
    v->addLayout(zeile);
    // Stays on each rebuilt page until the next reset request clears it, and can stand together
    // with the "Angefragt" note.
    if (antwortText_) {
        QWidget* a = antwortOk_ ? symbolText("checkmark.circle", *antwortText_, box)
                                : symbolText("exclamationmark.triangle", *antwortText_, box, warnOrange);
        a->setObjectName("Antwort");
        v->addWidget(a);
    }
    if (gesendet_) {
        QLabel* l = abschnitt::gedaempft(QStringLiteral("Angefragt. Saldrin legt den Commit beim nächsten Lauf an (bis zu 5 Minuten)."),
                              box, true);
        l->setObjectName("Angefragt");
        v->addWidget(l);
    }
    auto* fuss = abschnitt::gedaempft(QStringLiteral("Stand ") + datumZeitText(zeit(verlauf_->stand)) +
                               QStringLiteral(" · von Saldrin, Brovane liest nur."),
                           box, true);
    fuss->setObjectName("Fuss");
    v->addWidget(fuss);
    lay->addWidget(box);
}

void DokumentDetails::aufbauen() {
    // Scroll position and focus are read first, because inhalt_ is overwritten below and setWidget
    // deletes the old page. The null test covers a call without an earlier page.
    const int pos = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    const bool fokus = inhalt_ && inhalt_->findChild<QLineEdit*>("Nachricht") &&
                       inhalt_->findChild<QLineEdit*>("Nachricht")->hasFocus();
    inhalt_ = new QWidget;
    auto* lay = new QVBoxLayout(inhalt_);
    lay->setContentsMargins(16, 12, 16, 16);

    auto* datei = new QGroupBox(QStringLiteral("Datei"), inhalt_);
    datei->setObjectName("Datei");
    auto* form = new QFormLayout(datei);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const auto& [name, wert] : zeilen_) {
        auto* n = new QLabel(name, datei);
        n->setTextFormat(Qt::PlainText);
        form->addRow(n, wertLabel(wert, datei));
    }
    auto* knoepfe = new QHBoxLayout;
    auto* zeigen = new QPushButton(Symbole::icon("folder"), QStringLiteral("Im Finder zeigen"), datei);
    zeigen->setObjectName("ImFinderZeigen");
    connect(zeigen, &QPushButton::clicked, this, [this] { Dateiaktionen::imOrdnerZeigen(url_); });
    auto* kopieren = new QPushButton(Symbole::icon("doc.on.doc"), QStringLiteral("Pfad kopieren"), datei);
    kopieren->setObjectName("PfadKopieren");
    connect(kopieren, &QPushButton::clicked, this, [this] {
        QClipboard* c = QApplication::clipboard();
        c->clear();
        c->setText(qt(url_.string()));
    });
    knoepfe->addWidget(zeigen);
    knoepfe->addWidget(kopieren);
    knoepfe->addStretch();
    form->addRow(knoepfe);
    lay->addWidget(datei);

    // The order of the sections is fixed here, whichever worker finishes first. Until their
    // results arrive, the metadata loops have nothing to add.
    verlaufHinzufuegen(lay);
    for (const Abschnitt& a : weitere_) abschnittHinzufuegen(lay, a.abschnitt, a.werte);
    for (const Abschnitt& a : bild_) abschnittHinzufuegen(lay, a.abschnitt, a.werte);
    lay->addStretch();

    // The scroll area takes ownership of the page. Its layout is already in place, as QScrollArea
    // requires for the page to be sized properly.
    scroll_->setWidget(inhalt_);
    scroll_->verticalScrollBar()->setValue(pos);
    // Without this, a background result arriving while the user types would take the cursor out of
    // the message field.
    if (fokus)
        if (auto* f = inhalt_->findChild<QLineEdit*>("Nachricht")) f->setFocus();
    // Emitted after every rebuild, those after background results included, when the new page is
    // complete.
    emit aktualisiert();
}
