/*
 * Shows messages in non-blocking dialogs and reports the pressed button through a callback.
 * standardMelder returns a closure that builds a fresh box per call; the box deletes itself on
 * closing, and if the parent widget is gone by then, it opens without one.
 */
#include "Meldung.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

Melder standardMelder(QWidget* eltern) {
    QPointer<QWidget> e(eltern);
    return [e](const Meldung& m, std::function<void(int)> geschlossen) {
        auto* box = new QMessageBox(e.data());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        box->setIcon(QMessageBox::Information);
        box->setTextFormat(Qt::PlainText);
        if (!m.titel.isEmpty()) box->setWindowTitle(m.titel);
        box->setText(m.text);
        box->setInformativeText(m.informativ);
        // The informative text may carry a version file's note: never rich text.
        if (auto* l = box->findChild<QLabel*>("qt_msgbox_informativelabel")) l->setTextFormat(Qt::PlainText);
        QList<QAbstractButton*> knoepfe;
        for (const QString& k : m.knoepfe)
            knoepfe << box->addButton(k, knoepfe.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        if (knoepfe.isEmpty()) box->setStandardButtons(QMessageBox::Ok);
        // The second of two buttons gives 1, a finish with no clicked button gives -1. The Ok
        // button is not in knoepfe, so it is mapped to 0 separately.
        QObject::connect(box, &QMessageBox::finished, box, [box, knoepfe, geschlossen](int) {
            const int i = static_cast<int>(knoepfe.indexOf(box->clickedButton()));
            if (geschlossen) geschlossen(knoepfe.isEmpty() ? (box->clickedButton() ? 0 : -1) : i);
        });
        box->open();
    };
}
