#pragma once
// The sidebar's stored lists (orders, hidden entries, start state) and the
// switches several views read, in the user settings. Every write goes through
// here and is announced, so the sidebar, the views, the settings window and
// the forms follow at once.
#include <QObject>
#include <QString>
#include <functional>

class QSettings;

class GespeicherteListen : public QObject {
    Q_OBJECT
public:
    // `einstellungen` gives the settings to use (the window's).
    explicit GespeicherteListen(std::function<QSettings&()> einstellungen, QObject* eltern = nullptr);

    // The stored text; an absent key reads as the empty text.
    QString lesen(const char* schluessel) const;
    // Also when unchanged: a write always stores the whole list.
    void schreiben(const char* schluessel, const QString& wert);
    // A stored switch; an absent key reads as `standard`.
    bool schalter(const char* schluessel, bool standard) const;
    void schalterSchreiben(const char* schluessel, bool wert);

signals:
    void geschrieben(const QString& schluessel);

private:
    std::function<QSettings&()> einstellungen_;
};
