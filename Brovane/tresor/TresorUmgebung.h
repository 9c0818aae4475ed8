#pragma once
// What the vault views ask of the desktop: alerts, file panels, opening a web
// address and the caps-lock state. Tests replace each of them.
#include <QString>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

struct TresorUmgebung {
    struct Frage {
        QString titel;
        QString text;
        QString informativ;
        QString handeln;  // the first button, the one that acts
        bool kritisch = false;
    };
    // An application-modal alert; true when its first button was chosen.
    std::function<bool(QWidget* eltern, const Frage&)> nachfrage;
    // A save panel with the proposed name; nothing when cancelled.
    std::function<std::optional<std::filesystem::path>(QWidget* eltern, const QString& vorschlag)> speichernUnter;
    // An open panel for KDBX and vault files; nothing when cancelled.
    std::function<std::optional<std::filesystem::path>(QWidget* eltern)> oeffnen;
    std::function<void(const QUrl&)> urlOeffnen;

    // Every empty function filled with the desktop's own.
    static TresorUmgebung vervollstaendigt(TresorUmgebung u);
};
