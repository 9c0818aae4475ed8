/*
 * Builds the rows for the fields of one entry's kind, once, in the constructor; the labels are not
 * updated afterwards. Small local functions make the rows: plain values, secrets with an eye
 * button, and values without buttons. A click on an eye or on the QR box changes the caller's
 * Zustand and then calls neuZeichnen, which is expected to build a new section from that state.
 * The session and the Zustand are kept by pointer in the click handlers, so both must outlive the
 * section.
 */
#include "Brovane/tresor/TresorArtAbschnitt.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QToolButton>

#include "Brovane/ansicht/Text.h"
#include "Brovane/tresor/PasswoerterModell.h"
#include "Brovane/tresor/TresorFarbe.h"
#include "Brovane/tresor/TresorQRCode.h"
#include "VaultCore/CardNumber.h"
#include "VaultCore/IBAN.h"

namespace {

// Gives the calendar date in the local time zone, so a card expires by the user's day and not by
// UTC. The struct counts years from 1900 and months from 0: tm_year 125 and tm_mon 0 become
// January 2025.
std::chrono::year_month_day heute(std::chrono::system_clock::time_point jetzt) {
    const time_t t = std::chrono::system_clock::to_time_t(jetzt);
    tm lokal{};
    localtime_r(&t, &lokal);
    return std::chrono::year_month_day{std::chrono::year(lokal.tm_year + 1900),
                                       std::chrono::month(static_cast<unsigned>(lokal.tm_mon + 1)),
                                       std::chrono::day(static_cast<unsigned>(lokal.tm_mday))};
}

}  // namespace

QString TresorArtAbschnitt::titel(EntryKind k) { return qt(k.title()); }

TresorArtAbschnitt::TresorArtAbschnitt(PasswoerterModell& session, const VaultEntry& entry, bool reveal,
                                       Zustand& zustand, std::function<void()> neuZeichnen, QWidget* eltern)
    : QGroupBox(titel(entry.kind()), eltern) {
    setObjectName("TresorArtAbschnitt");
    auto* form = new QFormLayout(this);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    using TresorStil::symbolKnopf;
    using TresorStil::wert;
    using TresorStil::zeile;
    PasswoerterModell* s = &session;
    // A copy, because the click handlers run long after the constructor has returned, when the
    // caller's reference may be gone.
    const VaultEntry e = entry;
    auto feld = [&](const char* key) { return qt(entry.fieldValue(key)); };
    // The handler keeps the text passed in, not what the label shows, so a masked value can be
    // copied without revealing it.
    auto kopierKnopf = [s, e](const QString& text, const QString& tooltip, const QString& label) {
        QToolButton* k = symbolKnopf("doc.on.doc", tooltip, "kopieren:" + label);
        QObject::connect(k, &QToolButton::clicked, k, [s, e, text] { s->kopieren(text, e); });
        return k;
    };
    // The label doubles as the key in the set of opened values, so labels must be unique within
    // one kind. The detail view's reveal overrides the set.
    auto klar = [&](const QString& label) { return reveal || zustand.offen.count(label) > 0; };
    auto augeKnopf = [&, neuZeichnen](const QString& label) {
        const bool zeigt = klar(label);
        QToolButton* k = symbolKnopf(zeigt ? "eye.slash" : "eye", zeigt ? QStringLiteral("Verbergen") : QStringLiteral("Zeigen"),
                                     "auge:" + label);
        // While the detail view reveals everything, a single value cannot be hidden, so its eye is
        // switched off.
        k->setEnabled(!reveal);
        // The handler gets a pointer of its own, since the surrounding lambda captures by
        // reference and its captures end with the constructor.
        Zustand* z = &zustand;
        QObject::connect(k, &QToolButton::clicked, k, [z, label, neuZeichnen] {
            if (z->offen.count(label))
                z->offen.erase(label);
            else
                z->offen.insert(label);
            // Comes after the set was changed, because the redraw reads the set to choose between
            // mask and text.
            neuZeichnen();
        });
        return k;
    };
    // An empty value gets no row at all; the same holds for secrets below.
    auto einfach = [&](const QString& label, const QString& w) {
        if (w.isEmpty()) return;
        QLabel* l = wert(w, false);
        l->setObjectName("wert:" + label);
        zeile(form, label, l, {kopierKnopf(w, QStringLiteral("Kopieren (30 s)"), label)});
    };
    auto geheim = [&](const QString& label, const QString& w) {
        if (w.isEmpty()) return;
        // The mask has a fixed length, so a PIN of four digits and one of eight look the same
        // while hidden.
        QLabel* l = wert(klar(label) ? w : QString::fromUtf8(maske), true, true);
        l->setObjectName("wert:" + label);
        zeile(form, label, l, {augeKnopf(label), kopierKnopf(w, QStringLiteral("Kopieren (30 s)"), label)});
    };
    auto ohneKnopf = [&](const QString& label, QLabel* l) {
        l->setObjectName("wert:" + label);
        zeile(form, label, l);
    };

    switch (entry.kind()) {
        // These kinds add no rows here; the detail view shows a password in its own access
        // section.
        case EntryKind::password:
        case EntryKind::info: break;
        case EntryKind::wlan: {
            einfach(QStringLiteral("Netzwerkname"), feld("SSID"));
            const QString sicherheit = feld("Sicherheit");
            // Unlike the other values, a missing security type still gets a row, filled with the
            // general text.
            ohneKnopf(QStringLiteral("Sicherheit"),
                      wert(sicherheit.isEmpty() ? QStringLiteral("WPA/WPA2/WPA3") : sicherheit, false));
            if (entry.fieldValue("Versteckt") == "Ja") ohneKnopf(QStringLiteral("Verstecktes Netz"), wert("Ja", false));
            auto* qr = new QCheckBox(QStringLiteral("QR-Code zum Verbinden zeigen"));
            qr->setChecked(zustand.qr);
            Zustand* z = &zustand;
            // Connected before the redraw below, and Qt runs slots in the order of connection, so
            // the new state is stored when the redraw reads it. The box was checked before both
            // connections, so building the section does not itself cause a redraw.
            connect(qr, &QCheckBox::toggled, qr, [z](bool an) { z->qr = an; });
            form->addRow(qr);
            QObject::connect(qr, &QCheckBox::toggled, qr, [neuZeichnen] { neuZeichnen(); });
            if (zustand.qr) {
                // Without a picture the widget never enters the form and so has no parent to
                // delete it; it is deleted by hand.
                auto* code = new TresorWlanCode(wlanQrText(entry));
                if (code->hatBild())
                    form->addRow(code);
                else
                    delete code;
            }
            break;
        }
        case EntryKind::card: {
            einfach(QStringLiteral("Karteninhaber"), feld("Karteninhaber"));
            const std::string nummer = entry.fieldValue("Kartennummer");
            if (!nummer.empty()) {
                const QString label = QStringLiteral("Kartennummer");
                const bool zeigt = klar(label);
                QLabel* l = wert(qt(zeigt ? CardNumber::formatted(nummer) : CardNumber::masked(nummer)), true, true);
                l->setObjectName("wert:" + label);
                // Stays null when no brand is recognised, and goes into the row's list as null.
                QLabel* marke = nullptr;
                if (const auto b = CardNumber::brand(nummer)) marke = TresorStil::text(qt(*b), TresorStil::Art::kleinNeben);
                // The button copies the result of digits, not the grouped or masked text on the
                // label.
                zeile(form, label, l,
                      {augeKnopf(label), marke,
                       kopierKnopf(qt(CardNumber::digits(nummer)), QStringLiteral("Nummer kopieren (30 s)"), label)});
            }
            const std::string bis = entry.fieldValue("Gültig bis");
            if (!bis.empty()) {
                const auto abgelaufen = CardNumber::isExpired(bis, heute(session.jetzt()));
                // Red needs a definite yes: when isExpired gives no result, the date is shown as
                // it is stored, without the addition.
                const bool ab = abgelaufen && *abgelaufen;
                QLabel* l = wert(qt(bis) + (ab ? QStringLiteral(" – abgelaufen") : QString()), false);
                if (ab) TresorStil::anwenden(l, TresorStil::Art::rot);
                ohneKnopf(QStringLiteral("Gültig bis"), l);
            }
            geheim(QStringLiteral("Prüfnummer (CVV)"), feld("Prüfnummer"));
            geheim(QStringLiteral("PIN"), feld("PIN"));
            break;
        }
        case EntryKind::key: einfach(QStringLiteral("Verwendung"), feld("Verwendung")); break;
        case EntryKind::banking: {
            einfach(QStringLiteral("Bank"), feld("Bank"));
            einfach(QStringLiteral("Kontoinhaber"), feld("Kontoinhaber"));
            const std::string iban = entry.fieldValue("IBAN");
            if (!iban.empty()) {
                const QString label = QStringLiteral("IBAN");
                QLabel* l = wert(qt(klar(label) ? IBAN::formatted(iban) : IBAN::masked(iban)), true, true);
                l->setObjectName("wert:" + label);
                // As with the card number, the label carries the formatted or masked form while
                // the button copies the normalized one.
                zeile(form, label, l,
                      {augeKnopf(label), kopierKnopf(qt(IBAN::normalized(iban)), QStringLiteral("IBAN kopieren (30 s)"), label)});
            }
            einfach(QStringLiteral("BIC"), feld("BIC"));
            geheim(QStringLiteral("PIN"), feld("PIN"));
            break;
        }
        // These kinds have no special rows, so their field list decides order and labels, and
        // isProtected decides whether a value gets a mask and an eye. A field added to the list
        // appears here without a change to this code.
        case EntryKind::passkey:
        case EntryKind::identity:
        case EntryKind::device:
            for (const EntryKind::Field& f : entry.kind().fields()) {
                const QString w = qt(entry.fieldValue(f.key));
                if (f.isProtected)
                    geheim(qt(f.label), w);
                else
                    einfach(qt(f.label), w);
            }
            break;
    }
}
