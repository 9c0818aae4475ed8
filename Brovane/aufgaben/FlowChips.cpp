/*
 * Shows each category path as a path chip in a flow layout, with the path equal to gewaehlt
 * highlighted, and reports a click through wahl. The highlight is set once here; a click does not
 * move it, so the owner has to act on the call.
 */
#include "Brovane/aufgaben/FlowChips.h"

#include "Brovane/ansicht/Text.h"
#include "Brovane/aufgaben/Chip.h"
#include "Brovane/aufgaben/ChipFluss.h"
#include "core/aufgaben/Kategoriewahl.h"

FlowChips::FlowChips(std::vector<Pfad> eintraege, Pfad gewaehlt, std::function<void(const Pfad&)> wahl,
                     QWidget* eltern)
    : QWidget(eltern) {
    auto* fluss = new ChipFluss(this, 6);
    for (const Pfad& p : eintraege) {
        auto* c = new Chip(qt(Kategoriewahl::text(p)), this);
        c->artSetzen(Chip::Art::pfad);
        c->gewaehltSetzen(Kategoriewahl::gleich(p, gewaehlt));
        // wahl and p are copied into the handler, since the constructor's arguments are gone when
        // a chip is clicked.
        connect(c, &Chip::clicked, this, [wahl, p] {
            if (wahl) wahl(p);
        });
        fluss->addWidget(c);
        chips_.push_back(c);
    }
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}
