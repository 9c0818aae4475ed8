#pragma once
// The application-wide notification hub: one signal per notification name.
// Posting and delivery happen on the GUI thread, synchronously.
#include <QObject>
#include <QString>
#include <QVariant>

class Benachrichtigungen : public QObject {
    Q_OBJECT
public:
    static constexpr const char* zeigeEintragName = "MervaskZeigeEintrag";
    static constexpr const char* zeigeModusName = "MervaskZeigeModus";

    static Benachrichtigungen& instanz();

    // Posts the notification of that name with its object; false for an unknown name.
    bool posten(const QString& name, const QVariant& objekt);

signals:
    // Object: the string form of a sidebar entry.
    void MervaskZeigeEintrag(const QVariant& objekt);
    // Object: the name of a display mode of an area view.
    void MervaskZeigeModus(const QVariant& objekt);

private:
    Benachrichtigungen() = default;
};
