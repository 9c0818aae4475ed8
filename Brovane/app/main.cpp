#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "Brovane/app/MervaskApp.h"
#include "Brovane/ansicht/Symbole.h"
#include "plattform/Speicher.h"

int main(int argc, char* argv[]) {
    Speicher::haldeEinrichten();
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Mervask");
    QApplication::setApplicationName("Brovane");
    QApplication::setApplicationVersion(BROVANE_VERSION);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    QTranslator qtDeutsch;
    if (qtDeutsch.load(QLocale(QLocale::German, QLocale::Germany), "qtbase", "_",
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtDeutsch);
    Symbole::themaEinrichten();

    MervaskApp mervask;
    mervask.fenster().show();
    return app.exec();
}
