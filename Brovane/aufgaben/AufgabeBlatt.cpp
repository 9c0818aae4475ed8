/*
 * Shows one task as an editable sheet and writes its changes through to the store. aufgabe_ is the
 * working copy, basis_ the stored version last seen, and stand_ a snapshot that tells whether an
 * edit needs saving. Most controls call aendern(), which edits the copy, refreshes the controls
 * and saves if the snapshot differs. Changes from the store arrive in gespeichertGeaendert(),
 * which speichert_ silences during the sheet's own writes. Typing in title and details changes
 * just the copy; a change of focus, hiding or destroying the sheet saves it.
 */
#include "Brovane/aufgaben/AufgabeBlatt.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QHideEvent>
#include <QTextLayout>
#include <algorithm>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTime>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Aufgabenpalette.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/aufgaben/Chip.h"
#include "Brovane/aufgaben/ChipFluss.h"
#include "Brovane/aufgaben/ErinnerungZeile.h"
#include "Brovane/aufgaben/KategorieFeld.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/Aufgabenblatt.h"
#include "core/aufgaben/Checkliste.h"
#include "core/aufgaben/Kategoriewahl.h"
#include "core/aufgaben/Sammelaktion.h"

namespace {

const QLocale& deutsch() {
    static const QLocale l(QLocale::German, QLocale::Germany);
    return l;
}

// Qt takes a single "&" in a menu text as the mark of a shortcut key. Doubled, "A & B" becomes "A
// && B" and is shown as typed.
QString menueText(const QString& t) { return QString(t).replace(QLatin1Char('&'), QStringLiteral("&&")); }

// The result points into the store's list and holds until that list changes, so take a copy before
// any write. Null means the task is no longer stored.
const Aufgabe* gespeichert(const TilomaDaten& daten, const std::string& id) {
    for (const Aufgabe& a : daten.aufgaben())
        if (a.id == id) return &a;
    return nullptr;
}

// A card: an optional caption, then the content, on a rounded panel.
class Karte : public QFrame {
public:
    // An empty title adds no label, as on the card that holds the task's own title. Callers put
    // their content into the public layout inhalt.
    Karte(const QString& titel, QWidget* eltern) : QFrame(eltern) {
        inhalt = new QVBoxLayout(this);
        inhalt->setContentsMargins(10, 10, 10, 10);
        inhalt->setSpacing(8);
        if (!titel.isEmpty()) {
            auto* l = new QLabel(titel, this);
            l->setForegroundRole(QPalette::PlaceholderText);
            QFont f = l->font();
            f.setPointSizeF(f.pointSizeF() * 0.85);
            l->setFont(f);
            inhalt->addWidget(l);
        }
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QVBoxLayout* inhalt;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor rand = palette().color(QPalette::WindowText);
        rand.setAlphaF(0.08);
        p.setPen(QPen(rand, 1));
        p.setBrush(palette().color(QPalette::Base));
        // A pen is centred on its path. Moved in by half a pixel, the 1 pixel border lies on whole
        // pixels inside the widget and is not cut off at the edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

// The done button: an empty circle, or a green filled circle with a tick.
class ErledigtKnopf : public QPushButton {
public:
    explicit ErledigtKnopf(QWidget* eltern) : QPushButton(eltern) {
        setFixedSize(28, 28);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
    }
    // A plain field: whoever changes it must call update(), or the old state stays on screen.
    bool erledigt = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Leaves a circle of 22 in the button of 28, with room for the outline. The tick's points
        // are fractions of this square and move with it.
        const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
        if (erledigt) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(52, 168, 83));
            p.drawEllipse(r);
            p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath haken;
            haken.moveTo(r.left() + r.width() * 0.28, r.top() + r.height() * 0.52);
            haken.lineTo(r.left() + r.width() * 0.44, r.top() + r.height() * 0.68);
            haken.lineTo(r.left() + r.width() * 0.74, r.top() + r.height() * 0.34);
            p.setBrush(Qt::NoBrush);
            p.drawPath(haken);
        } else {
            QColor c = palette().color(QPalette::WindowText);
            c.setAlphaF(0.45);
            p.setPen(QPen(c, 1.6));
            p.drawEllipse(r);
        }
    }
};

// A colour swatch of 20 points, ringed when chosen.
class Farbfeld : public QAbstractButton {
public:
    Farbfeld(int index, QWidget* eltern) : QAbstractButton(eltern), index(index) {
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
    }
    int index;
    bool gewaehlt = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF m = QRectF(rect()).center();
        p.setPen(Qt::NoPen);
        // An index the palette has no colour for is drawn grey instead of failing.
        p.setBrush(Aufgabenpalette::farbe(index).value_or(Qt::gray));
        p.drawEllipse(m, 10, 10);
        if (gewaehlt) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(palette().color(QPalette::WindowText), 2));
            // The ring has radius 13 and a pen of 2, so it reaches out to 14, exactly half of the
            // 28 wide widget. A larger radius would be cut off.
            p.drawEllipse(m, 13, 13);
        }
    }
};

// A check-list item of the notes: the box and the text, struck through when done.
class ChecklistenZeile : public QAbstractButton {
public:
    // Holds its own copy of the item, so it can be painted after the notes it came from have
    // changed.
    ChecklistenZeile(const Checkliste::Item& item, QWidget* eltern) : QAbstractButton(eltern), item(item) {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setText(qt(item.text));
    }
    Checkliste::Item item;
    QSize sizeHint() const override { return {200, fontMetrics().height() + 6}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // With a font height of 16 the row is 22 high and the box 14 wide, so the box starts at
        // (22 - 14) / 2 = 4 from the top and the text at 14 + 9 = 23 from the left.
        const int s = fontMetrics().height() - 2;
        const QRectF box(1, (height() - s) / 2.0, s, s);
        QColor neben = palette().color(QPalette::WindowText);
        neben.setAlphaF(0.5);
        if (item.done) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(52, 168, 83));
            p.drawRoundedRect(box, 3, 3);
            p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath h;
            h.moveTo(box.left() + s * 0.25, box.top() + s * 0.52);
            h.lineTo(box.left() + s * 0.43, box.top() + s * 0.7);
            h.lineTo(box.left() + s * 0.76, box.top() + s * 0.3);
            p.setBrush(Qt::NoBrush);
            p.drawPath(h);
        } else {
            p.setPen(QPen(neben, 1.3));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box, 3, 3);
        }
        QFont f = font();
        f.setStrikeOut(item.done);
        p.setFont(f);
        p.setPen(item.done ? neben : palette().color(QPalette::WindowText));
        p.drawText(QRect(s + 9, 0, width() - s - 9, height()), Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width() - s - 9));
    }
};

// A borderless text field that grows with its text between a least and a most number of lines.
class WachsendesFeld : public QPlainTextEdit {
public:
    WachsendesFeld(int min, int max, bool eineZeile, QWidget* eltern)
        : QPlainTextEdit(eltern), min_(min), max_(max), eineZeile_(eineZeile) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab moves on to the next control instead of entering a tab character.
        setTabChangesFocus(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QPalette pal = palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        setPalette(pal);
        document()->setDocumentMargin(2);
        // Both signals are needed: the text can change, and the same text can wrap differently
        // when the layout is redone.
        connect(this, &QPlainTextEdit::textChanged, this, [this] { hoeheAnpassen(); });
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { hoeheAnpassen(); });
        hoeheAnpassen();
    }
    // Counts laid-out lines and not paragraphs, so a wrapped paragraph counts with each of its
    // lines; one not laid out yet counts as 1. With the limits 2 and 5 an empty text gives height
    // for 2 lines, and seven lines give height for 5 plus a scroll bar.
    void hoeheAnpassen() {
        int zeilen = 0;
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            zeilen += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
        zeilen = std::clamp(zeilen, min_, max_);
        setVerticalScrollBarPolicy(zeilen >= max_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // Two lines with a spacing of 17 and a margin of 2 make 34 + 4 + 4 = 42.
        setFixedHeight(zeilen * fontMetrics().lineSpacing() + 2 * static_cast<int>(document()->documentMargin()) + 4);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // Return enters no line break here but gives up the focus, which in this sheet saves the
        // title.
        if (eineZeile_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            clearFocus();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        QPlainTextEdit::resizeEvent(e);
        // A new width wraps the text anew. The height set here may resize the field once more;
        // that ends as soon as the height stays the same.
        hoeheAnpassen();
    }

private:
    int min_, max_;
    bool eineZeile_;
};

// Returns the layout of a new widget. Callers fill the layout and then add its parentWidget() to
// their card, or the row would have no place there.
QHBoxLayout* reihe(QWidget* eltern, int abstand) {
    auto* w = new QWidget(eltern);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(abstand);
    return h;
}

QWidget* flussWidget(QWidget* eltern, ChipFluss** fluss) {
    auto* w = new QWidget(eltern);
    *fluss = new ChipFluss(w, 6);
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Chips wrap into more lines when the sheet is narrow. Without height-for-width the layout
    // above would not ask for the height at the actual width, and the lower lines could be cut
    // off.
    sp.setHeightForWidth(true);
    w->setSizePolicy(sp);
    return w;
}

QLabel* nebentext(const QString& text, QWidget* eltern) {
    auto* l = new QLabel(text, eltern);
    // Titles and texts may contain "<"; as plain text they are not read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setForegroundRole(QPalette::PlaceholderText);
    return l;
}

}  // namespace

// --- building ---------------------------------------------------------------------

AufgabeBlatt::AufgabeBlatt(TilomaDaten& daten, Aufgabe aufgabe, Umgebung umgebung, std::function<void()> weiter,
                           QWidget* eltern)
    : QScrollArea(eltern), daten_(daten), aufgabe_(std::move(aufgabe)), umgebung_(std::move(umgebung)),
      weiter_(std::move(weiter)) {
    setObjectName("AufgabeBlatt");
    // A record from the file with fewer slots gets them before any row shows it.
    while (aufgabe_.erinnerungen.size() < 3) aufgabe_.erinnerungen.emplace_back();
    // Later changes in the store are found by comparing with basis_, so it starts from the stored
    // version and not from the passed one, which may differ. A task the store does not have stands
    // in for itself.
    if (const Aufgabe* g = gespeichert(daten_, aufgabe_.id)) basis_ = *g;
    else basis_ = aufgabe_;
    // Taken after the reminder slots were filled up, so the padding itself does not look like an
    // edit.
    stand_ = Aufgabenblatt::aenderungsStand(aufgabe_);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The controls must exist before the store is connected, because both handlers end in
    // aktualisieren(), which touches them all.
    aufbauen();
    connect(&daten_, &TilomaDaten::aufgabenChanged, this, &AufgabeBlatt::gespeichertGeaendert);
    connect(&daten_, &TilomaDaten::projekteChanged, this, [this] {
        // The task has not changed, so its key would match and the chips would stay; an empty key
        // forces them to be rebuilt.
        kategorieSchluessel_.clear();
        aktualisieren();
    });
    aktualisieren();
}

AufgabeBlatt::~AufgabeBlatt() {
    // Leaving saves. During destruction the views around may be half gone, so the write
    // waits for the event loop.
    const auto schritt = Aufgabenblatt::speicherschritt(aufgabe_, daten_.aufgaben(), daten_.projekte().pfade, heute());
    // Nothing to write needs no timer.
    if (!schritt.aufgabe || (!schritt.schreiben && !schritt.projekte)) return;
    QPointer<TilomaDaten> d(&daten_);
    // The sheet and its umgebung_ are gone when the timer fires, so the task and the day are taken
    // along as copies.
    const Aufgabe kopie = aufgabe_;
    const Tag tag = heute();
    // The store is the timer's context: if it is destroyed first, the call is dropped.
    QTimer::singleShot(0, &daten_, [d, kopie, tag] {
        if (!d) return;
        // Worked out again, because the stored tasks and projects may have changed between the
        // destructor and this call.
        const auto s = Aufgabenblatt::speicherschritt(kopie, d->aufgaben(), d->projekte().pfade, tag);
        if (!s.aufgabe) return;
        if (s.projekte) d->projekteSchreiben(Projektbaum{*s.projekte});
        if (s.schreiben) d->aufgabeSpeichern(*s.aufgabe);
    });
}

Tag AufgabeBlatt::heute() const {
    // Asked for at each use, so a sheet left open past midnight counts from the new day.
    return umgebung_.heute ? umgebung_.heute() : Tag::aus(std::chrono::system_clock::now());
}

// Creates the controls once and connects them. Title, details and reminders get their text here;
// the other values come from aktualisieren(), which the constructor calls afterwards and which
// hides what does not apply.
void AufgabeBlatt::aufbauen() {
    inhalt_ = new QWidget;
    inhalt_->setObjectName("AufgabeBlattInhalt");
    setWidget(inhalt_);
    auto* spalte = new QVBoxLayout(inhalt_);
    spalte->setContentsMargins(14, 14, 14, 14);
    spalte->setSpacing(10);

    // Title card.
    auto* kopf = new Karte(QString(), inhalt_);
    QHBoxLayout* titelReihe = reihe(kopf, 10);
    auto* knopf = new ErledigtKnopf(kopf);
    erledigtKnopf_ = knopf;
    connect(knopf, &QPushButton::clicked, this, &AufgabeBlatt::erledigtUmschalten);
    titelReihe->addWidget(knopf, 0, Qt::AlignTop);
    titel_ = new WachsendesFeld(1, 6, true, kopf);
    titel_->setObjectName("Titel");
    titel_->setPlaceholderText(QStringLiteral("Titel"));
    QFont tf = titel_->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.25);
    tf.setWeight(QFont::DemiBold);
    titel_->setFont(tf);
    // Filled before textChanged is connected below, so the first text is not written back as an
    // edit.
    titel_->setPlainText(qt(aufgabe_.titel));
    titel_->installEventFilter(this);
    // Typing does not go through aendern(), so a key press writes nothing to the store; the event
    // filter set above notices the loss of focus and saves then.
    connect(titel_, &QPlainTextEdit::textChanged, this, [this] { aufgabe_.titel = utf8(titel_->toPlainText()); });
    titelReihe->addWidget(titel_, 1);
    kopf->inhalt->addWidget(titelReihe->parentWidget());
    kategorieZeile_ = flussWidget(kopf, &kategorieFluss_);
    kopf->inhalt->addWidget(kategorieZeile_);
    spalte->addWidget(kopf);

    // "Wann".
    auto* wann = new Karte(QStringLiteral("Wann"), inhalt_);
    ChipFluss* schnellFluss = nullptr;
    wann->inhalt->addWidget(flussWidget(wann, &schnellFluss));
    // One function per chip serves twice: the click sets the day it returns, and aktualisieren()
    // lights the chip when that day is the task's. It is counted from heute() at that moment, so
    // on the 3rd "+1 Woche" gives the 10th. An empty result removes the date.
    auto schnellChip = [&](const QString& text, std::function<std::optional<Tag>(const Tag&)> tag) {
        auto* c = new Chip(text, wann);
        schnellFluss->addWidget(c);
        schnell_.emplace_back(c, tag);
        connect(c, &Chip::clicked, this, [this, tag] {
            const std::optional<Tag> t = tag(heute());
            aendern([&](Aufgabe& a) {
                if (t)
                    Aufgabenblatt::datumSetzen(a, *t);
                else
                    a.datum.reset();
            });
        });
    };
    schnellChip(QStringLiteral("Heute"), [](const Tag& h) { return h; });
    schnellChip(QStringLiteral("Morgen"), [](const Tag& h) { return h.plusTage(1); });
    schnellChip(QStringLiteral("Wochenende"), [](const Tag& h) { return Aufgabenblatt::wochenende(h); });
    schnellChip(QStringLiteral("+1 Woche"), [](const Tag& h) { return h.plusTage(7); });
    for (int n : {30, 60, 90, 120})
        schnellChip(QStringLiteral("+%1 Tage").arg(n), [n](const Tag& h) { return h.plusTage(n); });
    schnellChip(QStringLiteral("Ohne Datum"), [](const Tag&) { return std::optional<Tag>(); });

    QHBoxLayout* datumReihe = reihe(wann, 8);
    datumZeile_ = datumReihe->parentWidget();
    datum_ = new QDateEdit(datumZeile_);
    datum_->setObjectName("Datum");
    datum_->setLocale(deutsch());
    datum_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // This signal also comes when the program sets the date, which is why aktualisieren() blocks
    // it.
    connect(datum_, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { aendern([&](Aufgabe& a) { a.datum = tagAus(d); }); });
    datumReihe->addWidget(datum_);
    wochentag_ = nebentext(QString(), datumZeile_);
    datumReihe->addWidget(wochentag_);
    auto* kalenderKnopf = new QToolButton(datumZeile_);
    kalenderKnopf->setObjectName("Kalenderknopf");
    kalenderKnopf->setIcon(Symbole::icon("calendar"));
    kalenderKnopf->setAutoRaise(true);
    kalenderKnopf->setToolTip(QStringLiteral("Datum im Kalender wählen"));
    connect(kalenderKnopf, &QToolButton::clicked, this, &AufgabeBlatt::kalenderOeffnen);
    datumReihe->addWidget(kalenderKnopf);
    zeit_ = new QTimeEdit(datumZeile_);
    zeit_->setObjectName("Uhrzeit");
    zeit_->setLocale(deutsch());
    zeit_->setDisplayFormat(QStringLiteral("HH:mm"));
    connect(zeit_, &QTimeEdit::timeChanged, this, [this](const QTime& t) {
        // Two digits each: five past nine is stored as "09:05". An empty text means no time, and a
        // good part of aktualisieren() depends on that.
        aendern([&](Aufgabe& a) { a.uhrzeit = QString::asprintf("%02d:%02d", t.hour(), t.minute()).toStdString(); });
    });
    datumReihe->addWidget(zeit_);
    datumReihe->addStretch(1);
    wann->inhalt->addWidget(datumZeile_);

    ChipFluss* zeitFluss = nullptr;
    zeitChips_ = flussWidget(wann, &zeitFluss);
    uhrzeitChip_ = new Chip(QStringLiteral("Uhrzeit"), zeitChips_);
    connect(uhrzeitChip_, &Chip::clicked, this, [this] { aendern(Aufgabenblatt::uhrzeitUmschalten); });
    zeitFluss->addWidget(uhrzeitChip_);
    dauerChip_ = new Chip(QStringLiteral("Dauer"), zeitChips_);
    {
        auto* m = new QMenu(dauerChip_);
        m->addAction(QStringLiteral("Keine"), this, [this] { aendern([](Aufgabe& a) { a.dauerMinuten.reset(); }); });
        for (int n : {15, 30, 45, 60, 90, 120, 180, 240})
            m->addAction(qt(Aufgabenblatt::dauerText(n)), this,
                         [this, n] { aendern([n](Aufgabe& a) { a.dauerMinuten = n; }); });
        dauerChip_->menueSetzen(m);
    }
    zeitFluss->addWidget(dauerChip_);
    mehrereChip_ = new Chip(QStringLiteral("Mehrere Tage"), zeitChips_);
    connect(mehrereChip_, &Chip::clicked, this, [this] { aendern(Aufgabenblatt::mehrereTage); });
    zeitFluss->addWidget(mehrereChip_);
    jaehrlichChip_ = new Chip(QStringLiteral("Jedes Jahr"), zeitChips_);
    connect(jaehrlichChip_, &Chip::clicked, this, [this] {
        aendern([](Aufgabe& a) {
            // Works as a switch: a yearly task loses its repetition, any other gets the yearly one
            // in place of what it had.
            a.wiederholungSetzen(a.jaehrlich ? std::nullopt : std::optional<Wiederholung>(Wiederholung::jaehrlich));
        });
    });
    zeitFluss->addWidget(jaehrlichChip_);
    wiederholungChip_ = new Chip(QStringLiteral("Wiederholen"), zeitChips_);
    {
        auto* m = new QMenu(wiederholungChip_);
        // Filled at each opening, because the descriptions depend on the task's date, which may
        // have changed since.
        connect(m, &QMenu::aboutToShow, this, [this, m] {
            m->clear();
            m->addAction(QStringLiteral("Nie"), this, [this] {
                aendern([](Aufgabe& a) {
                    // Yearly repetition has a chip of its own, so "Nie" leaves it alone, and the
                    // loop below leaves it out of the menu.
                    if (!a.jaehrlich) a.wiederholungSetzen(std::nullopt);
                });
            });
            for (const Wiederholung& w : Wiederholung::allCases()) {
                if (w == Wiederholung::jaehrlich) continue;
                m->addAction(menueText(qt(w.beschreibung(aufgabe_.datum))), this,
                             [this, w] { aendern([w](Aufgabe& a) { a.wiederholungSetzen(w); }); });
            }
        });
        wiederholungChip_->menueSetzen(m);
    }
    zeitFluss->addWidget(wiederholungChip_);
    wann->inhalt->addWidget(zeitChips_);

    QHBoxLayout* bisReihe = reihe(wann, 6);
    bisZeile_ = bisReihe->parentWidget();
    auto* bisText = nebentext(QStringLiteral("Bis"), bisZeile_);
    bisReihe->addWidget(bisText);
    bis_ = new QDateEdit(bisZeile_);
    bis_->setObjectName("Bis");
    bis_->setLocale(deutsch());
    bis_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    connect(bis_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        aendern([&](Aufgabe& a) {
            Tag t = tagAus(d);
            // An end before the start is raised to it: with a start on the 10th, choosing the 8th
            // stores the 10th.
            if (a.datum && t < *a.datum) t = *a.datum;
            a.bis = t;
        });
    });
    bisReihe->addWidget(bis_);
    bisWochentag_ = nebentext(QString(), bisZeile_);
    bisReihe->addWidget(bisWochentag_);
    bisReihe->addStretch(1);
    wann->inhalt->addWidget(bisZeile_);

    rhythmusHinweis_ = nebentext(
        QStringLiteral("Folgetermine werden nicht vorab eingetragen: Beim Abhaken springt die Aufgabe auf den nächsten "
                       "Termin."),
        wann);
    rhythmusHinweis_->setWordWrap(true);
    QFont klein = rhythmusHinweis_->font();
    klein.setPointSizeF(klein.pointSizeF() * 0.85);
    rhythmusHinweis_->setFont(klein);
    wann->inhalt->addWidget(rhythmusHinweis_);

    vorgaengerChip_ = new Chip(QStringLiteral("Folgt auf"), wann);
    vorgaengerChip_->setToolTip(
        QStringLiteral("Verschiebst du den Vorgänger im Kalender, fragt Brovane, ob diese Aufgabe mitrücken soll."));
    {
        auto* m = new QMenu(vorgaengerChip_);
        // Asked anew at each opening, as the candidates come from the store's current tasks.
        connect(m, &QMenu::aboutToShow, this, [this, m] {
            m->clear();
            m->addAction(QStringLiteral("Keine"), this, [this] { aendern([](Aufgabe& a) { a.vorgaenger.reset(); }); });
            for (const Aufgabe* k : Aufgabenblatt::vorgaengerKandidaten(aufgabe_.id, aufgabe_.vorgaenger, daten_.aufgaben())) {
                const QString titel = k->titel.empty() ? QStringLiteral("(ohne Titel)") : qt(k->titel);
                // Copied, because the pointer leads into the store's list, which may change before
                // the entry is clicked.
                const std::string id = k->id;
                m->addAction(menueText(titel), this, [this, id] { aendern([&](Aufgabe& a) { a.vorgaenger = id; }); });
            }
        });
        vorgaengerChip_->menueSetzen(m);
    }
    wann->inhalt->addWidget(vorgaengerChip_, 0, Qt::AlignLeft);
    spalte->addWidget(wann);

    // "Wichtig und dringend".
    auto* prio = new Karte(QStringLiteral("Wichtig und dringend"), inhalt_);
    QHBoxLayout* prioReihe = reihe(prio, 8);
    wichtigChip_ = new Chip(QStringLiteral("Wichtig"), prio);
    connect(wichtigChip_, &Chip::clicked, this, [this] { aendern(Aufgabenblatt::wichtigUmschalten); });
    prioReihe->addWidget(wichtigChip_);
    dringendChip_ = new Chip(QStringLiteral("Dringend"), prio);
    connect(dringendChip_, &Chip::clicked, this, [this] {
        // The day is read once before the edit and passed in by value.
        const Tag h = heute();
        aendern([h](Aufgabe& a) { Aufgabenblatt::dringendUmschalten(a, h); });
    });
    prioReihe->addWidget(dringendChip_);
    prioReihe->addStretch(1);
    prio->inhalt->addWidget(prioReihe->parentWidget());
    spalte->addWidget(prio);

    // "Erinnerung und Farbe".
    auto* erinnerung = new Karte(QStringLiteral("Erinnerung und Farbe"), inhalt_);
    erinnerungKarte_ = erinnerung;
    for (int i = 0; i < 3; ++i) {
        // Reads three slots unchecked; the constructor made sure that they exist.
        auto* z = new ErinnerungZeile(i, !aufgabe_.uhrzeit.empty(), qt(aufgabe_.erinnerungen[static_cast<std::size_t>(i)]),
                                      erinnerung);
        // The row writes to its own position. The list is filled up again first, because
        // speichern() takes over a task without padding it.
        connect(z, &ErinnerungZeile::wertGeaendert, this, [this, i](const QString& w) {
            aendern([&](Aufgabe& a) {
                while (a.erinnerungen.size() < 3) a.erinnerungen.emplace_back();
                a.erinnerungen[static_cast<std::size_t>(i)] = utf8(w);
            });
        });
        erinnerung->inhalt->addWidget(z);
        erinnerungen_.push_back(z);
    }
    QHBoxLayout* farbReihe = reihe(erinnerung, 6);
    farbReihe->addStretch(1);
    autoChip_ = new Chip(QStringLiteral("Auto"), erinnerung);
    connect(autoChip_, &Chip::clicked, this, [this] { aendern([](Aufgabe& a) { a.farbe.reset(); }); });
    farbReihe->addWidget(autoChip_);
    // The position is also the colour's number: it is stored in farbe, and aktualisieren()
    // compares it to ring the chosen swatch.
    for (int i = 0; i < static_cast<int>(Aufgabenpalette::auswahlAnzahl); ++i) {
        auto* f = new Farbfeld(i, erinnerung);
        f->setAccessibleName(QStringLiteral("Farbe %1").arg(i));
        connect(f, &QAbstractButton::clicked, this, [this, i] { aendern([i](Aufgabe& a) { a.farbe = i; }); });
        farbReihe->addWidget(f);
        farbfelder_.push_back(f);
    }
    erinnerung->inhalt->addWidget(farbReihe->parentWidget());
    spalte->addWidget(erinnerung);

    // "Notiz".
    auto* notiz = new Karte(QStringLiteral("Notiz"), inhalt_);
    checkliste_ = new QWidget(notiz);
    checklisteLayout_ = new QVBoxLayout(checkliste_);
    checklisteLayout_->setContentsMargins(0, 0, 0, 0);
    checklisteLayout_->setSpacing(2);
    notiz->inhalt->addWidget(checkliste_);
    details_ = new WachsendesFeld(2, 5, false, notiz);
    details_->setObjectName("Details");
    details_->setPlaceholderText(QStringLiteral("Details (optional, - [ ] für Schritte)"));
    // Set before the connection below for the same reason as the title; the check list is built by
    // the first aktualisieren().
    details_->setPlainText(qt(aufgabe_.details));
    details_->installEventFilter(this);
    connect(details_, &QPlainTextEdit::textChanged, this, [this] {
        // As with the title, typing changes just the copy. The check list follows at once, so its
        // rows keep pointing at the right lines.
        aufgabe_.details = utf8(details_->toPlainText());
        checklisteBauen();
    });
    notiz->inhalt->addWidget(details_);
    spalte->addWidget(notiz);

    // Bottom row.
    QHBoxLayout* fuss = reihe(inhalt_, 8);
    auto* loeschenKnopf = new QPushButton(QStringLiteral("Löschen"), fuss->parentWidget());
    loeschenKnopf->setObjectName("Loeschen");
    loeschenKnopf->setFlat(true);
    QPalette rot = loeschenKnopf->palette();
    rot.setColor(QPalette::ButtonText, QColor(220, 50, 47));
    loeschenKnopf->setPalette(rot);
    connect(loeschenKnopf, &QPushButton::clicked, this, &AufgabeBlatt::loeschen);
    fuss->addWidget(loeschenKnopf);
    fuss->addStretch(1);
    // Without a callback there is no button.
    if (weiter_) {
        weiterKnopf_ = new QPushButton(QStringLiteral("Weiter"), fuss->parentWidget());
        weiterKnopf_->setDefault(true);
        connect(weiterKnopf_, &QPushButton::clicked, this, [this] {
            // Saved first, because the callback may move on to another task.
            speichern();
            if (weiter_) weiter_();
        });
        fuss->addWidget(weiterKnopf_);
    }
    spalte->addWidget(fuss->parentWidget());
    spalte->addStretch(1);
}

// --- state ------------------------------------------------------------------------

Chip* AufgabeBlatt::chip(const QString& text) const {
    // Compares the text on display, so a chip whose text follows the task, such as the duration,
    // is found under its current text. The first match wins, and null means none.
    for (Chip* c : inhalt_->findChildren<Chip*>())
        if (c->anzeigeText() == text) return c;
    return nullptr;
}

KategorieFeld* AufgabeBlatt::kategorieFeld() const {
    return kategorieFenster_ ? kategorieFenster_->findChild<KategorieFeld*>() : nullptr;
}

void AufgabeBlatt::textUebernehmen(QPlainTextEdit* feld, const std::string& text) {
    const QString t = qt(text);
    // Setting the same text again would throw the cursor back to the start and empty the field's
    // undo history.
    if (feld->toPlainText() == t) return;
    // Blocked so that the text is not taken for typing. This also silences the field's own height
    // handler for textChanged, hence the direct call below; the cast holds because callers pass
    // the title or the details field.
    const QSignalBlocker b(feld);
    feld->setPlainText(t);
    static_cast<WachsendesFeld*>(feld)->hoeheAnpassen();
}

// The key joins the category text and the tags, so "Haus" with the tags a and b gives
// "Haus\na\nb\n". While it stays the same the chips are kept, which spares flicker during the many
// calls from aktualisieren().
void AufgabeBlatt::kategorieChipsBauen() {
    std::string schluessel = Kategoriewahl::text(aufgabe_.kategorien) + '\n';
    for (const auto& t : aufgabe_.tags) schluessel += t + '\n';
    if (schluessel == kategorieSchluessel_ && plus_) return;
    kategorieSchluessel_ = schluessel;
    while (QLayoutItem* item = kategorieFluss_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // The rebuild may come from a click on this very chip, so it must not be deleted
            // before its handler has returned. The layout item is a separate object and goes at
            // once.
            w->deleteLater();
        }
        delete item;
    }
    if (!aufgabe_.kategorien.empty()) {
        auto* c = new Chip(QStringLiteral("#") + qt(Kategoriewahl::text(aufgabe_.kategorien)), kategorieZeile_);
        c->symbolSetzen(Chip::Symbol::xmark);
        c->gewaehltSetzen(true);
        c->setToolTip(QStringLiteral("Kategorie entfernen"));
        // The category path is one chip, so a click removes all its levels together.
        connect(c, &Chip::clicked, this, [this] { aendern([](Aufgabe& a) { a.kategorien.clear(); }); });
        kategorieFluss_->addWidget(c);
    }
    for (const std::string& tag : aufgabe_.tags) {
        auto* c = new Chip(QStringLiteral("#") + qt(tag), kategorieZeile_);
        c->symbolSetzen(Chip::Symbol::xmark);
        c->gewaehltSetzen(true);
        connect(c, &Chip::clicked, this, [this, tag] {
            std::erase(aufgabe_.tags, tag);
            // Tags are not part of the snapshot: the click saves by itself.
            speichern();
            aktualisieren();
        });
        kategorieFluss_->addWidget(c);
    }
    plus_ = new Chip(QStringLiteral("+"), kategorieZeile_);
    plus_->setObjectName("KategoriePlus");
    plus_->setToolTip(QStringLiteral("Kategorie wählen"));
    connect(plus_, &Chip::clicked, this, &AufgabeBlatt::kategorieOeffnen);
    kategorieFluss_->addWidget(plus_);
    // Children made after the row was shown must be shown themselves.
    for (int i = 0; i < kategorieFluss_->count(); ++i)
        if (QWidget* w = kategorieFluss_->itemAt(i)->widget()) w->setVisible(true);
    kategorieFluss_->invalidate();
}

void AufgabeBlatt::checklisteBauen() {
    const auto items = Checkliste::items(aufgabe_.details);
    std::string schluessel;
    for (const auto& i : items) schluessel += std::to_string(i.line) + (i.done ? "x" : "o") + i.text + '\n';
    if (schluessel == checklisteSchluessel_) return;
    checklisteSchluessel_ = schluessel;
    while (QLayoutItem* item = checklisteLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // Deleted later for the same reason as the chips: the clicked row may be among them.
            w->deleteLater();
        }
        delete item;
    }
    for (const auto& item : items) {
        auto* z = new ChecklistenZeile(item, checkliste_);
        // A row remembers its line in the notes. Typing that moves the item changes the key, and
        // the rows are rebuilt with the new lines, so a click does not switch the wrong one.
        const std::int64_t zeile = item.line;
        connect(z, &QAbstractButton::clicked, this, [this, zeile] {
            aufgabe_.details = Checkliste::umschalten(aufgabe_.details, zeile);
            // The field's signals are blocked in this call, so its handler does not rebuild the
            // rows; the next line does.
            textUebernehmen(details_, aufgabe_.details);
            checklisteBauen();
            speichern();
        });
        checklisteLayout_->addWidget(z);
        // A child added to a widget already on screen stays hidden until it is shown.
        z->setVisible(true);
    }
    checkliste_->setVisible(!items.empty());
}

// Carries the working copy into the controls and leaves the copy unchanged. Editors whose signals
// would come back as edits are blocked while they are set; without that, a refresh could start
// aendern(), which refreshes again.
void AufgabeBlatt::aktualisieren() {
    const Aufgabe& a = aufgabe_;
    const Tag h = heute();
    static_cast<ErledigtKnopf*>(erledigtKnopf_)->erledigt = a.erledigt;
    erledigtKnopf_->setToolTip(a.erledigt ? QStringLiteral("Wieder öffnen") : QStringLiteral("Erledigt"));
    erledigtKnopf_->update();
    // The field being typed in keeps its own text, or the cursor would jump and fresh input could
    // be lost.
    if (fokus_ != Feld::titel) textUebernehmen(titel_, a.titel);
    if (fokus_ != Feld::details) textUebernehmen(details_, a.details);
    kategorieChipsBauen();

    // More than one chip can light up when two of them give the same day. "Ohne Datum" returns an
    // empty value, which equals a missing date.
    for (auto& [c, tag] : schnell_) c->gewaehltSetzen(tag(h) == a.datum);
    datumZeile_->setVisible(a.datum.has_value());
    zeitChips_->setVisible(a.datum.has_value());
    if (a.datum) {
        const QSignalBlocker b(datum_);
        datum_->setDate(qDatum(*a.datum));
        wochentag_->setText(qt(Aufgabenblatt::wochentagText(*a.datum)));
    }
    zeit_->setVisible(!a.uhrzeit.empty());
    if (!a.uhrzeit.empty()) {
        const auto [stunde, minute] = Aufgabenblatt::uhrzeitLesen(a.uhrzeit);
        QTime t(stunde, minute);
        const QSignalBlocker b(zeit_);
        // If the stored text gives no valid time, the field shows the current one. The signals are
        // blocked, so the copy keeps its text until the user changes the time.
        zeit_->setTime(t.isValid() ? t : QTime::currentTime());
    }
    uhrzeitChip_->gewaehltSetzen(!a.uhrzeit.empty());
    dauerChip_->setVisible(!a.uhrzeit.empty());
    dauerChip_->textSetzen(a.dauerMinuten ? qt(Aufgabenblatt::dauerText(*a.dauerMinuten)) : QStringLiteral("Dauer"));
    dauerChip_->gewaehltSetzen(a.dauerMinuten.has_value());
    mehrereChip_->setVisible(a.uhrzeit.empty());
    mehrereChip_->gewaehltSetzen(a.bis.has_value());
    jaehrlichChip_->gewaehltSetzen(a.jaehrlich);
    wiederholungChip_->textSetzen(a.rhythmus ? qt(a.rhythmus->beschreibung(a.datum)) : QStringLiteral("Wiederholen"));
    wiederholungChip_->gewaehltSetzen(a.rhythmus.has_value());
    // A task with a time of day has no end date on show: both this row and the chip for several
    // days are hidden then.
    bisZeile_->setVisible(a.datum && a.bis && a.uhrzeit.empty());
    if (a.datum && a.bis) {
        const QSignalBlocker b(bis_);
        // The lower limit goes with the start date. A stored end before the start is shown as the
        // start day, while the copy keeps its value.
        bis_->setMinimumDate(qDatum(*a.datum));
        bis_->setDate(qDatum(*a.bis));
        bisWochentag_->setText(qt(Aufgabenblatt::wochentagText(*a.bis)));
    }
    rhythmusHinweis_->setVisible(a.datum && a.rhythmus);
    vorgaengerChip_->textSetzen(qt(Aufgabenblatt::vorgaengerChip(a.vorgaenger, daten_.aufgaben())));
    vorgaengerChip_->gewaehltSetzen(a.vorgaenger.has_value());

    // Lit from 3 upwards; 2 or no value leaves the chip off.
    wichtigChip_->gewaehltSetzen(a.wichtigkeit && *a.wichtigkeit >= 3);
    dringendChip_->warnungSetzen(true);
    dringendChip_->gewaehltSetzen(a.istDringlich(h, Aufgabenblatt::dringendTage));

    erinnerungKarte_->setVisible(a.datum.has_value());
    // The rows also learn whether the task has a time, and a slot missing in the list is left to
    // erinnerung() to answer.
    for (std::size_t i = 0; i < erinnerungen_.size(); ++i)
        erinnerungen_[i]->setzen(!a.uhrzeit.empty(), qt(a.erinnerung(i)));
    autoChip_->gewaehltSetzen(!a.farbe.has_value());
    for (QWidget* w : farbfelder_) {
        auto* f = static_cast<Farbfeld*>(w);
        f->gewaehlt = a.farbe && *a.farbe == f->index;
        f->update();
    }
    checklisteBauen();
    inhalt_->updateGeometry();
}

// --- saving -----------------------------------------------------------------------

void AufgabeBlatt::aendern(const std::function<void(Aufgabe&)>& aenderung) {
    aenderung(aufgabe_);
    aktualisieren();
    const std::string neu = Aufgabenblatt::aenderungsStand(aufgabe_);
    if (neu == stand_) return;
    // Kept before saving, so a further edit is compared with this state.
    stand_ = neu;
    speichern();
}

void AufgabeBlatt::speichern() {
    // Writing makes the store send its signals, and those must not start a second save while the
    // copy is being replaced.
    if (speichert_) return;
    const auto schritt = Aufgabenblatt::speicherschritt(aufgabe_, daten_.aufgaben(), daten_.projekte().pfade, heute());
    // Without a task in the step nothing is written, and the working copy keeps what was entered.
    if (!schritt.aufgabe) return;
    speichert_ = true;
    // The projects are written first and the task after them. The step's version of the task then
    // becomes the working copy, as it may differ from what was typed.
    if (schritt.projekte) daten_.projekteSchreiben(Projektbaum{*schritt.projekte});
    aufgabe_ = *schritt.aufgabe;
    stand_ = Aufgabenblatt::aenderungsStand(aufgabe_);
    // Looked up after the projects were written, because that may have changed the list. A task no
    // longer stored is not written, so a deleted one does not come back, and an unchanged one
    // costs no write.
    const Aufgabe* g = gespeichert(daten_, aufgabe_.id);
    if (g && !(*g == aufgabe_)) daten_.aufgabeSpeichern(aufgabe_);
    // Takes what the store really holds now, so the next signal does not mistake the sheet's own
    // write for a change from outside.
    if (const Aufgabe* jetzt = gespeichert(daten_, aufgabe_.id)) basis_ = *jetzt;
    speichert_ = false;
    aktualisieren();
}

void AufgabeBlatt::gespeichertGeaendert() {
    // The sheet's own writes are dealt with by the method that made them.
    if (speichert_) return;
    const Aufgabe* g = gespeichert(daten_, aufgabe_.id);
    // The task was deleted: the copy is left as it is.
    if (!g) return;
    // Only a change of this task's stored version is taken over; another task's change
    // leaves the working copy with what was not written (a blank title, a day picked meanwhile).
    if (*g == basis_) return;
    // With no text field in focus the stored version simply replaces the copy; if both are equal
    // already, noting it is enough. With a field in focus the copy is merged with it, because it
    // may hold text not yet saved.
    if (!fokus_) {
        if (*g == aufgabe_) {
            basis_ = *g;
            return;
        }
        aufgabe_ = *g;
    } else {
        // Only the editor's own edits win when the focus leaves.
        aufgabe_ = Aufgabenblatt::uebernehmen(aufgabe_, basis_, *g);
    }
    while (aufgabe_.erinnerungen.size() < 3) aufgabe_.erinnerungen.emplace_back();
    // Moved on after the merge, which needs the old version to tell the user's edits from those
    // made elsewhere.
    basis_ = *g;
    // Taken anew, so the values just taken over are not counted as an edit by the next aendern().
    stand_ = Aufgabenblatt::aenderungsStand(aufgabe_);
    aktualisieren();
}

void AufgabeBlatt::fokusSetzen(std::optional<Feld> feld) {
    // An unchanged focus does not save again.
    if (feld == fokus_) return;
    fokus_ = feld;
    // Saves on entering as well as on leaving. fokus_ is already set, so the refresh at the end of
    // saving spares the field now in use.
    speichern();
}

bool AufgabeBlatt::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (ereignis->type() == QEvent::FocusIn || ereignis->type() == QEvent::FocusOut) {
        // Leaving clears the focus only if this field is still the recorded one, so a late event
        // cannot wipe out the field that took over.
        const Feld feld = objekt == titel_ ? Feld::titel : Feld::details;
        if (ereignis->type() == QEvent::FocusIn)
            fokusSetzen(feld);
        else if (fokus_ == feld)
            fokusSetzen(std::nullopt);
    }
    // The scroll area watches its content widget through this same filter to keep the scroll range
    // right, so the event must go on to the base class.
    return QScrollArea::eventFilter(objekt, ereignis);
}

void AufgabeBlatt::hideEvent(QHideEvent* ereignis) {
    QScrollArea::hideEvent(ereignis);
    // A spontaneous event comes from the window system, for example on minimising; the sheet is
    // still in use then, and nothing is saved.
    if (!ereignis->spontaneous()) speichern();
}

void AufgabeBlatt::erledigtUmschalten() {
    // Typed text is written first, because the stored version is the one that gets ticked and read
    // back.
    speichern();
    const Aufgabe* g = gespeichert(daten_, aufgabe_.id);
    if (!g) return;
    // Copied, because the call below changes the list the pointer leads into.
    const Aufgabe kopie = *g;
    // Silences the store's signal, since the result is read back right after.
    speichert_ = true;
    daten_.erledigen(kopie, !kopie.erledigt);
    speichert_ = false;
    // Read back and not just flipped here: a repeating task, for one, moves to its next date when
    // ticked. If the task is gone, the copy stays as it was.
    if (const Aufgabe* neu = gespeichert(daten_, aufgabe_.id)) {
        aufgabe_ = *neu;
        basis_ = *neu;
        while (aufgabe_.erinnerungen.size() < 3) aufgabe_.erinnerungen.emplace_back();
        stand_ = Aufgabenblatt::aenderungsStand(aufgabe_);
    }
    aktualisieren();
}

void AufgabeBlatt::loeschen() {
    // One click and no question, so the window's undo can take it back.
    IdMenge ids;
    ids.insert(aufgabe_.id);
    // Uses the action for many tasks with a set of one, which takes the undo stack along.
    daten_.sammelaktionAusfuehren(Sammelaktion::ohneWert(Sammelaktion::Fall::loeschen), ids, umgebung_.undo);
}

// --- popovers ---------------------------------------------------------------------

void AufgabeBlatt::kategorieOeffnen() {
    // A popover still around from an earlier click goes before the new one takes its place.
    if (kategorieFenster_) kategorieFenster_->deleteLater();
    auto* fenster = new QWidget(this, Qt::Popup);
    fenster->setObjectName("KategoriePopover");
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    auto* v = new QVBoxLayout(fenster);
    v->setContentsMargins(0, 0, 0, 0);
    // A popup closes by itself on a click outside and is then deleted, so the callback must be
    // able to see that it is gone.
    QPointer<QWidget> zu(fenster);
    auto* feld = new KategorieFeld(
        daten_, aufgabe_.kategorien,
        [this, zu](const KategorieFeld::Pfad& pfad) {
            // Closing deletes the popover through the event loop and not at once, so this callback
            // can still finish. The edit then rebuilds the chips.
            if (zu) zu->close();
            aendern([&](Aufgabe& a) { a.kategorien = pfad; });
        },
        umgebung_.melder, fenster);
    v->addWidget(feld);
    kategorieFenster_ = fenster;
    // The "+" chip is replaced whenever the chips are rebuilt, so the place is worked out at each
    // opening, 4 pixels below it.
    const QWidget* anker = plus_ ? static_cast<QWidget*>(plus_) : this;
    fenster->move(anker->mapToGlobal(QPoint(0, anker->height() + 4)));
    fenster->show();
    // Set after showing, so that typing can begin without a further click.
    feld->eingabe()->setFocus();
}

void AufgabeBlatt::kalenderOeffnen() {
    if (kalenderFenster_) kalenderFenster_->deleteLater();
    auto* fenster = new QWidget(this, Qt::Popup);
    fenster->setObjectName("KalenderPopover");
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    auto* v = new QVBoxLayout(fenster);
    kalender_ = new QCalendarWidget(fenster);
    kalender_->setLocale(deutsch());
    // The week starts on Monday, as the ISO week numbers shown beside the rows require.
    kalender_->setFirstDayOfWeek(Qt::Monday);
    kalender_->setGridVisible(false);
    kalender_->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    kalender_->setSelectedDate(aufgabe_.datum ? qDatum(*aufgabe_.datum) : QDate::currentDate());
    // A click sets the day but leaves the calendar open, so another can be tried; the date field
    // follows through aendern().
    connect(kalender_, &QCalendarWidget::clicked, this,
            [this](const QDate& d) { aendern([&](Aufgabe& a) { a.datum = tagAus(d); }); });
    v->addWidget(kalender_);
    kalenderFenster_ = fenster;
    QWidget* anker = datum_;
    fenster->move(anker->mapToGlobal(QPoint(0, anker->height() + 4)));
    fenster->show();
}
