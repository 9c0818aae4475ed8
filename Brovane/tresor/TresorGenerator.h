#pragma once
// The password generator: draws random passwords of capitals, small letters,
// digits and by choice symbols, shows their theoretical strength, copies them
// through the vault model and, opened from the entry editor, hands one back.
// Its three options are user settings shared by every place it is shown.
#include <QDialog>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class PasswoerterModell;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TresorGenerator : public QWidget {
    Q_OBJECT
public:
    using Uebernehmen = std::function<void(const QString&)>;
    // Without `onUse` there is no "Übernehmen".
    TresorGenerator(PasswoerterModell& session, Uebernehmen onUse = {}, QWidget* eltern = nullptr);

    static constexpr const char* laengeSchluessel = "vaultGeneratorLength";
    static constexpr const char* sonderzeichenSchluessel = "vaultGeneratorSymbols";
    static constexpr const char* aehnlicheSchluessel = "vaultGeneratorSimilar";

    int laenge() const;
    bool sonderzeichen() const;
    bool aehnlicheVermeiden() const;
    // log2(pool) × length clamped to 8…64, cut to a whole number.
    static int staerke(int pool, int laenge);
    int staerke() const;

    const QString& wert() const { return wert_; }
    // Draws a new password from the stored options (empty when the random source fails).
    void erzeugen();

    QPushButton* neuKnopf() const { return neu_; }
    QPushButton* kopierenKnopf() const { return kopieren_; }
    QPushButton* uebernehmenKnopf() const { return uebernehmen_; }
    QSpinBox* laengeFeld() const { return laengeFeld_; }
    QCheckBox* sonderzeichenFeld() const { return symbole_; }
    QCheckBox* aehnlicheFeld() const { return aehnliche_; }
    QLabel* staerkeText() const { return staerke_; }
    QLabel* hinweisText() const { return hinweis_; }
    QLabel* laengeText() const { return laengeText_; }
    // Why a typed length was not taken; hidden otherwise.
    QLabel* laengeGrund() const { return laengeGrund_; }
    QLabel* wertText() const { return wertText_; }

private:
    void optionenAnzeigen();

    PasswoerterModell& session_;
    Uebernehmen onUse_;
    QString wert_;
    QLabel* wertText_;
    QLabel* staerke_;
    QPushButton* neu_;
    QPushButton* kopieren_;
    QPushButton* uebernehmen_ = nullptr;
    QLabel* laengeText_;
    QSpinBox* laengeFeld_;
    QLabel* laengeGrund_;
    QCheckBox* symbole_;
    QCheckBox* aehnliche_;
    QLabel* hinweis_;
};

// The vault list's sheet: the panel and "Schließen".
class TresorGeneratorBlatt : public QDialog {
    Q_OBJECT
public:
    explicit TresorGeneratorBlatt(PasswoerterModell& session, QWidget* eltern = nullptr);
    TresorGenerator* generator() const { return generator_; }

private:
    TresorGenerator* generator_;
};

// The entry editor's popover under its generator button, 380 wide.
class TresorGeneratorPopover : public QDialog {
    Q_OBJECT
public:
    TresorGeneratorPopover(PasswoerterModell& session, TresorGenerator::Uebernehmen onUse, QWidget* eltern = nullptr);
    TresorGenerator* generator() const { return generator_; }

private:
    TresorGenerator* generator_;
};
