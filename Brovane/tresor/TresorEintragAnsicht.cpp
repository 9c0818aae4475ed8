/*
 * Shows one entry of the vault, found by its uuid, as a scrollable page of sections. Changes of
 * uuid, of the reveal state or of the session's revision, and a finished weakness check, lead to
 * neuAufbauen, which discards the page and builds it again from the session. Just the one-time
 * code is updated in place, by a timer that runs once a second. Button handlers change the vault
 * and then have the session save. What must survive a rebuild, such as the reveal state and the
 * kind section's choices, lives in members of the view.
 */
#include "Brovane//tresor/TresorEintragAnsicht.h"

#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/tresor/PasswoerterModell.h"
#include "Brovane/tresor/TresorFarbe.h"
#include "Brovane/tresor/TresorNotizen.h"
#include "Brovane/tresor/Schwachpruefung.h"
#include "Brovane/tresor/TresorPruefGrund.h"
#include "VaultCore/TOTP.h"

namespace {

// A missing time becomes a dash, so the row stays in place; a present one is converted from UTC to
// local time.
QString datum(const std::optional<std::chrono::sys_seconds>& t) {
    if (!t) return QStringLiteral("—");
    const QDateTime d = QDateTime::fromSecsSinceEpoch(t->time_since_epoch().count()).toLocalTime();
    return datumZeitText(d);
}

// A missing password and an empty one both come out as an empty string; callers that must tell
// them apart cannot use this.
QString passwortVon(const VaultEntry& e) {
    const auto p = e.protectedPassword();
    return p ? qt(p->string()) : QString();
}

// Two entries without a password count as equal, one with and one without as different. The bytes
// are compared within the protected values, without making plain strings.
bool gleichesPasswort(const VaultEntry& a, const VaultEntry& b) {
    const auto pa = a.protectedPassword(), pb = b.protectedPassword();
    if (!pa || !pb) return !pa && !pb;
    return pa->sameBytes(*pb);
}

// Only web addresses get an open button; the scheme is compared in lower case.
bool oeffenbar(const QUrl& url) {
    const QString s = url.scheme().toLower();
    return url.isValid() && (s == QLatin1String("http") || s == QLatin1String("https"));
}

}  // namespace

TresorEintragAnsicht::TresorEintragAnsicht(PasswoerterModell& session, TresorUmgebung umgebung,
                                           std::function<void()> edit, QWidget* eltern)
    : QWidget(eltern),
      session_(session),
      umgebung_(TresorUmgebung::vervollstaendigt(std::move(umgebung))),
      edit_(std::move(edit)) {
    setObjectName("TresorEintragAnsicht");
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    flaeche_ = new QScrollArea;
    flaeche_->setWidgetResizable(true);
    flaeche_->setFrameShape(QFrame::NoFrame);
    l->addWidget(flaeche_);
    takt_ = new QTimer(this);
    takt_->setInterval(1000);
    connect(takt_, &QTimer::timeout, this, &TresorEintragAnsicht::codeAktualisieren);
    // Any revision change rebuilds the page, so the handlers need not touch the labels after
    // changing the entry.
    connect(&session_, &PasswoerterModell::revisionChanged, this, &TresorEintragAnsicht::neuAufbauen);
    // A long password's verdict came: the review hint may show now.
    connect(&session_.schwachpruefung(), &Schwachpruefung::fertig, this, &TresorEintragAnsicht::neuAufbauen);
}

// Moving to another entry hides what was revealed on the last one and counts as user activity. The
// first entry skips that step, so a reveal state set beforehand is kept.
void TresorEintragAnsicht::uuidSetzen(const std::string& uuid) {
    // The flag lets the first call through even if its uuid equals the initial value of uuid_;
    // otherwise no page would be built.
    if (gezeigt_ && uuid == uuid_) return;
    if (gezeigt_) {
        reveal_ = false;
        artZustand_ = {};
        session_.setLastActivity(session_.jetzt());
    }
    gezeigt_ = true;
    uuid_ = uuid;
    neuAufbauen();
}

// The early return saves a rebuild, which would otherwise replace the page without any visible
// change.
void TresorEintragAnsicht::revealSetzen(bool r) {
    if (r == reveal_) return;
    reveal_ = r;
    neuAufbauen();
}

void TresorEintragAnsicht::codeAktualisieren() {
    // There is no label to fill while the page shows no code.
    if (!code_) return;
    const auto t = TOTP::parse(otp_);
    if (!t) return;
    // One reading of the clock serves both labels. With two readings around a change of period,
    // the old code could stand beside the full remaining time of the new one.
    const auto jetzt = session_.jetzt();
    code_->setText(qt(t->code(jetzt)));
    sekunden_->setText(QString::number(t->secondsRemaining(jetzt)) + QStringLiteral(" s"));
}

// Safe to reach from a button on the page itself, because the old page is deleted later, from the
// event loop. The sections follow in a fixed order, and those without content are left out.
void TresorEintragAnsicht::neuAufbauen() {
    using TresorStil::symbolKnopf;
    using TresorStil::wert;
    using TresorStil::zeile;
    // The timer and the label pointers refer to the old page, so they are reset before it is taken
    // away; the later return for a missing entry then leaves no stale pointer behind.
    takt_->stop();
    code_ = sekunden_ = nullptr;
    otp_.clear();
    titel_.clear();
    // The old content may hold the button whose click got us here.
    if (QWidget* alt = flaeche_->takeWidget()) {
        alt->hide();
        alt->deleteLater();
    }
    // Installed before the lookup, so an unknown or deleted entry leaves a blank page rather than
    // the old content.
    auto* inhalt = new QWidget;
    flaeche_->setWidget(inhalt);
    const std::optional<VaultEntry> gefunden = uuid_.empty() ? std::nullopt : session_.eintrag(uuid_);
    // The entry may lie in the general or the secret vault, so the one it belongs to is looked up.
    // Handlers keep a copy of this shared pointer, which keeps the vault object alive as long as
    // their buttons.
    const std::shared_ptr<Vault> teil = gefunden ? session_.tresorFuerEintrag(*gefunden) : nullptr;
    if (!gefunden || !teil) return;
    // The handlers capture this copy, since the locals here are gone by the time of a click.
    const VaultEntry e = *gefunden;
    const bool imKorb = teil->isInRecycleBin(e.node);
    PasswoerterModell* s = &session_;
    auto* spalte = new QVBoxLayout(inhalt);
    spalte->setContentsMargins(16, 12, 16, 16);
    spalte->setSpacing(12);
    titel_ = e.title().empty() ? QStringLiteral("(ohne Namen)") : qt(e.title());
    QLabel* kopf = TresorStil::text(titel_, TresorStil::Art::titel2);
    kopf->setObjectName("titel");
    kopf->setWordWrap(true);
    spalte->addWidget(kopf);

    // Takes the real text, so copying works while the label beside it shows a mask.
    auto kopierKnopf = [s, e](const QString& text, const QString& label, const QString& tooltip) {
        QToolButton* k = symbolKnopf("doc.on.doc", tooltip, "kopieren:" + label);
        connect(k, &QToolButton::clicked, k, [s, e, text] { s->kopieren(text, e); });
        return k;
    };
    // Every change: revision, activity, save.
    auto aendern = [s](std::function<void()> aenderung) {
        // Wraps a change into a slot that first applies it and then saves. The order matters, as
        // the save has to find the change already made. Both captures are copies, because the slot
        // outlives this call.
        return [s, aenderung] {
            aenderung();
            s->aenderungSpeichern();
        };
    };

    // 1. Review. A long password still being rated counts as not weak until its verdict comes.
    const std::optional<bool> schwach = s->schwachpruefung().schwach(e);
    if (e.needsReview(schwach.value_or(false))) {
        auto* g = new QGroupBox;
        auto* h = new QHBoxLayout(g);
        auto* symbol = new QLabel;
        symbol->setPixmap(getoentesSymbol("exclamationmark.triangle.fill", 16, QColor(0xc9, 0x5f, 0x00)));
        h->addWidget(symbol);
        h->addWidget(TresorStil::text(QStringLiteral("Zu prüfen: ") + pruefGrund(e, schwach.value_or(false)),
                                      TresorStil::Art::orange));
        h->addStretch(1);
        auto* geprueft = new QPushButton(QStringLiteral("Geprüft"));
        geprueft->setToolTip(QStringLiteral("Aus „Zu prüfen“ nehmen – gilt, bis sich das Passwort ändert"));
        // The verdict is fetched again on the click, because a check that was pending when the
        // page was built may have finished since. It is passed on as an optional, so a still open
        // verdict is not turned into a no.
        connect(geprueft, &QPushButton::clicked, this,
                aendern([s, e] { e.markReviewed(s->jetzt(), s->schwachpruefung().schwach(e)); }));
        h->addWidget(geprueft);
        spalte->addWidget(g);
    }

    // 2. Access.
    {
        QFormLayout* form = nullptr;
        QGroupBox* g = TresorStil::abschnitt(QString(), form);
        const QString benutzer = qt(e.userName());
        if (!benutzer.isEmpty()) {
            QLabel* w = wert(benutzer, false);
            w->setObjectName("wert:Benutzername");
            zeile(form, QStringLiteral("Benutzername"), w,
                  {kopierKnopf(benutzer, QStringLiteral("Benutzername"), QStringLiteral("Kopieren (30 s)"))});
        }
        const QString pw = passwortVon(e);
        // Kinds that have a password get the row even when it is empty; other kinds get it only if
        // one is stored. While hidden, the label shows the same mask in both cases, so it does not
        // tell whether a password is there.
        if (e.kind().hasPassword() || !pw.isEmpty()) {
            QLabel* w = wert(reveal_ ? pw : QString::fromUtf8(passwortMaske), true, true);
            w->setObjectName("wert:Passwort");
            QToolButton* auge = symbolKnopf(reveal_ ? "eye.slash" : "eye", QString(), "auge:Passwort");
            // Switches the state of the whole page: protected further fields and the kind section
            // follow it too. The rebuild replaces this button, which is why its icon is not
            // changed here.
            connect(auge, &QToolButton::clicked, this, [this] { revealSetzen(!reveal_); });
            zeile(form, QStringLiteral("Passwort"), w,
                  {auge, kopierKnopf(pw, QStringLiteral("Passwort"), QStringLiteral("Kopieren (30 s)"))});
        }
        // With neither user name nor password row the box is dropped. It was not added to the page
        // yet, so the page would not delete it; the other sections that end like this do the same.
        if (form->rowCount() > 0)
            spalte->addWidget(g);
        else
            delete g;
    }

    // 3. Kind section.
    if (!e.kind().fields().empty()) {
        // Becomes null if the view is destroyed between the click and the delayed rebuild. The
        // section's state is passed by reference from a member of the view, so opened values and
        // the QR choice outlast the section.
        QPointer<TresorEintragAnsicht> selbst(this);
        spalte->addWidget(new TresorArtAbschnitt(session_, e, reveal_, artZustand_, [selbst] {
            // Later, so the button that asked is not deleted under its own signal.
            QTimer::singleShot(0, selbst, [selbst] {
                if (selbst) selbst->neuAufbauen();
            });
        }));
    }

    // 4. Notes.
    const std::string notizen = e.notes();
    // Notes made only of spaces or line breaks count as empty. The trimming is for this test
    // alone; the text is shown as stored.
    if (!QString(qt(notizen)).trimmed().isEmpty()) {
        QFormLayout* form = nullptr;
        QGroupBox* g = TresorStil::abschnitt(QStringLiteral("Notizen"), form);
        auto* w = new TresorNotizen(qt(notizen), umgebung_.urlOeffnen);
        w->setObjectName("wert:Notizen");
        form->addRow(w);
        spalte->addWidget(g);
    }

    // 5. Links and codes.
    {
        QFormLayout* form = nullptr;
        QGroupBox* g = TresorStil::abschnitt(QString(), form);
        const QString url = qt(e.url());
        if (!url.isEmpty()) {
            QLabel* w = wert(url, false);
            w->setObjectName("wert:Webseite");
            // Stays null for an address that cannot be opened; the row then still shows the text.
            QToolButton* oeffnen = nullptr;
            // Strict parsing makes a malformed address invalid instead of repairing it, so no
            // button opens something other than what is shown.
            const QUrl adresse(url, QUrl::StrictMode);
            if (oeffenbar(adresse)) {
                oeffnen = symbolKnopf("safari", QString(), "oeffnen:Webseite");
                const auto auf = umgebung_.urlOeffnen;
                connect(oeffnen, &QToolButton::clicked, this, [auf, adresse] { auf(adresse); });
            }
            zeile(form, QStringLiteral("Webseite"), w, {oeffnen});
        }
        // A stored value that cannot be parsed gets no code row, and the timer stays off.
        if (const auto uri = e.otpURI(); uri && TOTP::parse(*uri)) {
            otp_ = *uri;
            code_ = TresorStil::text(QString(), TresorStil::Art::titel3);
            code_->setObjectName("wert:Einmalcode");
            QFont f(QStringLiteral("monospace"), code_->font().pointSize());
            f.setWeight(QFont::DemiBold);
            code_->setFont(f);
            sekunden_ = TresorStil::text(QString(), TresorStil::Art::kleinNeben);
            QToolButton* kopieren = symbolKnopf("doc.on.doc", QString(), "kopieren:Einmalcode");
            // Reads the label at the time of the click, since the code may have changed many times
            // since the page was built.
            connect(kopieren, &QToolButton::clicked, this, [this, s, e] {
                if (code_) s->kopieren(code_->text(), e);
            });
            zeile(form, QStringLiteral("Einmalcode"), code_, {sekunden_, kopieren});
            // Fills the labels at once; the timer's first tick comes only after a second.
            codeAktualisieren();
            takt_->start();
        }
        const auto tags = e.tags();
        if (!tags.empty()) {
            QStringList t;
            for (const std::string& x : tags) t << qt(x);
            QLabel* w = TresorStil::text(t.join(QStringLiteral(", ")), TresorStil::Art::normal);
            w->setObjectName("wert:Tags");
            zeile(form, QStringLiteral("Tags"), w);
        }
        if (form->rowCount() > 0)
            spalte->addWidget(g);
        else
            delete g;
    }

    // 6. Further fields.
    {
        QFormLayout* form = nullptr;
        QGroupBox* g = TresorStil::abschnitt(QStringLiteral("Weitere Felder"), form);
        const auto& artFelder = e.kind().fields();
        for (const VaultEntry::ExtraField& f : e.extraFields()) {
            // These keys hold the secret behind the one-time code, which has its own row above, so
            // they are not listed as ordinary fields.
            if (f.key == "otp" || f.key == "TimeOtp-Secret-Base32") continue;
            // Fields from the kind's list belong to the kind section and would otherwise appear
            // twice.
            if (std::any_of(artFelder.begin(), artFelder.end(), [&](const EntryKind::Field& a) { return a.key == f.key; }))
                continue;
            // These fields have no eye of their own; they follow the page's reveal state.
            const bool maskiert = f.isProtected && !reveal_;
            const QString gezeigt = maskiert ? QString::fromUtf8(feldMaske) : qt(f.value);
            // The test looks at the text to be shown, not at the stored value, so an empty
            // protected field drops out once the page is revealed.
            if (gezeigt.isEmpty()) continue;
            QLabel* w = wert(gezeigt, f.isProtected);
            w->setObjectName("wert:" + qt(f.key));
            // Copies the stored value even when the label shows the mask.
            zeile(form, qt(f.key), w, {kopierKnopf(qt(f.value), qt(f.key), QStringLiteral("Kopieren (30 s)"))});
        }
        if (form->rowCount() > 0)
            spalte->addWidget(g);
        else
            delete g;
    }

    // 7. Dates.
    {
        QFormLayout* form = nullptr;
        QGroupBox* g = TresorStil::abschnitt(QStringLiteral("Daten"), form);
        auto datumsZeile = [&](const QString& label, const std::optional<std::chrono::sys_seconds>& t, bool rot = false) {
            QLabel* w = TresorStil::text(datum(t), rot ? TresorStil::Art::rot : TresorStil::Art::normal);
            w->setObjectName("wert:" + label);
            zeile(form, label, w);
        };
        datumsZeile(QStringLiteral("Angelegt"), e.creationTime());
        datumsZeile(QStringLiteral("Zuletzt geändert"), e.lastModificationTime());
        datumsZeile(QStringLiteral("Passwort geändert"), e.passwordChangedTime());
        // Expiry has whole seconds, so the current time is rounded down to match. The comparison
        // is strict: an entry expiring at 12:00:00 is not yet red at 12:00:00.9, but is at
        // 12:00:01.
        if (const auto ab = e.expiryTime())
            datumsZeile(QStringLiteral("Läuft ab"), ab, *ab < std::chrono::floor<std::chrono::seconds>(session_.jetzt()));
        if (const auto gruppe = teil->parentGroup(e.node)) {
            const auto geheim = session_.secret();
            // Asks the secret vault for the uuid; while that vault is not open the pointer is null
            // and the group name goes without the prefix.
            const bool imGeheimen = geheim && geheim->entryByUUID(uuid_);
            QLabel* w = TresorStil::text((imGeheimen ? QStringLiteral("🔒 Geheim › ") : QString()) + qt(gruppe->name()),
                                         TresorStil::Art::normal);
            w->setObjectName("wert:Gruppe");
            zeile(form, QStringLiteral("Gruppe"), w);
        }
        spalte->addWidget(g);
    }

    // 8. History, newest first.
    const std::vector<VaultEntry> verlauf = e.history();
    if (!verlauf.empty()) {
        QFormLayout* form = nullptr;
        QGroupBox* g = TresorStil::abschnitt(QStringLiteral("Verlauf"), form);
        // Walks backwards, because the list holds the oldest version first.
        for (auto it = verlauf.rbegin(); it != verlauf.rend(); ++it) {
            const VaultEntry version = *it;
            auto* w = new QWidget;
            auto* h = new QHBoxLayout(w);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(TresorStil::text(datum(version.lastModificationTime()), TresorStil::Art::normal));
            h->addStretch(1);
            // Each version is compared with the current entry, not with its neighbour. With
            // earlier passwords A and B and A again now, only the version with B gets the note.
            if (!gleichesPasswort(version, e))
                h->addWidget(TresorStil::text(QStringLiteral("anderes Passwort"), TresorStil::Art::kleinNeben));
            auto* zurueck = new QPushButton(QStringLiteral("Wiederherstellen"));
            zurueck->setFlat(true);
            zurueck->setStyleSheet(QStringLiteral("color: %1;").arg(tresorFarbe().name()));
            // The handler keeps its own copy of the version, so it restores the one in its row
            // even though the loop has moved on.
            connect(zurueck, &QPushButton::clicked, this,
                    aendern([s, teil, e, version] { teil->restoreHistoryVersion(e, version, s->jetzt()); }));
            h->addWidget(zurueck);
            form->addRow(w);
        }
        spalte->addWidget(g);
    }

    // 9. Actions.
    {
        auto* h = new QHBoxLayout;
        if (!imKorb) {
            auto* bearbeiten = new QPushButton(QStringLiteral("Bearbeiten"));
            // The shortcut belongs to the button, so it works only while an entry outside the
            // recycle bin is shown.
            bearbeiten->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
            connect(bearbeiten, &QPushButton::clicked, this, [this] {
                // The callback is optional; without one the button does nothing.
                if (edit_) edit_();
            });
            auto* korb = new QPushButton(QStringLiteral("In den Papierkorb"));
            // Runs without asking back, because the entry can be fetched from the bin again with
            // the button in the other branch.
            connect(korb, &QPushButton::clicked, this, aendern([s, teil, e] { teil->moveToRecycleBin(e.node, s->jetzt()); }));
            h->addWidget(bearbeiten);
            h->addWidget(korb);
        } else {
            auto* zurueck = new QPushButton(QStringLiteral("Zurückholen"));
            connect(zurueck, &QPushButton::clicked, this,
                    aendern([s, teil, e] { teil->restoreFromRecycleBin(e.node, s->jetzt()); }));
            auto* loeschen = new QPushButton(QStringLiteral("Endgültig löschen"));
            const auto frage = umgebung_.nachfrage;
            // Not wrapped in aendern, which would save in any case; here a declined question must
            // leave both the vault and the file untouched.
            connect(loeschen, &QPushButton::clicked, this, [this, s, teil, e, frage] {
                TresorUmgebung::Frage f;
                f.titel = QStringLiteral("Endgültig löschen?");
                f.text = QStringLiteral("Endgültig löschen? Das lässt sich nicht rückgängig machen.");
                f.handeln = QStringLiteral("Endgültig löschen");
                f.kritisch = true;
                if (!frage(this, f)) return;
                teil->deletePermanently(e.node, s->jetzt());
                s->aenderungSpeichern();
            });
            h->addWidget(zurueck);
            h->addWidget(loeschen);
        }
        h->addStretch(1);
        spalte->addLayout(h);
    }
    // Takes up the spare height, so a short page stays at the top instead of spreading out.
    spalte->addStretch(1);
}

// The pointer is good only until the next rebuild, which replaces the widget, so callers should
// fetch it anew and not store it.
QWidget* TresorEintragAnsicht::inhalt() const { return flaeche_->widget(); }
