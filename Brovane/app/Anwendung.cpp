/*
 * Sets the process-wide names, locale, translation, icon theme and style, and can run repeatedly
 * on one application object without stacking translators or styles.
 */
#include "Brovane/app/Anwendung.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

#include "Brovane/ansicht/SortierStil.h"
#include "Brovane/ansicht/Symbole.h"

void Anwendung::einrichten(QApplication& app) {
    QApplication::setOrganizationName("Mervask");
    QApplication::setApplicationName("Brovane");
    QApplication::setApplicationVersion(BROVANE_VERSION);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // Once per application object, however often this runs.
    if (!app.findChild<QTranslator*>("qtDeutsch")) {
        // As a named child of the application it is what findChild meets on the next call. A
        // failed load deletes it, so a later call tries again.
        auto* qtDeutsch = new QTranslator(&app);
        qtDeutsch->setObjectName("qtDeutsch");
        if (qtDeutsch->load(QLocale(QLocale::German, QLocale::Germany), "qtbase", "_",
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(qtDeutsch);
        else
            delete qtDeutsch;
    }
    Symbole::themaEinrichten();
    // The base is a fresh instance of the current style, because setStyle deletes the style it
    // replaces and a wrapper around that one would dangle.
    if (!qobject_cast<SortierStil*>(QApplication::style()))
        QApplication::setStyle(new SortierStil(QStyleFactory::create(QApplication::style()->name())));
}
