#pragma once
// Split panes whose sizes the user sets once per view: restored from the settings
// when stored, written back whenever a handle is dragged.
class QSettings;
class QSplitter;
class QString;

namespace Teilung {

void merken(QSplitter* teilung, QSettings& einstellungen, const QString& schluessel);

}  // namespace Teilung
