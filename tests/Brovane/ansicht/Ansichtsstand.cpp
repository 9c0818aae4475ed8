#include "Brovane/ansicht/Ansichtsstand.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <random>
#include <string>

#include "tests/hilfe/QtUmgebung.h"

namespace {

// A view as a reload of the store builds it: a list and a page, whose content arrives at once
// or a moment later (a background evaluation).
class Probe : public QWidget {
public:
    explicit Probe(int verzoegerung) {
        auto* l = new QVBoxLayout(this);
        liste = new QListView(this);
        liste->setFixedHeight(120);
        liste->setModel(new QStringListModel(liste));
        l->addWidget(liste);
        flaeche = new QScrollArea(this);
        flaeche->setWidgetResizable(true);
        l->addWidget(flaeche, 1);
        auto fuellen = [this] {
            QStringList zeilen;
            for (int i = 0; i < 80; ++i) zeilen << QString("Zeile %1").arg(i);
            static_cast<QStringListModel*>(liste->model())->setStringList(zeilen);
            // A new page, as a view that builds its content anew: the area starts at the top.
            auto* seite = new QWidget;
            seite->setMinimumHeight(2500);
            flaeche->setWidget(seite);
            fertig = true;
        };
        if (verzoegerung < 0)
            fuellen();
        else
            QTimer::singleShot(verzoegerung, this, fuellen);
    }
    QAbstractScrollArea* bereich(int i) const { return i == 0 ? static_cast<QAbstractScrollArea*>(liste) : flaeche; }
    QListView* liste;
    QScrollArea* flaeche;
    bool fertig = false;
};

bool stehtBei(const Probe& p, const int (&stand)[2]) {
    return p.fertig && p.liste->verticalScrollBar()->value() == stand[0] && p.flaeche->verticalScrollBar()->value() == stand[1];
}

std::string wo(const Probe& p, const int (&stand)[2]) {
    return "Liste " + std::to_string(p.liste->verticalScrollBar()->value()) + " statt " + std::to_string(stand[0]) +
           ", Seite " + std::to_string(p.flaeche->verticalScrollBar()->value()) + " statt " + std::to_string(stand[1]);
}

// Turns the wheel over the area until its position has passed `ziel`.
int rollen(QAbstractScrollArea* a, int ziel) {
    QScrollBar* s = a->verticalScrollBar();
    QWidget* w = a->viewport();
    const QPointF mitte = QRectF(w->rect()).center();
    for (int i = 0; i < 1000 && s->value() != ziel; ++i) {
        const bool runter = s->value() < ziel;
        QWheelEvent rad(mitte, w->mapToGlobal(mitte), QPoint(), QPoint(0, runter ? -120 : 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &rad);
        if (runter != (s->value() < ziel)) break;
    }
    return s->value();
}

}  // namespace

// Simulation: reloads in random order and timing (one right after another before the new view is
// laid out or has its content, or once it is settled), the user turning the wheel in between.
// Each view ends where the user last left it.
TEST(Ansichtsstand, NeuLadenInZufaelligerFolge) {
    testhilfe::qtAnwendung();
    QWidget fenster;
    auto* l = new QVBoxLayout(&fenster);
    fenster.resize(500, 420);
    fenster.show();
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 zufall(seed);
        auto wuerfel = [&](int von, int bis) { return std::uniform_int_distribution<int>(von, bis)(zufall); };
        QPointer<Probe> ansicht = new Probe(-1);
        l->addWidget(ansicht);
        ASSERT_TRUE(testhilfe::warteBis([&] { return ansicht->flaeche->verticalScrollBar()->maximum() > 0; }, 3000));
        int erwartet[2] = {rollen(ansicht->bereich(0), wuerfel(1, 60)), rollen(ansicht->bereich(1), wuerfel(1, 2000))};
        ASSERT_GT(erwartet[1], 0);
        std::string ablauf;
        for (int n = wuerfel(1, 5); n > 0; --n) {
            Ansichtsstand::Stand stand = Ansichtsstand::lesen(ansicht);
            const int verzoegerung = wuerfel(0, 2) == 0 ? -1 : wuerfel(0, 60);
            auto* neu = new Probe(verzoegerung);
            delete l->replaceWidget(ansicht, neu);
            ansicht->hide();
            ansicht->deleteLater();
            ansicht = neu;
            neu->show();
            Ansichtsstand::anwenden(neu, std::move(stand));
            ablauf += " neu(" + std::to_string(verzoegerung) + ")";
            // Until the next reload: none (not laid out), a moment, or until it has its content
            // and the user perhaps turns the wheel.
            switch (wuerfel(0, 3)) {
                case 0: ablauf += " sofort"; break;
                case 1: {
                    const int ms = wuerfel(1, 80);
                    QTest::qWait(ms);
                    ablauf += " warten(" + std::to_string(ms) + ")";
                    break;
                }
                default: {
                    ASSERT_TRUE(testhilfe::warteBis([&] { return ansicht->fertig; }, 3000));
                    QTest::qWait(wuerfel(0, 100));
                    if (wuerfel(0, 1)) {
                        // The user scrolls in what the view shows: the stand put back.
                        ASSERT_TRUE(testhilfe::warteBis([&] { return stehtBei(*ansicht, erwartet); }, 3000))
                            << "Ablauf:" << ablauf << "; " << wo(*ansicht, erwartet);
                        const int i = wuerfel(0, 1);
                        erwartet[i] = rollen(ansicht->bereich(i), wuerfel(0, i == 0 ? 60 : 2000));
                        ablauf += " gerollt(" + std::to_string(i) + ")";
                    }
                }
            }
        }
        const bool angekommen = testhilfe::warteBis([&] { return stehtBei(*ansicht, erwartet); }, 3000);
        EXPECT_TRUE(angekommen) << "Ablauf:" << ablauf << "; " << wo(*ansicht, erwartet);
        delete ansicht;
    }
}

namespace {

// A view with boxes of its own, a box that shows a stored setting, and a list of entries newest first
// whose content arrives at once or a moment later.
class Schalterprobe : public QWidget {
public:
    Schalterprobe(int verzoegerung, int neueste, bool gespeichertAn) {
        auto* l = new QVBoxLayout(this);
        monatlich = new QCheckBox("Monatlich", this);
        monatlich->setObjectName("Monatlich");
        Ansichtsstand::wahlBehalten(monatlich);
        l->addWidget(monatlich);
        gespeichert = new QCheckBox("Gespeichert", this);
        gespeichert->setChecked(gespeichertAn);
        l->addWidget(gespeichert);
        art = new QComboBox(this);
        art->setObjectName("Art");
        Ansichtsstand::wahlBehalten(art);
        connect(art, &QComboBox::activated, this, [this](int i) { gefiltert = art->itemText(i); });
        l->addWidget(art);
        liste = new QListView(this);
        liste->setFixedHeight(120);
        Ansichtsstand::obenBehalten(liste);
        l->addWidget(liste);
        auto fuellen = [this, neueste] {
            art->addItems({"Alle Arten", "Kauf", "Sell to Cover"});
            auto* m = new QStandardItemModel(liste);
            for (int i = neueste; i >= 0; --i) {
                auto* z = new QStandardItem(QString("Eintrag %1").arg(i));
                z->setData(z->text(), Ansichtsstand::schluesselRolle);
                m->appendRow(z);
            }
            liste->setModel(m);
        };
        if (verzoegerung < 0)
            fuellen();
        else
            QTimer::singleShot(verzoegerung, this, fuellen);
    }
    QString oben() const { return liste->indexAt(QPoint(1, 1)).data().toString(); }
    QCheckBox* monatlich;
    QCheckBox* gespeichert;
    QComboBox* art;
    QListView* liste;
    QString gefiltert;
};

}  // namespace

// The boxes of the view's own come back as the user set them, and the view follows them; a box that
// shows a stored setting shows what is stored now; a list that keeps its top row shows the same
// entry at the top after entries came in above it.
TEST(Ansichtsstand, SchalterUndObersteZeile) {
    testhilfe::qtAnwendung();
    for (const int verzoegerung : {-1, 80}) {
        SCOPED_TRACE(verzoegerung);
        Schalterprobe alt(-1, 79, false);
        alt.resize(400, 400);
        alt.show();
        QApplication::processEvents();
        alt.monatlich->click();
        alt.gespeichert->click();
        alt.art->setCurrentIndex(2);
        alt.liste->scrollTo(alt.liste->model()->index(29, 0), QAbstractItemView::PositionAtTop);
        ASSERT_EQ(alt.oben(), "Eintrag 50");
        const Ansichtsstand::Stand stand = Ansichtsstand::lesen(&alt);

        // Five entries came in, and the stored setting is off again.
        Schalterprobe neu(verzoegerung, 84, false);
        neu.resize(400, 400);
        neu.show();
        Ansichtsstand::anwenden(&neu, stand);
        EXPECT_TRUE(testhilfe::warteBis([&] {
            return neu.monatlich->isChecked() && neu.art->currentText() == "Sell to Cover" && neu.gefiltert == "Sell to Cover" &&
                   neu.oben() == "Eintrag 50";
        }, 3000)) << neu.monatlich->isChecked() << " " << neu.art->currentText().toStdString() << " "
                  << neu.oben().toStdString();
        EXPECT_FALSE(neu.gespeichert->isChecked());
    }
}
