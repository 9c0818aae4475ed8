/*
 * Asks a question without blocking: control returns at once and the choice arrives later through
 * the callback. With a presenter set, question and callback go to it and no box is built.
 * Otherwise a message box opens and the clicked button is mapped back to its index.
 */
#include "Brovane/aufgaben/Rueckfrage.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <vector>

void Rueckfrage::stellen(QWidget* fenster, const Melder& melder, const Meldung& m, std::function<void(int)> antwort,
                         int zerstoerend) {
    if (melder) return melder(m, std::move(antwort));
    auto* box = new QMessageBox(QMessageBox::Question, m.titel, m.text, QMessageBox::NoButton, fenster);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(m.informativ);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    std::vector<QAbstractButton*> knoepfe;
    const int n = static_cast<int>(m.knoepfe.size());
    for (int i = 0; i < n; ++i) {
        // The last position is tested first, so with a single button and `zerstoerend` 0 that
        // button still gets the reject role.
        const auto rolle = i + 1 == n ? QMessageBox::RejectRole
                           : i == zerstoerend ? QMessageBox::DestructiveRole
                                              : QMessageBox::AcceptRole;
        knoepfe.push_back(box->addButton(m.knoepfe[i], rolle));
    }
    if (!knoepfe.empty()) {
        box->setEscapeButton(knoepfe.back());
        // Return cancels too: a destructive choice takes a click.
        box->setDefaultButton(qobject_cast<QPushButton*>(knoepfe.back()));
    }
    // With three buttons, a click on the second gives 1.
    QObject::connect(box, &QMessageBox::finished, box, [box, knoepfe, antwort = std::move(antwort)] {
        const auto it = std::find(knoepfe.begin(), knoepfe.end(), box->clickedButton());
        antwort(it == knoepfe.end() ? -1 : static_cast<int>(it - knoepfe.begin()));
    });
    box->open();
}
