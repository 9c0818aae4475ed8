/*
 * Shows a Markdown note as a read-only rich text document in which list items can be ticked,
 * edited in place and links opened. The text is parsed into blocks, and these are drawn into a
 * fresh document: the first screens at once, the rest in short timer steps that resume from stored
 * counters. Source line numbers are attached to the drawn items, so a click finds its way back to
 * the line in the note. Edits never change the stored text directly; the changed note goes to a
 * callback, and a new text comes in through textSetzen, which draws again.
 */
#include "Brovane/dokumente/MarkdownAnsicht.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>
#include <QElapsedTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "Brovane/ansicht/Anzeigetext.h"
#include "VaultCore/MarkdownInline.h"

namespace {

// Properties the drawn document carries for clicks and tooltips. Line numbers are
// stored as int: the format collection hashes an int by its value but a qlonglong
// only by its type name, so one block format per item would make every insertion
// compare against all formats before it.
constexpr int eigKasten = QTextFormat::UserProperty + 1;   // char: source line of a check box
constexpr int eigZeile = QTextFormat::UserProperty + 2;    // block: source line of an item
// Counts the marker and the space after it: a bullet gives 2, "10." gives 4. The editing field and
// the double click both rely on it to tell marker from text.
constexpr int eigTextAb = QTextFormat::UserProperty + 3;   // block: offset of the item text
constexpr int eigErledigt = QTextFormat::UserProperty + 4; // block: 1 ticked, 0 open, absent: no box

constexpr int abstand = 12;
constexpr int innenRand = 24;
constexpr int maxBreite = 900;
// Screens' height built before a long note is first shown (measured in lines of
// text, so a little less than drawn), and the time one later step may take on the
// GUI thread.
constexpr int ersteBildschirme = 2;
constexpr int nachbauZeitMs = 15;
// Laid out after this much building or this many characters (tables take far
// longer to lay out than to build).
constexpr int legenNachMs = 2;
constexpr int legenNachZeichen = 2000;

QColor nebenfarbe(const QPalette& p) { return p.color(QPalette::PlaceholderText); }

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Counts characters as the reader sees them, so a letter followed by a combining accent is one.
// Column widths are derived from this count.
int zeichenZahl(const QString& s) {
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    int n = 0;
    while (f.toNextBoundary() >= 0) ++n;
    return n;
}

Qt::Alignment ausrichtung(Markdown::Ausrichtung a) {
    switch (a) {
        case Markdown::Ausrichtung::mitte: return Qt::AlignHCenter;
        case Markdown::Ausrichtung::rechts: return Qt::AlignRight;
        case Markdown::Ausrichtung::links: break;
    }
    return Qt::AlignLeft;
}

// Bare web and mail addresses in a run without a link of its own.
const QRegularExpression& adressMuster() {
    static const QRegularExpression m(QStringLiteral(
        R"((?:https?://[^\s<>"]+|www\.[^\s<>"]+\.[^\s<>"]+|[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}))"),
        QRegularExpression::CaseInsensitiveOption);
    return m;
}

QTextCharFormat linkFormat(QTextCharFormat f, const QString& ziel, const QPalette& p) {
    f.setAnchor(true);
    f.setAnchorHref(ziel);
    f.setFontUnderline(true);
    f.setForeground(p.color(QPalette::Link));
    return f;
}

void einfuegenMitAdressen(QTextCursor& c, const QString& t, const QTextCharFormat& f, const QPalette& p) {
    qsizetype ab = 0;
    auto it = adressMuster().globalMatch(t);
    while (it.hasNext()) {
        const auto m = it.next();
        QString treffer = m.captured();
        // Closing punctuation belongs to the sentence, not to the address.
        while (!treffer.isEmpty() && QStringLiteral(".,;:!?)]'\"").contains(treffer.back())) treffer.chop(1);
        if (treffer.isEmpty()) continue;
        const qsizetype start = m.capturedStart();
        if (start < ab) continue;
        c.insertText(t.mid(ab, start - ab), f);
        QString ziel = treffer;
        if (treffer.contains(QLatin1Char('@')) && !treffer.contains(QStringLiteral("://")))
            ziel = QStringLiteral("mailto:") + treffer;
        else if (treffer.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
            ziel = QStringLiteral("https://") + treffer;
        c.insertText(treffer, linkFormat(f, ziel, p));
        ab = start + treffer.size();
    }
    c.insertText(t.mid(ab), f);
}

QTextCharFormat fettFormat(const QFont& basis, double faktor) {
    QTextCharFormat f;
    QFont s = basis;
    s.setPointSizeF(basis.pointSizeF() * faktor);
    s.setBold(true);
    f.setFont(s);
    return f;
}

}  // namespace

MarkdownAnsicht::MarkdownAnsicht(const QString& text, Aendern aendern, QWidget* eltern)
    : QTextEdit(eltern), aendern_(std::move(aendern)) {
    setObjectName(QStringLiteral("MarkdownAnsicht"));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(innenRand);
    // Without tracking, move events arrive only while a button is held, and the hand cursor would
    // not follow the mouse.
    viewport()->setMouseTracking(true);
    feld_ = new QLineEdit(viewport());
    feld_->setObjectName(QStringLiteral("PunktFeld"));
    feld_->setPlaceholderText(QStringLiteral("Text"));
    feld_->hide();
    feld_->installEventFilter(this);
    nachbauen_ = new QTimer(this);
    nachbauen_->setSingleShot(true);
    // An interval of zero lets waiting events run between two build steps, so input and painting
    // get their turn.
    nachbauen_->setInterval(0);
    connect(nachbauen_, &QTimer::timeout, this, [this] {
        if (altesDokument_) {
            // The replaced document goes in a step of its own, once the new one is shown.
            delete altesDokument_;
            // Cleared so that the next tick goes on to building; fertigBauen also reads this
            // pointer to decide whether the timer is still needed.
            altesDokument_ = nullptr;
            if (!vollstaendig()) nachbauen_->start();
            return;
        }
        QElapsedTimer uhr;
        uhr.start();
        QTextDocument* d = document();
        qint64 gelegt = 0;
        int gelegtBis = d->characterCount();
        // The callback is asked between blocks and between list items. It stops the step after 15
        // ms, and before that closes the edit block whenever 2 ms or 2000 characters have gathered
        // since the last layout.
        const bool ganz = bauen(d, [&] {
            qint64 t = uhr.elapsed();
            if (t - gelegt >= legenNachMs || d->characterCount() - gelegtBis >= legenNachZeichen) {
                // The shown document lays out what was added when the edit ends:
                // ended now and then, so that the step's time counts the layout too.
                QTextCursor z(d);
                // Edit blocks are counted on the document, so this second cursor can end the block
                // that bauen opened with its own. It must be opened again at once, because bauen
                // ends it once more when it returns.
                z.endEditBlock();
                z.beginEditBlock();
                // The clock is read again after the layout, so the comparison with the step limit
                // below sees the time the layout took.
                gelegt = t = uhr.elapsed();
                gelegtBis = d->characterCount();
            }
            return t >= nachbauZeitMs;
        });
        if (!ganz) nachbauen_->start();
    });
    connect(feld_, &QLineEdit::returnPressed, this, &MarkdownAnsicht::bearbeitenAbschliessen);
    // Comes last because drawing uses both the timer and the field created above.
    textSetzen(text);
}

// Without a callback the view is read-only, so an open edit is dropped. Drawing again is needed
// because the colour of ticked boxes depends on whether a callback is set.
void MarkdownAnsicht::aendernSetzen(Aendern aendern) {
    aendern_ = std::move(aendern);
    if (!aendern_) bearbeitenAbbrechen();
    zeichnen();
}

void MarkdownAnsicht::textSetzen(const QString& text) {
    // An equal text is skipped only if it has blocks, so the constructor's call still draws an
    // empty note.
    if (text == text_ && !bloecke_.empty()) return;
    const std::string roh = text.toStdString();
    if (bearbeiteteZeile_) {
        // Split into lines only while an item is edited: a long note's lines cost time.
        const std::vector<std::string> vorher = Markdown::zeilen(text_.toStdString());
        const std::vector<std::string> neu = Markdown::zeilen(roh);
        const std::int64_t alt = *bearbeiteteZeile_;
        // A line number beyond the old text counts as an empty source line.
        const std::string quelle = alt < static_cast<std::int64_t>(vorher.size()) ? vorher[alt] : std::string();
        std::optional<std::int64_t> ziel;
        if (alt < static_cast<std::int64_t>(neu.size()) && neu[alt] == quelle) {
            ziel = alt;
        } else {
            // The upper limit is large enough for both directions to cover the whole new text;
            // positions outside it are skipped.
            for (std::int64_t d = 1; d < static_cast<std::int64_t>(neu.size()) + alt + 1 && !ziel; ++d) {
                for (std::int64_t i : {alt - d, alt + d})
                    if (i >= 0 && i < static_cast<std::int64_t>(neu.size()) && neu[i] == quelle) {
                        ziel = i;
                        break;
                    }
            }
        }
        // Without a match this is empty, and the redraw below then closes the field.
        bearbeiteteZeile_ = ziel;
    }
    text_ = text;
    bloecke_ = Markdown::lesen(roh);
    summen_ = Markdown::gesamtsummen(bloecke_);
    if (bearbeiteteZeile_) {
        // The line must still be an item.
        bool gefunden = false;
        for (const auto& b : bloecke_)
            if (b.art == Markdown::Block::Art::liste)
                for (const auto& p : b.punkte) gefunden = gefunden || p.zeile == *bearbeiteteZeile_;
        if (!gefunden) bearbeiteteZeile_.reset();
    }
    zeichnen();
}

// A rough estimate that is never below one line. With 120 characters to a line, 500 bytes count as
// 4 lines; an umlaut counts as two because bytes are measured, which is close enough for deciding
// when to pause.
double MarkdownAnsicht::textZeilen(std::size_t bytes) const {
    return std::max(1.0, std::floor(static_cast<double>(bytes) / zeichenProZeile_));
}

// Takes 7.5 pixels for a character and keeps the result between 60 and 420: 4 characters give 60,
// 10 give 75, 100 give 420.
int MarkdownAnsicht::spaltenBreite(int zeichen) {
    return std::clamp(static_cast<int>(std::lround(zeichen * 7.5)), 60, 420);
}

// Finds the place for the word "Summe": the first column without a sum whose right neighbour has
// one. With sums in columns 2 and 3 that is column 1; -1 means there is no such column.
int MarkdownAnsicht::summenSpalte(const Markdown::Tabelle& t) {
    for (std::size_t i = 0; i + 1 < t.kopf.size(); ++i)
        if (!t.summen.count(static_cast<std::int64_t>(i)) && t.summen.count(static_cast<std::int64_t>(i + 1)))
            return static_cast<int>(i);
    return -1;
}

// Splits the text into styled runs and lays each run's style over the base format, so a
// struck-through item keeps its strike inside bold words. A link that may not be opened is not
// made clickable as such; its visible text is merely searched for bare addresses like other text.
void MarkdownAnsicht::formatiertEinfuegen(QTextCursor& c, const QString& text, const QTextCharFormat& basis) {
    const QPalette p;
    for (const InlineSpan& s : MarkdownInline::parse(text.toStdString())) {
        QTextCharFormat f = basis;
        if (s.strong) f.setFontWeight(QFont::Bold);
        if (s.emphasis) f.setFontItalic(true);
        if (s.strike) f.setFontStrikeOut(true);
        if (s.code) {
            f.setFontFamilies({QStringLiteral("monospace")});
            f.setFontFixedPitch(true);
        }
        const QString t = qs(s.text);
        if (!s.link.empty() && MarkdownInline::isOpenableLink(s.link))
            c.insertText(t, linkFormat(f, qs(s.link), p));
        else
            einfuegenMitAdressen(c, t, f, p);
    }
}

// A new document already contains one empty block. The first paragraph takes that block over,
// since inserting another would leave a blank line at the top.
void MarkdownAnsicht::absatzBeginnen(QTextCursor& c, QTextBlockFormat bf, int oben) {
    bf.setTopMargin(oben);
    if (erster_) {
        c.setBlockFormat(bf);
        erster_ = false;
    } else {
        c.insertBlock(bf);
    }
    // A new block would otherwise go on with the last character format, for example the
    // strike-through of a ticked item.
    c.setCharFormat(QTextCharFormat());
}

// Draws one block at the cursor and adds its estimated height to `hoehe_`. False means that a list
// stopped early; `punkt_` then names the next item, and the same block must be passed in again.
// Other kinds, tables included, are drawn in one go.
bool MarkdownAnsicht::blockEinfuegen(QTextCursor& c, const Markdown::Block& b, const std::function<bool()>& genug) {
    QTextDocument* d = c.document();
    const QPalette pal = palette();
    const QFont basis = font();
    // A reference, not a copy: absatzBeginnen clears the flag, and the margins of later list items
    // must see that.
    bool& erster = erster_;
    auto neuerAbsatz = [&](QTextBlockFormat bf, int oben) { absatzBeginnen(c, std::move(bf), oben); };
    QTextCharFormat normal;
    normal.setFont(basis);
    QTextCharFormat neben = normal;
    neben.setForeground(nebenfarbe(pal));

    switch (b.art) {
        case Markdown::Block::Art::ueberschrift: {
            static const double faktoren[] = {2.0, 1.7, 1.35, 1.15, 1.0, 1.0};
            // Levels outside 1 to 6 are pulled into the range so that they can index the table of
            // factors. With a 10 point font, level 1 is drawn at 20 points and level 3 at 13.5.
            const int ebene = static_cast<int>(std::clamp<std::int64_t>(b.ebene, 1, 6));
            neuerAbsatz(QTextBlockFormat(), abstand + (ebene <= 3 ? 8 : 2));
            formatiertEinfuegen(c, qs(b.text), fettFormat(basis, faktoren[ebene - 1]));
            hoehe_ += zeilenHoehe_ * faktoren[ebene - 1];
            break;
        }
        case Markdown::Block::Art::absatz:
            neuerAbsatz(QTextBlockFormat(), erster ? 0 : abstand);
            formatiertEinfuegen(c, qs(b.text), normal);
            hoehe_ += zeilenHoehe_ * textZeilen(b.text.size());
            break;
        case Markdown::Block::Art::trenner: {
            QTextBlockFormat bf;
            bf.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
            neuerAbsatz(bf, erster ? 0 : abstand);
            break;
        }
        case Markdown::Block::Art::liste: {
            // A long list may stop between its items and go on in the next step.
            for (; punkt_ < b.punkte.size(); ++punkt_) {
                // The first item is drawn without asking, as bauen asked immediately before. Later
                // items may stop here before anything of them is drawn, so no item appears twice
                // or half.
                if (punkt_ > 0 && genug()) return false;
                const Markdown::Punkt& p = b.punkte[punkt_];
                const bool ersterPunkt = punkt_ == 0;
                QTextBlockFormat bf;
                bf.setLeftMargin(20.0 * static_cast<double>(p.ebene));
                bf.setProperty(eigZeile, static_cast<int>(p.zeile));
                QString marke;
                QTextCharFormat mf = neben;
                // The outer test asks whether the item has a box at all, the inner value whether
                // it is ticked. The block property is set only for items with a box, and
                // kastenRechteck relies on its absence for the others.
                if (p.erledigt) {
                    bf.setProperty(eigErledigt, *p.erledigt ? 1 : 0);
                    marke = *p.erledigt ? QString(QChar(0x2611)) : QString(QChar(0x2610));
                    if (*p.erledigt && aendern_) mf.setForeground(pal.color(QPalette::Highlight));
                    QFont k = basis;
                    k.setPointSizeF(basis.pointSizeF() * 1.25);
                    mf.setFont(k);
                    // Put on the box character alone; the space after it uses the plain format, so
                    // a click there does not tick.
                    mf.setProperty(eigKasten, static_cast<int>(p.zeile));
                } else if (p.nummer) {
                    marke = QString::number(*p.nummer) + QLatin1Char('.');
                } else {
                    marke = QString(QChar(0x2022));
                }
                bf.setProperty(eigTextAb, static_cast<int>(marke.size()) + 1);
                neuerAbsatz(bf, erster ? 0 : (ersterPunkt ? abstand : 4));
                c.insertText(marke, mf);
                c.insertText(QStringLiteral(" "), normal);
                QTextCharFormat tf = normal;
                if (p.erledigt && *p.erledigt) {
                    tf.setFontStrikeOut(true);
                    tf.setForeground(nebenfarbe(pal));
                }
                formatiertEinfuegen(c, qs(p.text), tf);
                hoehe_ += zeilenHoehe_ * textZeilen(p.text.size());
            }
            // The next list has to start at its first item.
            punkt_ = 0;
            break;
        }
        case Markdown::Block::Art::tabelle: {
            const Markdown::Tabelle& t = b.tabelle;
            const int spalten = static_cast<int>(t.kopf.size());
            if (spalten == 0) break;
            neuerAbsatz(QTextBlockFormat(), erster ? 0 : abstand);
            // From this number of rows on, column widths are computed here from the longest cell
            // and fixed, instead of leaving the layout to measure the contents.
            const bool fest = static_cast<int>(t.zeilen.size()) >= festeBreiteAb;
            const bool mitSumme = !t.summen.empty();
            const int zeilen = 1 + static_cast<int>(t.zeilen.size()) + (mitSumme ? 1 : 0);
            QTextTableFormat tf;
            tf.setBorder(0);
            tf.setBorderCollapse(true);
            tf.setCellSpacing(0);
            tf.setCellPadding(4);
            tf.setPadding(12);
            QColor grund = pal.color(QPalette::Text);
            grund.setAlphaF(0.05f);
            tf.setBackground(grund);
            tf.setAlignment(Qt::AlignLeft);
            if (fest) {
                QList<QTextLength> breiten;
                for (int s = 0; s < spalten; ++s) {
                    int n = zeichenZahl(qs(t.kopf[s]));
                    // Rows and the alignment list are indexed by head column without a check, so
                    // each must have an entry for every column of the head.
                    for (const auto& z : t.zeilen) n = std::max(n, zeichenZahl(qs(z[s])));
                    // A longest cell of 10 characters gives 75 + 20 = 95 pixels.
                    breiten << QTextLength(QTextLength::FixedLength, spaltenBreite(n) + 20);
                }
                tf.setColumnWidthConstraints(breiten);
            }
            QTextTable* tab = c.insertTable(zeilen, spalten, tf);
            const QColor linie = nebenfarbe(pal);
            // Tables with fixed widths get no "Summe" label; -1 matches no column.
            const int label = fest ? -1 : summenSpalte(t);
            auto zelle = [&](int z, int s, const QString& inhalt, const QTextCharFormat& f, bool formatiert,
                             bool linieUnten, bool linieOben) {
                QTextTableCell cell = tab->cellAt(z, s);
                // Cells without a line keep the table's format, which spares a format change for
                // ordinary cells.
                if (linieUnten || linieOben) {
                QTextTableCellFormat cf = cell.format().toTableCellFormat();
                if (linieUnten) {
                    cf.setBottomBorder(1);
                    cf.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                    cf.setBottomBorderBrush(linie);
                }
                if (linieOben) {
                    cf.setTopBorder(1);
                    cf.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                    cf.setTopBorderBrush(linie);
                }
                cell.setFormat(cf);
                }
                QTextCursor zc = cell.firstCursorPosition();
                // Left is the default, so a block format is written only for centred and
                // right-aligned columns.
                if (t.ausrichtung[s] != Markdown::Ausrichtung::links) {
                    QTextBlockFormat bf = zc.blockFormat();
                    bf.setAlignment(ausrichtung(t.ausrichtung[s]));
                    zc.setBlockFormat(bf);
                }
                if (formatiert)
                    formatiertEinfuegen(zc, inhalt, f);
                else
                    zc.insertText(inhalt, f);
            };
            QTextCharFormat kopfFormat = normal;
            kopfFormat.setFontWeight(QFont::Bold);
            for (int s = 0; s < spalten; ++s) zelle(0, s, qs(t.kopf[s]), kopfFormat, true, true, false);
            for (int z = 0; z < static_cast<int>(t.zeilen.size()); ++z)
                for (int s = 0; s < spalten; ++s) zelle(z + 1, s, qs(t.zeilen[z][s]), normal, true, false, false);
            if (mitSumme) {
                // The sum row is the last one: with 5 data rows the table has 7 rows and the sums
                // stand in row 6, counted from 0.
                const int z = zeilen - 1;
                for (int s = 0; s < spalten; ++s) {
                    const auto it = t.summen.find(s);
                    if (it != t.summen.end())
                        zelle(z, s, euroText(it->second), kopfFormat, false, false, true);
                    else
                        zelle(z, s, s == label ? QStringLiteral("Summe") : QString(), kopfFormat, false, false, true);
                }
            }
            // insertTable leaves the cursor in the first cell. Without this move to the end, the
            // next block would be drawn inside the table.
            c = QTextCursor(d);
            c.movePosition(QTextCursor::End);
            hoehe_ += zeilenHoehe_ * zeilen;
            break;
        }
    }
    return true;
}

// Adds a rule and a borderless table with one row for each total: title, amount and number of
// entries. Nothing is drawn when there are no totals.
void MarkdownAnsicht::summenEinfuegen(QTextCursor& c) {
    if (summen_.empty()) return;
    const QPalette pal = palette();
    const QFont basis = font();
    const bool erster = erster_;
    auto neuerAbsatz = [&](QTextBlockFormat bf, int oben) { absatzBeginnen(c, std::move(bf), oben); };
    QTextCharFormat neben;
    neben.setFont(basis);
    neben.setForeground(nebenfarbe(pal));
    QTextBlockFormat hr;
    hr.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    neuerAbsatz(hr, erster ? 8 : abstand + 8);
    QTextTableFormat tf;
    tf.setBorder(0);
    tf.setCellSpacing(0);
    tf.setCellPadding(2);
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    tf.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 60), QTextLength(QTextLength::PercentageLength, 25),
                                  QTextLength(QTextLength::PercentageLength, 15)});
    QTextTable* tab = c.insertTable(static_cast<int>(summen_.size()), 3, tf);
    const QTextCharFormat gross = fettFormat(basis, 1.15);
    for (int i = 0; i < static_cast<int>(summen_.size()); ++i) {
        const auto& g = summen_[i];
        tab->cellAt(i, 0).firstCursorPosition().insertText(QStringLiteral("Gesamt ") + qs(g.titel), gross);
        QTextCursor sc = tab->cellAt(i, 1).firstCursorPosition();
        QTextBlockFormat rechts = sc.blockFormat();
        rechts.setAlignment(Qt::AlignRight);
        sc.setBlockFormat(rechts);
        sc.insertText(euroText(g.summe), gross);
        QTextCursor nc = tab->cellAt(i, 2).firstCursorPosition();
        QTextBlockFormat nb = nc.blockFormat();
        nb.setAlignment(Qt::AlignRight);
        nc.setBlockFormat(nb);
        nc.insertText(QString::number(g.anzahl) + QStringLiteral(" Positionen"), neben);
    }
}

// Goes on where the last call stopped and returns whether the note is finished. `gebaut_` moves on
// only after a block is complete, so a list that stopped midway is entered again. The single edit
// block holds back the layout of a shown document until the end of the call.
bool MarkdownAnsicht::bauen(QTextDocument* d, const std::function<bool()>& genug) {
    QTextCursor c(d);
    c.movePosition(QTextCursor::End);
    c.beginEditBlock();
    while (gebaut_ < bloecke_.size() && !genug() && blockEinfuegen(c, bloecke_[gebaut_], genug)) ++gebaut_;
    const bool fertig = gebaut_ == bloecke_.size();
    // The flag keeps a further call on a finished note from adding the totals again.
    if (fertig && !summenGebaut_) {
        summenEinfuegen(c);
        summenGebaut_ = true;
    }
    c.endEditBlock();
    return fertig;
}

bool MarkdownAnsicht::vollstaendig() const { return gebaut_ == bloecke_.size() && summenGebaut_; }

// Finishes a partly drawn note at once. The rectangle lookups call it because an item or link
// further down may not be in the document yet. It is const for their sake and casts that away to
// build.
void MarkdownAnsicht::fertigBauen() const {
    auto* selbst = const_cast<MarkdownAnsicht*>(this);
    if (vollstaendig()) return;
    selbst->bauen(selbst->document(), [] { return false; });
    // With a replaced document still waiting, the timer must fire once more to delete it.
    if (!altesDokument_) selbst->nachbauen_->stop();
}

// Replaces the whole document and starts the building afresh. The timer is stopped first, a
// document left over from an earlier call is deleted, and all counters return to the start before
// bauen runs.
void MarkdownAnsicht::zeichnen() {
    nachbauen_->stop();
    delete altesDokument_;
    altesDokument_ = nullptr;
    const int scroll = verticalScrollBar()->value();
    // Built apart from the editor, so that nothing is laid out while it grows.
    auto* d = new QTextDocument(this);
    d->setDocumentMargin(innenRand);
    d->setDefaultFont(font());
    d->setUndoRedoEnabled(false);
    gebaut_ = 0;
    punkt_ = 0;
    summenGebaut_ = false;
    erster_ = true;
    hoehe_ = 0;
    const QFontMetricsF fm(font());
    zeilenHoehe_ = fm.lineSpacing();
    // Based on the widest text column: 900 pixels at an average of 7.5 per character make 120
    // characters. The inner limit prevents a division by zero.
    zeichenProZeile_ = std::max(1.0, maxBreite / std::max(1.0, fm.averageCharWidth()));
    // A long note shows its first screens at once and gets the rest appended
    // while the window stays responsive; scrolled down, the whole note is
    // needed to come back to the same place. The window may still grow to the
    // whole screen.
    const int bildschirm = std::max(viewport()->height(), screen() ? screen()->availableGeometry().height() : 0);
    // At the top of the note, building pauses once the estimate reaches two screens, 2000 pixels
    // on a screen 1000 high. With any other scroll position the condition stays false and the
    // whole note is built.
    const bool fertig = bauen(d, [&] { return scroll == 0 && hoehe_ >= ersteBildschirme * bildschirm; });
    // The editor's own first document goes with setDocument; later ones are this view's.
    QTextDocument* alt = document();
    // Ownership is read from the parent before setDocument, which may delete the old document;
    // afterwards the pointer could no longer be asked.
    const bool eigenes = alt && alt->parent() == this;
    // No page size yet: the layout made when the editor takes the document would
    // be thrown away at once when the editor sets its width.
    d->setPageSize(QSizeF(0, 0));
    setDocument(d);
    if (eigenes) altesDokument_ = alt;
    verticalScrollBar()->setValue(scroll);
    // The timer also runs for a finished note if an old document is left to delete.
    if (!fertig || altesDokument_) nachbauen_->start();
    // Needs the new document, as the item may have moved. During an edit this also builds the rest
    // of the note, because looking up the item requires all of it.
    feldPlatzieren();
}

// --- editing ----------------------------------------------------------------------

void MarkdownAnsicht::bearbeitenBeginnen(std::int64_t zeile) {
    if (!aendern_) return;
    for (const auto& b : bloecke_) {
        if (b.art != Markdown::Block::Art::liste) continue;
        for (const auto& p : b.punkte)
            if (p.zeile == zeile) {
                // The line is set before the field is placed, since feldPlatzieren reads it and
                // hides the field without it; focus follows once the field is shown.
                bearbeiteteZeile_ = zeile;
                feld_->setText(qs(p.text));
                feldPlatzieren();
                feld_->setFocus();
                return;
            }
    }
}

void MarkdownAnsicht::bearbeitenAbschliessen() {
    if (!bearbeiteteZeile_) return;
    const std::int64_t zeile = *bearbeiteteZeile_;
    const QString entwurf = feld_->text();
    // Line and draft are copied and the edit is closed before the callback runs. If the callback
    // sets the new text right away, textSetzen then has no edited line left to follow.
    bearbeiteteZeile_.reset();
    feldPlatzieren();
    if (aendern_) aendern_(qs(Markdown::textSetzen(text_.toStdString(), zeile, entwurf.toStdString())));
}

void MarkdownAnsicht::bearbeitenAbbrechen() {
    bearbeiteteZeile_.reset();
    feldPlatzieren();
}

// Brings the field in line with the edit state. It is called after drawing, resizing and
// scrolling, because the field lies on the viewport and does not move with the text.
void MarkdownAnsicht::feldPlatzieren() {
    if (!feld_) return;
    if (!bearbeiteteZeile_) {
        // Focus returns to the view only if the field was showing; otherwise each redraw without
        // an edit would pull the focus here.
        if (feld_->isVisible()) {
            feld_->hide();
            setFocus();
        }
        return;
    }
    const QRect r = punktRechteck(*bearbeiteteZeile_);
    if (r.isEmpty()) {
        feld_->hide();
        return;
    }
    const int h = std::max(r.height(), feld_->sizeHint().height());
    // Centred on the item's height: for an item 18 high and a field of 24, the field starts 3
    // pixels above it.
    feld_->setGeometry(r.x() - 4, r.y() + (r.height() - h) / 2, std::max(r.width(), 160), h);
    feld_->show();
}

bool MarkdownAnsicht::eventFilter(QObject* o, QEvent* e) {
    if (o == feld_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        bearbeitenAbbrechen();
        // The key is consumed here, so Escape ends the edit and is not handled any further.
        return true;
    }
    return QTextEdit::eventFilter(o, e);
}

// --- geometry ---------------------------------------------------------------------

QRect MarkdownAnsicht::bereich(int von, int bis) const {
    // The result is in viewport coordinates and so holds only for the current scroll position.
    QTextCursor a(document());
    a.setPosition(von);
    QTextCursor b(document());
    b.setPosition(bis);
    const QRect ra = cursorRect(a);
    const QRect rb = cursorRect(b);
    if (ra.top() == rb.top()) return QRect(QPoint(ra.left(), ra.top()), QPoint(rb.left(), std::max(ra.bottom(), rb.bottom())));
    // Wrapped: up to the right edge of the text.
    const int rechts = viewport()->width() - innenRand;
    return QRect(QPoint(ra.left(), ra.top()), QPoint(std::max(rechts, ra.left() + 1), rb.bottom()));
}

// The box is the first character of its block, hence the range of one character. Without a box on
// that line the rectangle is empty.
QRect MarkdownAnsicht::kastenRechteck(std::int64_t zeile) const {
    fertigBauen();
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        if (f.hasProperty(eigZeile) && f.property(eigZeile).toLongLong() == zeile && f.hasProperty(eigErledigt))
            return bereich(b.position(), b.position() + 1);
    }
    return {};
}

QRect MarkdownAnsicht::punktRechteck(std::int64_t zeile) const {
    fertigBauen();
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        if (f.hasProperty(eigZeile) && f.property(eigZeile).toLongLong() == zeile) {
            const int ab = b.position() + f.property(eigTextAb).toInt();
            // A block's length includes its closing separator, hence the minus one. For an empty
            // bullet item both ends are 2, and the minimum width below still gives the field a
            // place.
            const int bis = b.position() + std::max(b.length() - 1, f.property(eigTextAb).toInt());
            QRect r = bereich(ab, bis);
            if (r.width() < 40) r.setWidth(40);
            return r;
        }
    }
    return {};
}

// Compares with the stored target, not the visible text, so a bare mail address is found under its
// "mailto:" form. The first match counts.
QRect MarkdownAnsicht::linkRechteck(const QString& ziel) const {
    fertigBauen();
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (fr.charFormat().isAnchor() && fr.charFormat().anchorHref() == ziel)
                return bereich(fr.position(), fr.position() + fr.length());
        }
    return {};
}

// Turns a viewport point into a document position by adding the scroll offsets. Off the text the
// result is -1, which the mouse handlers check.
int MarkdownAnsicht::positionBei(const QPoint& p) const {
    const QPointF dok(p.x() + horizontalScrollBar()->value(), p.y() + verticalScrollBar()->value());
    return document()->documentLayout()->hitTest(dok, Qt::ExactHit);
}

// Keeps lines readable in a wide window: above 900 pixels the text wraps at 900, otherwise at the
// window's width. The settings are touched only when they differ, as changing them lays out the
// note again.
void MarkdownAnsicht::breiteAnpassen() {
    if (viewport()->width() > maxBreite) {
        if (lineWrapMode() != FixedPixelWidth || lineWrapColumnOrWidth() != maxBreite) {
            setLineWrapMode(FixedPixelWidth);
            setLineWrapColumnOrWidth(maxBreite);
        }
    } else if (lineWrapMode() != WidgetWidth) {
        setLineWrapMode(WidgetWidth);
    }
}

void MarkdownAnsicht::resizeEvent(QResizeEvent* e) {
    QTextEdit::resizeEvent(e);
    // Runs after the base class, and before the field is placed, since new line breaks move the
    // items.
    breiteAnpassen();
    feldPlatzieren();
}

void MarkdownAnsicht::scrollContentsBy(int dx, int dy) {
    QTextEdit::scrollContentsBy(dx, dy);
    feldPlatzieren();
}

// --- mouse ------------------------------------------------------------------------

void MarkdownAnsicht::linkOeffnen(const QString& ziel) {
    // Checked here again because addresses found in plain text become links without passing this
    // test while drawing. The strict parse then rejects malformed targets.
    if (!MarkdownInline::isOpenableLink(ziel.toStdString())) return;
    const QUrl u(ziel, QUrl::StrictMode);
    if (!u.isValid()) return;
    if (oeffnen_)
        oeffnen_(u);
    else
        QDesktopServices::openUrl(u);
}

void MarkdownAnsicht::mousePressEvent(QMouseEvent* e) {
    druck_ = e->position().toPoint();
    QTextEdit::mousePressEvent(e);
}

void MarkdownAnsicht::mouseReleaseEvent(QMouseEvent* e) {
    QTextEdit::mouseReleaseEvent(e);
    // A release more than 4 pixels from the press, adding both directions, counts as selecting
    // text: 3 across and 2 down is already no click.
    if (e->button() != Qt::LeftButton || (e->position().toPoint() - druck_).manhattanLength() > 4) return;
    const int pos = positionBei(e->position().toPoint());
    if (pos < 0) return;
    QTextCursor c(document());
    c.setPosition(pos);
    // A cursor reports the format of the character before it. Stepping over the character that was
    // hit makes it the one examined; otherwise the space after a box would pass for the box.
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    const QTextCharFormat f = c.charFormat();
    if (f.hasProperty(eigKasten)) {
        if (aendern_) aendern_(qs(Markdown::umschalten(text_.toStdString(), f.property(eigKasten).toLongLong())));
        return;
    }
    if (f.isAnchor()) linkOeffnen(f.anchorHref());
}

void MarkdownAnsicht::mouseDoubleClickEvent(QMouseEvent* e) {
    const int pos = positionBei(e->position().toPoint());
    if (pos >= 0 && aendern_) {
        const QTextBlock b = document()->findBlock(pos);
        const QTextBlockFormat f = b.blockFormat();
        // The minus one lets the space after the marker count as text. For "10." the text begins
        // at 4, so offsets from 3 on open the field, while the marker itself gets the usual double
        // click.
        if (f.hasProperty(eigZeile) && pos - b.position() >= f.property(eigTextAb).toInt() - 1) {
            bearbeitenBeginnen(f.property(eigZeile).toLongLong());
            return;
        }
    }
    QTextEdit::mouseDoubleClickEvent(e);
}

void MarkdownAnsicht::mouseMoveEvent(QMouseEvent* e) {
    QTextEdit::mouseMoveEvent(e);
    const int pos = positionBei(e->position().toPoint());
    bool hand = false;
    if (pos >= 0) {
        QTextCursor c(document());
        c.setPosition(pos);
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        const QTextCharFormat f = c.charFormat();
        // Links show the hand even in a read-only view, boxes only when a callback can take the
        // change.
        hand = f.isAnchor() || (f.hasProperty(eigKasten) && aendern_);
    }
    viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

bool MarkdownAnsicht::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(e);
        const int pos = positionBei(h->pos());
        QString tipp;
        if (pos >= 0) {
            QTextCursor c(document());
            c.setPosition(pos);
            c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            const QTextBlock b = document()->findBlock(pos);
            const QTextBlockFormat bf = b.blockFormat();
            if (c.charFormat().hasProperty(eigKasten))
                tipp = bf.property(eigErledigt).toInt() == 1 ? QStringLiteral("Häkchen entfernen") : QStringLiteral("Abhaken");
            else if (bf.hasProperty(eigZeile) && aendern_)
                tipp = QStringLiteral("Doppelklick: Text ändern");
        }
        // Hides a tip left over from another item when there is nothing to say here.
        if (tipp.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(h->globalPos(), tipp, viewport());
        return true;
    }
    return QTextEdit::viewportEvent(e);
}
