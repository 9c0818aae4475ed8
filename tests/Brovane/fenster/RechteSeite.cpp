#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QSplitter>
#include <QVBoxLayout>

#include "Brovane/fenster/RechteSeite.h"
#include "tests/hilfe/QtUmgebung.h"

namespace {

// A host with one Boolean and a form that names its identity.
struct Gastgeber {
    QApplication& app = testhilfe::qtAnwendung();
    bool zeigen = false;
    QString kennung = "a";
    int gebaut = 0;
    // Builds the form; empty: a label with the identity.
    std::function<QWidget*()> form;
    QWidget fenster;
    RechteSeite* seite = nullptr;

    Gastgeber() {
        fenster.resize(1100, 600);
        auto* l = new QVBoxLayout(&fenster);
        seite = new RechteSeite(
            new QLabel("Inhalt"), [this] { return zeigen; },
            [this] {
                zeigen = false;
                seite->aktualisieren();
            },
            [this] {
                return RechteSeite::Seite{kennung, [this] {
                                              ++gebaut;
                                              return form ? form() : new QLabel(kennung);
                                          }};
            });
        l->addWidget(seite);
        fenster.show();
        QApplication::processEvents();
    }
    void setzen(bool z) {
        zeigen = z;
        seite->aktualisieren();
        QApplication::processEvents();
    }
};

}  // namespace

TEST(RechteSeite, OeffnetWechseltUndSchliesst) {
    Gastgeber g;
    EXPECT_EQ(g.seite->form(), nullptr);
    EXPECT_EQ(g.seite->split()->count(), 1);

    g.setzen(true);
    ASSERT_NE(g.seite->form(), nullptr);
    EXPECT_EQ(g.gebaut, 1);
    const QList<int> breiten = g.seite->split()->sizes();
    ASSERT_EQ(breiten.size(), 2);
    EXPECT_EQ(breiten[1], RechteSeite::seiteIdealBreite);

    // Same identity: the form stays; another identity: a fresh form.
    g.seite->aktualisieren();
    EXPECT_EQ(g.gebaut, 1);
    g.kennung = "b";
    g.seite->aktualisieren();
    EXPECT_EQ(g.gebaut, 2);
    EXPECT_EQ(qobject_cast<QLabel*>(g.seite->form())->text(), "b");

    // The form closes its own pane, a second call does no harm.
    const SeiteSchliessen s = SeiteSchliessen::fuer(g.seite->form());
    s.aktion();
    EXPECT_FALSE(g.zeigen);
    EXPECT_EQ(g.seite->form(), nullptr);
    s.aktion();
    EXPECT_FALSE(g.zeigen);

    // Opening again builds afresh.
    g.setzen(true);
    EXPECT_EQ(g.gebaut, 3);
}

TEST(RechteSeite, BreitenGrenzen) {
    Gastgeber g;
    g.setzen(true);
    QWidget* feld = g.seite->form()->parentWidget();
    EXPECT_EQ(feld->minimumWidth(), 380);
    EXPECT_EQ(feld->maximumWidth(), 700);
    EXPECT_EQ(g.seite->inhalt()->minimumWidth(), 420);
    g.seite->split()->setSizes({100, 1000});
    QApplication::processEvents();
    EXPECT_GE(g.seite->split()->sizes()[0], 420);
    EXPECT_LE(g.seite->split()->sizes()[1], 700);
}

TEST(RechteSeite, SchliessenAusserhalbUndVerschachtelt) {
    Gastgeber aussen;
    // Outside every pane the action does nothing.
    SeiteSchliessen::fuer(aussen.seite->inhalt()).aktion();
    EXPECT_FALSE(aussen.zeigen);

    aussen.setzen(true);
    // A host inside the outer pane: its content closes the outer pane, its own
    // pane the inner one.
    bool innenZeigen = true;
    auto* innen = new RechteSeite(
        new QLabel("innen"), [&] { return innenZeigen; }, [&] { innenZeigen = false; },
        [] { return RechteSeite::Seite{"x", [] { return new QLabel("innere Form"); }}; }, aussen.seite->form());
    SeiteSchliessen::fuer(innen->form()).aktion();
    EXPECT_FALSE(innenZeigen);
    EXPECT_TRUE(aussen.zeigen);
    SeiteSchliessen::fuer(innen->inhalt()).aktion();
    EXPECT_FALSE(aussen.zeigen);
}

// Outside a dialog the pane answers the keys a dialog would: Return runs the
// form's default button from every field that does not answer Return itself, and
// Escape closes the pane.
TEST(RechteSeite, ReturnUndEscape) {
    Gastgeber g;
    int uebernommen = 0;
    int eigene = 0;
    QPushButton* uebernehmen = nullptr;
    g.form = [&] {
        auto* f = new QWidget;
        auto* l = new QVBoxLayout(f);
        auto* name = new QLineEdit(f);
        name->setObjectName("Name");
        auto* datum = new QDateEdit(f);
        datum->setObjectName("Datum");
        auto* suche = new QLineEdit(f);
        suche->setObjectName("Suche");
        QObject::connect(suche, &QLineEdit::returnPressed, f, [&] { ++eigene; });
        auto* abbrechen = new QPushButton("Abbrechen", f);
        uebernehmen = new QPushButton("Übernehmen", f);
        uebernehmen->setDefault(true);
        QObject::connect(uebernehmen, &QPushButton::clicked, f, [&] { ++uebernommen; });
        for (QWidget* w : std::initializer_list<QWidget*>{name, datum, suche, abbrechen, uebernehmen}) l->addWidget(w);
        return f;
    };
    g.setzen(true);
    g.fenster.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g.fenster));
    QWidget* form = g.seite->form();
    ASSERT_NE(form, nullptr);
    auto druecken = [&](const char* feld, Qt::Key taste, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QWidget* w = form->findChild<QWidget*>(feld);
        w->setFocus();
        QTest::keyClick(w, taste, mod);
        QApplication::processEvents();
    };
    struct Fall {
        const char* feld;
        Qt::Key taste;
        Qt::KeyboardModifiers mod;
        int uebernommen;
        int eigene;
    };
    const Fall faelle[] = {
        {"Name", Qt::Key_Return, Qt::NoModifier, 1, 0},
        {"Datum", Qt::Key_Return, Qt::NoModifier, 1, 0},
        {"Name", Qt::Key_Enter, Qt::KeypadModifier, 1, 0},
        // The field's own answer, not both.
        {"Suche", Qt::Key_Return, Qt::NoModifier, 0, 1},
        {"Name", Qt::Key_Return, Qt::ControlModifier, 0, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.feld) + " " + std::to_string(f.taste));
        uebernommen = eigene = 0;
        druecken(f.feld, f.taste, f.mod);
        EXPECT_EQ(uebernommen, f.uebernommen);
        EXPECT_EQ(eigene, f.eigene);
    }
    // A disabled default does nothing.
    uebernommen = 0;
    uebernehmen->setEnabled(false);
    druecken("Name", Qt::Key_Return);
    EXPECT_EQ(uebernommen, 0);

    druecken("Datum", Qt::Key_Escape);
    EXPECT_FALSE(g.zeigen);
    EXPECT_EQ(g.seite->form(), nullptr);
}
