/*
 * Puts two file actions into a viewer's toolbar share and carries them out through D-Bus or
 * QDesktopServices. Each action holds its own copy of the path, so the functions share no state.
 * Opening first runs kannProgrammStarten: on false the file opens at once, on true the launch
 * moves into the handler of a message box, and oeffnen returns before the user has answered. All
 * functions return void or a guess about the file, so a caller learns nothing about a failed
 * launch.
 */
#include "Brovane/dokumente/Dateiaktionen.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QUrl>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"

namespace fs = std::filesystem;

namespace Dateiaktionen {

namespace {

QString pfadText(const fs::path& p) { return qt(p.string()); }

}  // namespace

void hinzufuegen(QWidget* ansicht, const fs::path& datei) {
    auto* zeigen = new QAction(Symbole::icon("folder"), QStringLiteral("Im Finder zeigen"), ansicht);
    zeigen->setObjectName("ImFinderZeigen");
    // The lambdas copy the path because they run long after this call. `ansicht` is parent and
    // context, so the actions and their connections end with it.
    QObject::connect(zeigen, &QAction::triggered, ansicht, [datei] { imOrdnerZeigen(datei); });
    auto* oeffnenA = new QAction(Symbole::icon("arrow.up.forward.app"), QStringLiteral("Mit Standardprogramm öffnen"), ansicht);
    oeffnenA->setObjectName("MitStandardprogrammOeffnen");
    QObject::connect(oeffnenA, &QAction::triggered, ansicht, [ansicht, datei] { oeffnen(ansicht, datei); });
    Leiste::hinzufuegen(ansicht, zeigen, Leiste::Platz::standard);
    Leiste::hinzufuegen(ansicht, oeffnenA, Leiste::Platz::standard);
}

void imOrdnerZeigen(const fs::path& datei) {
    const QUrl url = QUrl::fromLocalFile(pfadText(datei));
    QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                    QStringLiteral("/org/freedesktop/FileManager1"),
                                                    QStringLiteral("org.freedesktop.FileManager1"),
                                                    QStringLiteral("ShowItems"));
    m << QStringList{url.toString()} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A bus without a connection has no interface object, hence the null check before the service
    // is asked for. If one of the three tests fails, control reaches the folder fallback below.
    if (bus.isConnected() && bus.interface() &&
        bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1"))) {
        // Fire and forget: the result is not checked.
        bus.asyncCall(m);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(pfadText(datei)).absolutePath()));
}

bool kannProgrammStarten(const fs::path& datei) {
    const QFileInfo info(pfadText(datei));
    if (info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0) return true;
    // Directories usually carry the exec bit too, as the right to enter them, so only regular
    // files count here.
    if (info.isFile() && info.isExecutable()) return true;
    const QMimeType typ = QMimeDatabase().mimeTypeForFile(info);
    for (const char* n : {"application/x-executable", "application/x-sharedlib", "application/x-pie-executable",
                          "application/x-shellscript", "application/x-desktop", "application/x-ms-dos-executable",
                          "application/x-msdownload", "application/x-msi", "application/x-perl", "text/x-python",
                          "text/x-python3", "application/x-ruby", "application/x-java-archive",
                          "application/x-executable-script", "application/vnd.appimage", "application/x-csh",
                          "application/x-tcl", "application/javascript", "application/x-php"})
        if (typ.inherits(QLatin1String(n))) return true;
    return false;
}

void oeffnen(QWidget* eltern, const fs::path& datei) {
    const QUrl url = QUrl::fromLocalFile(pfadText(datei));
    if (!kannProgrammStarten(datei)) {
        QDesktopServices::openUrl(url);
        return;
    }
    auto* frage = new QMessageBox(eltern ? eltern->window() : nullptr);
    frage->setObjectName("ProgrammFrage");
    frage->setAttribute(Qt::WA_DeleteOnClose);
    frage->setWindowModality(Qt::WindowModal);
    frage->setIcon(QMessageBox::Warning);
    // A file name can contain markup; as plain text it appears literally in the question.
    frage->setTextFormat(Qt::PlainText);
    frage->setText(QStringLiteral("„") + qt(datei.filename().string()) +
                   QStringLiteral("“ kann ein Programm starten. Trotzdem öffnen?"));
    QPushButton* ja = frage->addButton(QStringLiteral("Öffnen"), QMessageBox::AcceptRole);
    ja->setObjectName("Oeffnen");
    QPushButton* nein = frage->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    nein->setObjectName("Abbrechen");
    frage->setDefaultButton(nein);
    // The answer comes after oeffnen has returned, so the URL is held by copy. Escape or closing
    // the box leaves clickedButton different from `ja`, and nothing opens.
    QObject::connect(frage, &QMessageBox::finished, frage, [frage, ja, url](int) {
        if (frage->clickedButton() == ja) QDesktopServices::openUrl(url);
    });
    frage->open();
}

}  // namespace Dateiaktionen
