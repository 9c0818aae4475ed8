#include "Brovane/ansicht/Meldung.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {
constexpr int mindestBreite = 360;
}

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
        // Over an informative text the message is the alert's heading; that text may carry a
        // version file's note: never rich text. Without a minimum width the box wraps an
        // address or a version line after a few words.
        // A minimum width on a lone message makes the box on X11 keep the width it had before
        // the text was laid out, which cuts a one-line reason; only a heading gets one.
        if (auto* l = box->findChild<QLabel*>("qt_msgbox_label")) {
            if (!m.informativ.isEmpty()) {
                QFont f = l->font();
                f.setBold(true);
                l->setFont(f);
                l->setMinimumWidth(mindestBreite);
            }
        }
        if (auto* l = box->findChild<QLabel*>("qt_msgbox_informativelabel")) {
            l->setTextFormat(Qt::PlainText);
            l->setMinimumWidth(mindestBreite);
        }
        QList<QAbstractButton*> knoepfe;
        for (const QString& k : m.knoepfe)
            knoepfe << box->addButton(k, knoepfe.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        if (knoepfe.isEmpty()) box->setStandardButtons(QMessageBox::Ok);
        // Return takes the last button, the harmless one ("Abbrechen", "Später"), never a deletion.
        if (!knoepfe.isEmpty()) box->setDefaultButton(qobject_cast<QPushButton*>(knoepfe.back()));
        QObject::connect(box, &QMessageBox::finished, box, [box, knoepfe, geschlossen](int) {
            const int i = static_cast<int>(knoepfe.indexOf(box->clickedButton()));
            if (geschlossen) geschlossen(knoepfe.isEmpty() ? (box->clickedButton() ? 0 : -1) : i);
        });
        box->open();
    };
}
