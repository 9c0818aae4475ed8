#pragma once
// An entry's notes as light Markdown, read-only: headings, lists, tasks,
// quotes, code, rules and paragraphs with inline emphasis. Every text is
// escaped; nothing is loaded, and only http, https and mailto links open.
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class TresorNotizen : public QWidget {
    Q_OBJECT
public:
    using Oeffnen = std::function<void(const QUrl&)>;
    // `oeffnen` defaults to the desktop's handler.
    explicit TresorNotizen(const QString& text, Oeffnen oeffnen = {}, QWidget* eltern = nullptr);

    // The inline-formatted text of one block as rich text of escaped runs.
    static QString inlineHtml(const QString& text);
    // Hands the address on only when a note may open it.
    void linkOeffnen(const QString& url);

private:
    Oeffnen oeffnen_;
};
