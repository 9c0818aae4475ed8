#pragma once
// The clipboard for secrets: text marked for clipboard managers as a password
// ("x-kde-passwordManagerHint" = "secret"), never the selection, and cleared
// later only while it still holds our value: a change count of our own copies
// and of foreign changes, plus a hash of what we put there.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class QClipboard;

class GeschuetzteZwischenablage : public QObject {
    Q_OBJECT
public:
    static constexpr const char* hinweisTyp = "x-kde-passwordManagerHint";

    // Null for the application's clipboard; clears our value when the
    // application quits.
    explicit GeschuetzteZwischenablage(QClipboard* ablage = nullptr, QObject* eltern = nullptr);
    static GeschuetzteZwischenablage& anwendung();

    // Puts the text there; the result is the change count right after.
    std::uint64_t setzen(const QString& text);
    // Clears when nothing changed since the copy with that count.
    void leerenWennUnveraendert(std::uint64_t stand);
    // Clears when our last value is still there.
    void leerenWennUnsere();
    std::uint64_t aenderungen() const { return aenderungen_; }

private:
    bool haeltUnsere() const;
    void geaendert();

    QClipboard* ablage_;
    std::uint64_t aenderungen_ = 0;
    std::optional<QByteArray> unsereSumme_;
};
