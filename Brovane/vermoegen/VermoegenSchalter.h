#pragma once
// The user defaults the pension view and the timeline share: "drvRenteBasis",
// "zeitstrahlNachSteuer" and "zeitstrahlInflation". One object for the window, so
// that a write in one view reaches the other at once through the signals.
#include <QObject>
#include <QString>

class QSettings;

class VermoegenSchalter : public QObject {
    Q_OBJECT
public:
    static constexpr const char* basisSchluessel = "drvRenteBasis";
    static constexpr const char* nachSteuerSchluessel = "zeitstrahlNachSteuer";
    static constexpr const char* inflationSchluessel = "zeitstrahlInflation";

    // `einstellungen` not owned; null: the application's settings.
    explicit VermoegenSchalter(QSettings* einstellungen = nullptr, QObject* eltern = nullptr);
    ~VermoegenSchalter() override;

    // "erreicht" (default) or "hochrechnung"; any other stored text comes back as stored.
    QString drvBasis() const;
    bool nachSteuer() const;
    bool preiseHeute() const;

    // An equal value is not written and signals nothing.
    void drvBasisSetzen(const QString& wert);
    void nachSteuerSetzen(bool wert);
    void preiseHeuteSetzen(bool wert);

signals:
    void drvBasisChanged();
    void nachSteuerChanged();
    void preiseHeuteChanged();

private:
    QSettings& s() const;
    QSettings* einstellungen_;
    QSettings* eigene_ = nullptr;
};
