#pragma once
// An image file fitted into the pane or at a chosen scale, with zoom buttons,
// Ctrl+wheel and the pinch gesture, and the size and scale in the subtitle. The file
// is decoded off the GUI thread; a busy indicator shows meanwhile.
#include <QFutureWatcher>
#include <QImage>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <memory>

#include "Brovane/dokumente/BildLesen.h"

class QAction;
class QScrollArea;
class QStackedLayout;

// The scale arithmetic of the viewer.
struct BildZoom {
    static constexpr double schritt = 1.25;
    static constexpr double kleinster = 0.05;
    static constexpr double groesster = 8;

    // Fitting never enlarges.
    static double eingepasst(QSizeF flaeche, QSizeF bild);
    static double vergroessert(double faktor);
    static double verkleinert(double faktor);
    static double nachPinch(double faktor, double vergroesserung);
    // "4000 × 3000 · 20 %": whole parts, fractions dropped.
    static QString untertitel(QSizeF bild, double faktor);
};

class BildBetrachter : public QWidget {
    Q_OBJECT
public:
    explicit BildBetrachter(std::filesystem::path url, QWidget* eltern = nullptr);
    ~BildBetrachter() override;

    const std::filesystem::path& url() const { return url_; }
    bool bereit() const { return geladen_; }
    bool hatBild() const { return !bild_.isNull(); }
    // The image's own size (also when decoded smaller).
    QSize bildGroesse() const { return groesse_; }
    double zoom() const { return zoom_; }
    bool einpassen() const { return einpassen_; }
    // The scale in use now.
    double faktor() const;

    void vergroessern();
    void verkleinern();
    void einpassenSetzen();
    void hundertProzent();
    // The pinch gesture: the running magnification, and its end.
    void pinchSetzen(double vergroesserung);
    void pinchBeenden(double vergroesserung);

signals:
    void geladen();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void laden();
    void anwenden();
    QSizeF bildPunkte() const;

    std::filesystem::path url_;
    QImage bild_;
    QSize groesse_;
    double zoom_ = 1.0;
    bool einpassen_ = true;
    double pinch_ = 1.0;
    bool geladen_ = false;

    std::shared_ptr<std::atomic_bool> abbrechen_;
    QFutureWatcher<BildLesen::Ergebnis>* wache_ = nullptr;
    QStackedLayout* stapel_;
    QScrollArea* scroll_;
    QWidget* leinwand_;
    QWidget* fehlt_;
    QWidget* laeuft_;
    QList<QAction*> zoomAktionen_;
};
