#pragma once
// Tooltips that show text from files or typed by people.
#include <QString>

// The text as a tooltip that shows exactly these characters. Qt takes a tooltip that looks
// like HTML for rich text, so a cell holding `<img src="file:///…">` would load a local image;
// such text is handed over escaped, its line breaks kept.
QString tooltipText(const QString& inhalt);
