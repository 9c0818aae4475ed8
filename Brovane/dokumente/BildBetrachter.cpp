/*
 * Shows one image file on a stack of three pages: a busy bar, a failure notice and the scrollable
 * picture. The constructor builds the pages and the zoom actions, then starts the decode on a pool
 * thread. Its finished handler, back on the GUI thread, stores the picture and switches the page.
 * Buttons, wheel and pinch change only the scale state (einpassen_, zoom_, pinch_) and then call
 * anwenden(), which derives the canvas size, the drawn rectangle and the subtitle from it.
 */
#include "Brovane/dokumente/BildBetrachter.h"

#include <QAction>
#include <QFileInfo>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/dokumente/Dateiaktionen.h"

namespace {

// Draws the picture stretched into its own rectangle, centred in a frame at least as large as the pane.
class BildFlaeche : public QWidget {
public:
    // Keeps a reference to the viewer's picture, not a copy: what the viewer later assigns to it
    // is drawn at the next paint.
    explicit BildFlaeche(const QImage& bild, QWidget* eltern) : QWidget(eltern), bild_(bild) {}
    void zielSetzen(QSize ziel) {
        ziel_ = ziel;
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (bild_.isNull() || ziel_.isEmpty()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setClipRect(e->rect());
        // Half of the spare room goes on each side: a target 500 wide in a canvas 800 wide starts
        // at x = 150.
        const QRect r(QPoint((width() - ziel_.width()) / 2, (height() - ziel_.height()) / 2), ziel_);
        // The raster engine scales only the exposed part: cheap also for large pictures.
        p.drawImage(QRectF(r), bild_);
    }

private:
    const QImage& bild_;
    QSize ziel_;
};

}  // namespace

// The tighter side decides, so the whole picture stays visible: 4000 × 3000 in a pane of 1000 ×
// 600 gives min(0.25, 0.2, 1) = 0.2. The lower bound of 1 on the picture's sides avoids a division
// by zero.
double BildZoom::eingepasst(QSizeF flaeche, QSizeF bild) {
    const double b = flaeche.width() / std::max(1.0, bild.width());
    const double h = flaeche.height() / std::max(1.0, bild.height());
    return std::min({b, h, 1.0});
}

// One step multiplies by 1.25 and stops at the upper bound: 7 would become 8.75 and ends at 8.
double BildZoom::vergroessert(double faktor) { return std::min(faktor * schritt, groesster); }
double BildZoom::verkleinert(double faktor) { return std::max(faktor / schritt, kleinster); }
// The gesture's total is applied as one factor and held to the same bounds as the buttons: 2
// pinched by 5 gives 8, not 10.
double BildZoom::nachPinch(double faktor, double vergroesserung) {
    return std::clamp(faktor * vergroesserung, kleinster, groesster);
}

QString BildZoom::untertitel(QSizeF bild, double faktor) {
    return QString::asprintf("%lld × %lld · %lld %%", static_cast<long long>(bild.width()),
                             static_cast<long long>(bild.height()), static_cast<long long>(100 * faktor));
}

BildBetrachter::BildBetrachter(std::filesystem::path url, QWidget* eltern)
    : QWidget(eltern), url_(std::move(url)), abbrechen_(std::make_shared<std::atomic_bool>(false)) {
    setObjectName("BildBetrachter");
    stapel_ = new QStackedLayout(this);
    stapel_->setContentsMargins(0, 0, 0, 0);

    laeuft_ = new QWidget(this);
    auto* l = new QVBoxLayout(laeuft_);
    auto* balken = new QProgressBar(laeuft_);
    balken->setRange(0, 0);
    balken->setMaximumWidth(200);
    balken->setTextVisible(false);
    l->addStretch();
    l->addWidget(balken, 0, Qt::AlignCenter);
    l->addStretch();
    stapel_->addWidget(laeuft_);

    fehlt_ = new KeinInhalt(QStringLiteral("Bild nicht lesbar"), "photo",
                            QStringLiteral("Die Datei lässt sich nicht als Bild öffnen."), this);
    stapel_->addWidget(fehlt_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("BildFlaeche");
    scroll_->setFrameShape(QFrame::NoFrame);
    // anwenden() sets the canvas size itself; a resizable widget would be forced to the viewport's
    // size and could not follow the chosen scale.
    scroll_->setWidgetResizable(false);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    leinwand_ = new BildFlaeche(bild_, scroll_);
    scroll_->setWidget(leinwand_);
    // Resize, wheel and gesture events arrive at the viewport. The filter installed last runs
    // first, so Ctrl+wheel can be taken before the scroll area scrolls.
    scroll_->viewport()->installEventFilter(this);
    stapel_->addWidget(scroll_);
    stapel_->setCurrentWidget(laeuft_);

    Dateiaktionen::hinzufuegen(this, url_);
    struct Knopf {
        const char* symbol;
        const char* titel;
        const char* name;
        void (BildBetrachter::*aktion)();
    };
    for (const Knopf& k : {Knopf{"minus.magnifyingglass", "Verkleinern", "Verkleinern", &BildBetrachter::verkleinern},
                           Knopf{"plus.magnifyingglass", "Vergrößern", "Vergroessern", &BildBetrachter::vergroessern},
                           Knopf{"arrow.up.left.and.down.right.magnifyingglass", "Einpassen", "Einpassen",
                                 &BildBetrachter::einpassenSetzen},
                           Knopf{nullptr, "100 %", "HundertProzent", &BildBetrachter::hundertProzent}}) {
        auto* a = k.symbol ? new QAction(Symbole::icon(k.symbol), QString::fromUtf8(k.titel), this)
                           : new QAction(QString::fromUtf8(k.titel), this);
        a->setObjectName(k.name);
        // Hidden until the finished handler knows that there is a picture to zoom.
        a->setVisible(false);
        connect(a, &QAction::triggered, this, k.aktion);
        Leiste::hinzufuegen(this, a, Leiste::Platz::standard);
        zoomAktionen_ << a;
    }
    Leiste::titelSetzen(this, qt(url_.stem().string()));
    laden();
}

BildBetrachter::~BildBetrachter() {
    // A decode still running ends early; its result goes nowhere.
    abbrechen_->store(true);
}

void BildBetrachter::laden() {
    const QString pfad = qt(url_.string());
    // The worker holds its own share of the flag, so it can still read it after the viewer is
    // gone.
    auto abbrechen = abbrechen_;
    wache_ = new QFutureWatcher<BildLesen::Ergebnis>(this);
    // Connected before the future is set, so that even a decode that ends at once is reported.
    connect(wache_, &QFutureWatcher<BildLesen::Ergebnis>::finished, this, [this] {
        BildLesen::Ergebnis e = wache_->result();
        bild_ = std::move(e.bild);
        groesse_ = e.groesse;
        einpassen_ = true;
        geladen_ = true;
        for (QAction* a : zoomAktionen_) a->setVisible(hatBild());
        stapel_->setCurrentWidget(hatBild() ? static_cast<QWidget*>(scroll_) : fehlt_);
        // Runs after the page switch, as fitting reads the viewport's size. If the layout changes
        // that size later, the resize event fits again.
        anwenden();
        Leiste::geaendert(this);
        emit geladen();
    });
    wache_->setFuture(QtConcurrent::run([pfad, abbrechen] { return BildLesen::lesen(pfad, abbrechen.get()); }));
}

// Scales refer to the file's own size: a picture decoded smaller to save memory still shows at its
// full size at 100 %. The decoded size serves only when the file's size is unknown.
QSizeF BildBetrachter::bildPunkte() const {
    return groesse_.isValid() ? QSizeF(groesse_) : QSizeF(bild_.size());
}

// While fitting, the scale is computed anew from the viewport on each call and zoom_ is ignored. A
// running pinch is left out.
double BildBetrachter::faktor() const {
    if (!einpassen_) return zoom_;
    return BildZoom::eingepasst(QSizeF(scroll_->viewport()->size()), bildPunkte());
}

void BildBetrachter::anwenden() {
    if (!hatBild()) {
        Leiste::titelSetzen(this, qt(url_.stem().string()));
        return;
    }
    const double f = faktor() * pinch_;
    const QSizeF b = bildPunkte();
    // At least one pixel per side, so that a very narrow picture at a small scale does not vanish.
    const QSize ziel(std::max(1, int(std::lround(b.width() * f))), std::max(1, int(std::lround(b.height() * f))));
    const QSize flaeche = scroll_->viewport()->size();
    // The canvas fills at least the viewport, which leaves room to centre a small picture; a
    // larger target makes it overflow, and the scroll bars appear.
    leinwand_->resize(std::max(ziel.width(), flaeche.width()), std::max(ziel.height(), flaeche.height()));
    static_cast<BildFlaeche*>(leinwand_)->zielSetzen(ziel);
    // The running pinch is not part of the subtitle.
    Leiste::titelSetzen(this, qt(url_.stem().string()), BildZoom::untertitel(b, faktor()));
}

// Starts from the scale in use, so the first step after fitting goes on from there: fitted at 0.2,
// it becomes 0.25. faktor() must be read before einpassen_ is cleared, or it would return the old
// zoom_.
void BildBetrachter::vergroessern() {
    zoom_ = BildZoom::vergroessert(faktor());
    einpassen_ = false;
    anwenden();
}

void BildBetrachter::verkleinern() {
    zoom_ = BildZoom::verkleinert(faktor());
    einpassen_ = false;
    anwenden();
}

void BildBetrachter::einpassenSetzen() {
    einpassen_ = true;
    anwenden();
}

void BildBetrachter::hundertProzent() {
    zoom_ = 1;
    einpassen_ = false;
    anwenden();
}

// Changes neither zoom_ nor einpassen_; the gesture is a factor on top of them until
// pinchBeenden() folds it in.
void BildBetrachter::pinchSetzen(double vergroesserung) {
    pinch_ = vergroesserung;
    anwenden();
}

// Fitted at 0.2 and pinched by 2.5, the picture stays at 0.5. pinch_ must return to 1 before
// anwenden(), or the gesture would count twice.
void BildBetrachter::pinchBeenden(double vergroesserung) {
    zoom_ = BildZoom::nachPinch(faktor(), vergroesserung);
    einpassen_ = false;
    pinch_ = 1.0;
    anwenden();
}

bool BildBetrachter::eventFilter(QObject* o, QEvent* e) {
    if (o == scroll_->viewport()) {
        if (e->type() == QEvent::Resize) {
            // A fitted picture follows the new pane size, and a smaller canvas is centred again.
            // The event is passed on, as the scroll area needs it too.
            anwenden();
        } else if (e->type() == QEvent::Wheel && hatBild()) {
            auto* w = static_cast<QWheelEvent*>(e);
            if (w->modifiers() & Qt::ControlModifier) {
                // A purely sideways turn gives 0 here: it does not zoom, but is still consumed.
                const int d = w->angleDelta().y();
                if (d > 0) vergroessern();
                if (d < 0) verkleinern();
                return true;
            }
        } else if (e->type() == QEvent::NativeGesture && hatBild()) {
            auto* g = static_cast<QNativeGestureEvent*>(e);
            // Two changes of 0.1 give 1.1 and then 1.21. The floor of 0.01 keeps the total
            // positive when a large negative change arrives.
            if (g->gestureType() == Qt::ZoomNativeGesture) {
                // The event carries the change since the last one; the gesture's total is their product.
                pinchSetzen(std::max(0.01, pinch_ * (1.0 + g->value())));
                return true;
            }
            // A gesture that changed nothing is passed on, since ending it as a pinch would switch
            // fitting off.
            if (g->gestureType() == Qt::EndNativeGesture && pinch_ != 1.0) {
                pinchBeenden(pinch_);
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}
