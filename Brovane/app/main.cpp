/*
 * Runs haldeEinrichten() before the QApplication exists, shows the main window and returns the
 * event loop's result.
 */
#include <QApplication>

#include "Brovane/app/Anwendung.h"
#include "Brovane/app/MervaskApp.h"
#include "plattform/Speicher.h"

int main(int argc, char* argv[]) {
    Speicher::haldeEinrichten();
    QApplication app(argc, argv);
    Anwendung::einrichten(app);

    MervaskApp mervask;
    mervask.fenster().show();
    return app.exec();
}
