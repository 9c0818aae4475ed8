/*
 * Opens a folder dialog that lives on the heap, because the call returns before the user has
 * chosen; the answer arrives later through the callback.
 */
#include "Brovane/ansicht/OrdnerDialog.h"

#include <QFileDialog>

namespace OrdnerDialog {

void oeffnen(QWidget* eltern, const QString& titel, const QString& start, const QString& knopf,
             std::function<void(std::optional<QString>)> fertig) {
    auto* d = new QFileDialog(eltern, titel, start);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setFileMode(QFileDialog::Directory);
    d->setOption(QFileDialog::ShowDirsOnly);
    if (!knopf.isEmpty()) d->setLabelText(QFileDialog::Accept, knopf);
    d->setWindowModality(Qt::WindowModal);
    QObject::connect(d, &QFileDialog::finished, d, [d, fertig = std::move(fertig)](int ergebnis) {
        const QStringList gewaehlt = d->selectedFiles();
        // The callback runs on cancelling too, then with nullopt. An accepted dialog without a
        // selection counts as cancelled.
        fertig(ergebnis == QDialog::Accepted && !gewaehlt.isEmpty() ? std::optional<QString>(gewaehlt.first())
                                                                      : std::nullopt);
    });
    d->open();
}

}  // namespace OrdnerDialog
