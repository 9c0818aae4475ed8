#pragma once
// The folder chooser of the areas: a window-modal file dialog for folders only, which reports
// the chosen folder (or nothing when cancelled) and then deletes itself.
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace OrdnerDialog {

// `knopf`: the text of the accept button, when not the dialog's own.
void oeffnen(QWidget* eltern, const QString& titel, const QString& start, const QString& knopf,
             std::function<void(std::optional<QString>)> fertig);

}  // namespace OrdnerDialog
