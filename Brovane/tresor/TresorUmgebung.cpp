/*
 * Fills the hooks a caller left empty with Qt dialogs and the desktop's URL handler, and returns
 * the completed set. A hook that is already set passes through untouched, so a caller can replace
 * one and keep the rest.
 */
#include "Brovane/tresor/TresorUmgebung.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "Brovane/ansicht/Text.h"

TresorUmgebung TresorUmgebung::vervollstaendigt(TresorUmgebung u) {
    if (!u.nachfrage)
        u.nachfrage = [](QWidget* eltern, const Frage& f) {
            QMessageBox box(f.kritisch ? QMessageBox::Critical : QMessageBox::Question, f.titel, f.text,
                            QMessageBox::NoButton, eltern);
            // Without this Qt guesses the format, and a text with angle brackets could be drawn as
            // markup.
            box.setTextFormat(Qt::PlainText);
            box.setInformativeText(f.informativ);
            box.setWindowModality(Qt::ApplicationModal);
            QPushButton* handeln = box.addButton(f.handeln, f.kritisch ? QMessageBox::DestructiveRole
                                                                        : QMessageBox::AcceptRole);
            // Return cancels: the action takes a click.
            box.setDefaultButton(box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole));
            box.exec();
            // Compares the button itself, so cancelling with Escape gives false just like a click
            // on "Abbrechen".
            return box.clickedButton() == handeln;
        };
    if (!u.speichernUnter)
        u.speichernUnter = [](QWidget* eltern, const QString& vorschlag) -> std::optional<std::filesystem::path> {
            const QString pfad = QFileDialog::getSaveFileName(eltern, QString(), vorschlag);
            // Qt reports a cancelled panel as an empty string; it becomes nullopt here so that no
            // caller receives an empty path.
            if (pfad.isEmpty()) return std::nullopt;
            return std::filesystem::path(utf8(pfad));
        };
    if (!u.oeffnen)
        u.oeffnen = [](QWidget* eltern) -> std::optional<std::filesystem::path> {
            const QString pfad = QFileDialog::getOpenFileName(
                eltern, QString(), QString(),
                QStringLiteral("KDBX- oder Tresor-Dateien (*.kdbx *.tmv);;Alle Dateien (*)"));
            if (pfad.isEmpty()) return std::nullopt;
            return std::filesystem::path(utf8(pfad));
        };
    if (!u.urlOeffnen) u.urlOeffnen = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return u;
}
