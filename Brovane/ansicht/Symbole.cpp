/*
 * Translates the program's symbol names into icon names of the Breeze theme and loads the icons
 * through QIcon. Each lookup goes through the one constant table: the theme name is found first,
 * then the icon is made from it. The setup function changes the search paths and the theme name
 * that QIcon holds for the whole process, so it belongs before the first icon is loaded.
 */
#include "Brovane/ansicht/Symbole.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <array>
#include <utility>

#include "Brovane/ansicht/Text.h"

namespace {

// One table for the whole program.
constexpr std::pair<std::string_view, std::string_view> tabelle[] = {
    {"eurosign.circle", "view-financial-category-expense"},
    // Documents: one symbol per kind of file, the viewers' buttons.
    {"doc", "unknown"},
    {"doc.text", "text-x-generic"},
    {"tablecells", "text-csv"},
    {"photo", "image-x-generic"},
    {"doc.richtext", "application-pdf"},
    {"book.closed", "application-epub+zip"},
    {"chevron.left.forwardslash.chevron.right", "text-x-script"},
    {"icloud.and.arrow.down", "cloud-download"},
    {"info.circle", "documentinfo"},
    {"questionmark.folder", "dialog-question"},
    {"arrow.up.forward.app", "document-open"},
    {"minus.magnifyingglass", "zoom-out"},
    {"plus.magnifyingglass", "zoom-in"},
    {"arrow.up.left.and.down.right.magnifyingglass", "zoom-fit-best"},
    {"camera.metering.center.weighted", "document-save"},
    {"bolt", "utilities-energy-monitor"},
    {"repeat", "media-repeat-all"},
    {"book", "view-pim-journal"},
    {"checklist", "view-pim-tasks"},
    {"creditcard", "view-financial-account-credit-card"},
    {"key.horizontal", "dialog-password"},
    {"calendar", "view-calendar"},
    {"airplane", "view-calendar-holiday"},
    {"arrow.down.circle", "view-financial-category-income"},
    {"chart.pie", "office-chart-pie"},
    {"calendar.badge.clock", "view-calendar-upcoming-events"},
    {"list.clipboard", "edit-paste"},
    {"scalemass", "view-financial-account-savings"},
    {"fork.knife", "food"},
    {"text.badge.plus", "list-add"},
    {"folder.badge.gearshape", "folder-development"},
    {"checklist.checked", "checkmark"},
    {"tag", "tag"},
    {"textformat.abc", "draw-text"},
    {"square.and.pencil", "document-edit"},
    {"gearshape", "configure"},
    {"iphone", "smartphone"},
    {"building.columns", "view-bank"},
    {"sun.max", "weather-clear"},
    {"exclamationmark.circle", "emblem-important"},
    {"folder", "folder"},
    {"tray", "mail-folder-inbox"},
    {"sidebar.left", "sidebar-expand-left"},
    {"arrow.clockwise", "view-refresh"},
    {"square.and.arrow.down", "document-import"},
    {"folder.badge.questionmark", "folder-important"},
    {"camera", "camera-photo"},
    {"ellipsis.circle", "overflow-menu"},
    {"arrow.triangle.2.circlepath", "view-refresh"},
    {"folder.badge.plus", "folder-new"},
    {"textformat", "view-sort-ascending"},
    {"slider.horizontal.3", "configure"},
    {"arrow.up", "go-up"},
    {"arrow.down", "go-down"},
    {"checkmark", "checkmark"},
    {"wand.and.stars", "tools-wizard"},
    {"plus", "list-add"},
    {"percent", "format-number-percent"},
    {"trash", "edit-delete"},
    // Vacation views
    {"scope", "crosshairs"},
    {"checkmark.circle.fill", "checkmark"},
    {"circle", "draw-circle"},
    {"folder.fill", "folder"},
    // Accounts views
    {"hand.point.up.left.fill", "draw-freehand"},
    {"plus.circle", "list-add"},
    {"plus.circle.fill", "list-add"},
    {"minus", "list-remove"},
    {"minus.circle", "list-remove"},
    {"minus.circle.fill", "list-remove"},
    {"exclamationmark.triangle", "dialog-warning"},
    {"exclamationmark.triangle.fill", "dialog-warning"},
    {"checkmark.circle", "dialog-ok"},
    {"creditcard.and.123", "view-financial-account-credit-card"},
    {"banknote", "view-financial-account-cash"},
    {"heart.text.square", "view-financial-account-asset"},
    {"chart.line.uptrend.xyaxis", "office-chart-line"},
    {"magnifyingglass", "edit-find"},
    // Vault views
    {"eye", "view-visible"},
    {"eye.slash", "view-hidden"},
    {"doc.on.doc", "edit-copy"},
    {"lock.fill", "object-locked"},
    {"lock", "object-locked"},
    {"clock.arrow.circlepath", "view-history"},
    {"person.badge.key.fill", "password-copy"},
    {"wifi", "network-wireless"},
    {"creditcard.fill", "view-financial-account-credit-card"},
    {"key.fill", "document-encrypt"},
    {"person.badge.shield.checkmark.fill", "security-high"},
    {"info.circle.fill", "dialog-information"},
    {"banknote.fill", "view-bank"},
    {"person.text.rectangle.fill", "user-identity"},
    {"desktopcomputer", "computer"},
    {"safari", "internet-web-browser"},
    {"square.and.arrow.up", "document-export"},
    // Sidebar accounts and documents, their menus and the order lists
    {"archivebox", "package-x-generic"},
    {"tray.full", "folder-documents"},
    // Lists and tables
    {"list.bullet.rectangle", "view-list-details"},
    {"tablecells", "insert-table"},
    {"doc.questionmark", "document-close"},
    {"doc.badge.plus", "document-new"},
    {"arrow.uturn.backward", "edit-undo"},
    {"chevron.up", "go-up"},
    {"chevron.down", "go-down"},
    {"pencil", "edit-rename"},
    // Task calendar and category tools
    {"chevron.left", "go-previous"},
    {"chevron.right", "go-next"},
    {"link", "insert-link"},
    {"link.badge.plus", "remove-link"},
    {"text.alignleft", "format-justify-left"},
    // Meter views
    {"gauge", "speedometer"},
    // Budget categories and asset kinds
    {"house", "go-home"},
    {"umbrella", "security-medium"},
    {"car", "routeplanning"},
    {"wrench.and.screwdriver", "tools"},
    {"cross.case", "cross-shape"},
    {"figure.and.child.holdinghands", "system-users"},
    {"pawprint", "animal"},
    {"figure.run", "games-highscores"},
    {"questionmark.circle", "help-about"},
    {"tv", "tv"},
    {"tshirt", "preferences-desktop-theme-global"},
    {"circle.hexagongrid", "hexagon-shape"},
    // Toolbars and buttons
    {"chart.line.downtrend.xyaxis", "office-chart-line-forecast"},
    {"arrow.triangle.2.circlepath.circle", "emblem-synchronizing-symbolic"},
    {"sidebar.right", "sidebar-expand-right"},
    {"clock.badge.exclamationmark", "appointment-reminder"},
    {"exclamationmark.circle.fill", "emblem-important"},
    {"iphone.and.arrow.forward", "kdeconnect"},
    {"checkmark.seal", "emblem-checked"},
    {"checkmark.shield", "security-high"},
    {"lock.open", "object-unlocked"},
};

}  // namespace

namespace Symbole {

void themaEinrichten() {
    // An unset and an empty variable both come back as an empty array, so one test covers both,
    // and the usual system data folders take their place.
    QByteArray xdg = qgetenv("XDG_DATA_DIRS");
    if (xdg.isEmpty()) xdg = "/usr/local/share:/usr/share";
    // Qt's own search paths come first and keep their precedence; the folders from the environment
    // are only appended.
    QStringList pfade = QIcon::themeSearchPaths();
    // Empty parts are skipped, because an empty folder name would turn into a path relative to the
    // working directory. "/opt/share::/usr/share" thus gives two folders, not three.
    for (const QString& dir : QString::fromLocal8Bit(xdg).split(':', Qt::SkipEmptyParts)) {
        // Themes lie in the "icons" folder below a data folder: "/usr/share" becomes
        // "/usr/share/icons". Whether the folder exists is not checked here.
        const QString icons = QDir(dir).filePath("icons");
        // A path that is already listed keeps its earlier place. Calling the function again
        // therefore does not make the list grow.
        if (!pfade.contains(icons)) pfade << icons;
    }
    QIcon::setThemeSearchPaths(pfade);
    // The theme is fixed rather than taken from the desktop, since the right-hand names in the
    // table have to exist in it.
    QIcon::setThemeName("breeze");
}

QString themenName(std::string_view symbol) {
    // The whole name has to be equal, with case respected: "doc" finds "unknown" and does not stop
    // at "doc.text". The search runs from the top and takes the first match, so the order of the
    // table matters.
    auto it = std::find_if(std::begin(tabelle), std::end(tabelle), [&](const auto& p) { return p.first == symbol; });
    // An unknown symbol gives an empty string, which the icon lookup takes as its sign to stop.
    return it == std::end(tabelle) ? QString() : qt(it->second);
}

QIcon icon(std::string_view symbol) {
    const QString name = themenName(symbol);
    // An unknown symbol gives a null icon without asking the theme. The theme may lack a known
    // name too, so callers test isNull() before they draw, as the hint bar does before it adds its
    // picture label.
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}

const std::vector<std::string_view>& alleSymbole() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The language makes this first initialisation happen once even when several threads
    // call at the same time.
    static const std::vector<std::string_view> alle = [] {
        std::vector<std::string_view> v;
        // The views point at the string literals of the table, so no text is copied and none can
        // expire. The list keeps the table's order.
        for (const auto& p : tabelle) v.push_back(p.first);
        return v;
    }();
    return alle;
}

}  // namespace Symbole
