#pragma once
// A list note shown formatted: headings, paragraphs, items with check boxes,
// tables with their euro sums, rules and the totals of like-named columns. The
// note is parsed once per text change and drawn into a read-only text document
// with text formats only (no HTML, nothing loaded). Ticking a box or editing an
// item hands the complete new text to `aendern`; without it the view only shows.
#include <QString>
#include <QTextEdit>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/dokumente/Markdown.h"

class QLineEdit;
class QTextCharFormat;
class QTextBlockFormat;
class QTextCursor;
class QTextDocument;
class QTimer;

class MarkdownAnsicht : public QTextEdit {
    Q_OBJECT
public:
    using Aendern = std::function<void(const QString&)>;
    using Oeffnen = std::function<void(const QUrl&)>;

    // From this many rows a table gets fixed column widths.
    static constexpr int festeBreiteAb = 151;

    MarkdownAnsicht(const QString& text, Aendern aendern, QWidget* eltern = nullptr);

    // A new text from the host: parsed and drawn again; an open item field
    // follows its line (same index, else the nearest equal line) or closes.
    void textSetzen(const QString& text);
    QString text() const { return text_; }
    void aendernSetzen(Aendern aendern);
    bool aendernMoeglich() const { return static_cast<bool>(aendern_); }
    // Replaces QDesktopServices (tests).
    void oeffnenSetzen(Oeffnen oeffnen) { oeffnen_ = std::move(oeffnen); }

    const std::vector<Markdown::Block>& bloecke() const { return bloecke_; }
    const std::vector<Markdown::Gesamtsumme>& summen() const { return summen_; }

    // Editing an item in place.
    std::optional<std::int64_t> bearbeiteteZeile() const { return bearbeiteteZeile_; }
    QLineEdit* feld() const { return feld_; }
    void bearbeitenBeginnen(std::int64_t zeile);
    void bearbeitenAbschliessen();
    void bearbeitenAbbrechen();

    // Where the check box and the text of the item on that source line are drawn
    // (viewport coordinates); empty when not shown.
    QRect kastenRechteck(std::int64_t zeile) const;
    QRect punktRechteck(std::int64_t zeile) const;
    // Where the first run linking to `ziel` is drawn; empty when none.
    QRect linkRechteck(const QString& ziel) const;

    // Opens http, https and mailto addresses only.
    void linkOeffnen(const QString& ziel);

    // The width of a column of the fixed-width table layout for its longest text.
    static int spaltenBreite(int zeichen);
    // The column under which "Summe" stands, or -1.
    static int summenSpalte(const Markdown::Tabelle& t);
    // The inline runs of a text as formatted runs (bare addresses become links).
    static void formatiertEinfuegen(QTextCursor& c, const QString& text, const QTextCharFormat& basis);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void zeichnen();
    // Appends the blocks not yet drawn to `d` until `genug` says stop; true when complete.
    bool bauen(QTextDocument* d, const std::function<bool()>& genug);
    bool vollstaendig() const;
    // Queries on the drawn document need all of it.
    void fertigBauen() const;
    // False when `genug` stopped it inside a list.
    bool blockEinfuegen(QTextCursor& c, const Markdown::Block& b, const std::function<bool()>& genug);
    void summenEinfuegen(QTextCursor& c);
    void absatzBeginnen(QTextCursor& c, QTextBlockFormat bf, int oben);
    void feldPlatzieren();
    void breiteAnpassen();
    // The position in the document under a viewport point, or -1.
    int positionBei(const QPoint& p) const;
    QRect bereich(int von, int bis) const;
    // About the lines a text of that many bytes takes at the widest text column.
    double textZeilen(std::size_t bytes) const;

    QString text_;
    std::vector<Markdown::Block> bloecke_;
    std::vector<Markdown::Gesamtsumme> summen_;
    Aendern aendern_;
    Oeffnen oeffnen_;
    std::optional<std::int64_t> bearbeiteteZeile_;
    QLineEdit* feld_ = nullptr;
    QPoint druck_;
    // How far the shown document is built: blocks drawn, items of the next list drawn, totals drawn, first paragraph pending.
    std::size_t gebaut_ = 0;
    std::size_t punkt_ = 0;
    bool summenGebaut_ = true;
    bool erster_ = true;
    // Height of what is built, counted in lines of text (no margins: rather less than drawn).
    double hoehe_ = 0;
    double zeilenHoehe_ = 0;
    double zeichenProZeile_ = 1;
    QTimer* nachbauen_ = nullptr;
    // The document replaced by the last drawing, deleted in the next step.
    QTextDocument* altesDokument_ = nullptr;
};
