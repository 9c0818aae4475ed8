/*
 * Shows a CSV file as a read-only table, with a busy bar until it is read and a notice if that
 * fails. The constructor builds the pages and starts lesen() on a pool thread; anzeigen() takes
 * the result on the GUI thread, fills the model, sizes rows and columns and switches the page.
 * Model and viewer share one immutable table, so nothing is copied between them. The model limits
 * the rows shown, while subtitle and footnote count all rows of the file.
 */
#include "Brovane/dokumente/CsvBetrachter.h"

#include <QAbstractTableModel>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QtConcurrent>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Tooltip.h"
#include "core/basis/CSV.h"
#include "core/basis/ImportFehler.h"
#include "core/ordner/TilomaOrdner.h"
#include "plattform/Dateikoordinator.h"

// The shown rows of the table; cells beyond the header are left out, missing ones empty.
class CsvBetrachterModell : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The reset makes the view drop its old indexes and ask for the new row and column counts.
    void setzen(std::shared_ptr<const Tabelle> t) {
        beginResetModel();
        t_ = std::move(t);
        endResetModel();
    }
    // A valid parent means a cell, and cells of a flat table have no children. The cap bounds the
    // work of the view and of the row loop in anzeigen().
    int rowCount(const QModelIndex& p = {}) const override {
        return p.isValid() || !t_ ? 0 : static_cast<int>(std::min<std::size_t>(t_->zeilen.size(), CsvBetrachter::zeilenGrenze));
    }
    // The header alone sets the columns, so data() must expect rows that are shorter or longer
    // than it.
    int columnCount(const QModelIndex& p = {}) const override {
        return p.isValid() || !t_ ? 0 : static_cast<int>(t_->kopf.size());
    }
    QVariant data(const QModelIndex& i, int rolle) const override {
        if (!t_ || !i.isValid()) return {};
        const Zeile& z = t_->zeilen[static_cast<std::size_t>(i.row())];
        const auto s = static_cast<std::size_t>(i.column());
        // A short row gives empty text for its missing cells, without reading past its end.
        if (s >= z.size()) return rolle == Qt::DisplayRole ? QVariant(QString()) : QVariant();
        if (rolle == Qt::DisplayRole) {
            // At most two lines of a cell.
            const QString ganz = QString::fromStdString(z[s]);
            // A cell of three lines shows the first two followed by " …"; one or two lines are
            // shown unchanged.
            const QStringList zeilen = ganz.split(QLatin1Char('\n'));
            return zeilen.size() > 2 ? zeilen.mid(0, 2).join(QLatin1Char('\n')) + QStringLiteral(" …") : ganz;
        }
        // The length is counted in bytes, so an umlaut in UTF-8 counts twice. Shorter cells get no
        // tooltip.
        if (rolle == Qt::ToolTipRole && z[s].size() > 40) return tooltipText(QString::fromStdString(z[s]));
        // The whole cell, for copying.
        if (rolle == Qt::EditRole) return QString::fromStdString(z[s]);
        return {};
    }
    QVariant headerData(int abschnitt, Qt::Orientation o, int rolle) const override {
        if (!t_ || rolle != Qt::DisplayRole) return QAbstractTableModel::headerData(abschnitt, o, rolle);
        if (o == Qt::Horizontal) return QString::fromStdString(t_->kopf[static_cast<std::size_t>(abschnitt)]);
        return abschnitt + 1;
    }

private:
    std::shared_ptr<const Tabelle> t_;
};

// Runs on a pool thread and touches no widget. It turns each standard exception into a message, so
// the result has either a table or an error text, and anzeigen() relies on that.
CsvBetrachter::Ergebnis CsvBetrachter::lesen(const std::filesystem::path& url) {
    Ergebnis e;
    try {
        e.tabelle = std::make_shared<const Tabelle>(CSV::dateiLesen(url, TilomaOrdner::maxTabellenBytes));
    } catch (const ImportFehler& f) {
        e.fehler = QString::fromStdString(f.meldung());
    } catch (const DateiFehler& f) {
        // Only the size limit passes on its own message; other file errors share a general one.
        e.fehler = f.fall() == DateiFehlerFall::zuGross ? QString::fromStdString(f.meldung())
                                                        : QStringLiteral("Die Datei lässt sich nicht lesen.");
    } catch (const std::exception&) {
        e.fehler = QStringLiteral("Die Datei lässt sich nicht lesen.");
    }
    return e;
}

CsvBetrachter::CsvBetrachter(std::filesystem::path url, QWidget* eltern) : QWidget(eltern), url_(std::move(url)) {
    setObjectName(QStringLiteral("CsvBetrachter"));
    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    stapel_ = new QStackedWidget(this);
    spalte->addWidget(stapel_);

    auto* warten = new QWidget(stapel_);
    {
        auto* l = new QVBoxLayout(warten);
        auto* p = new QProgressBar(warten);
        // An empty range makes the bar a busy indicator without a percentage.
        p->setRange(0, 0);
        p->setTextVisible(false);
        p->setMaximumWidth(160);
        l->addStretch(1);
        l->addWidget(p, 0, Qt::AlignCenter);
        l->addStretch(1);
    }
    stapel_->addWidget(warten);

    tabellenSeite_ = new QWidget(stapel_);
    {
        auto* l = new QVBoxLayout(tabellenSeite_);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        ansicht_ = new QTableView(tabellenSeite_);
        ansicht_->setObjectName(QStringLiteral("CsvTabelle"));
        modell_ = new CsvBetrachterModell(ansicht_);
        ansicht_->setModel(modell_);
        ansicht_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        ansicht_->setSelectionBehavior(QAbstractItemView::SelectItems);
        ansicht_->setWordWrap(true);
        ansicht_->setTextElideMode(Qt::ElideRight);
        ansicht_->verticalHeader()->hide();
        // One line of text plus 6 pixels; anzeigen() enlarges only the rows that contain a line
        // break.
        ansicht_->verticalHeader()->setDefaultSectionSize(ansicht_->fontMetrics().height() + 6);
        ansicht_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QFont kopf = ansicht_->horizontalHeader()->font();
        kopf.setBold(true);
        ansicht_->horizontalHeader()->setFont(kopf);
        ansicht_->setShowGrid(false);
        // Ctrl+C copies the cell's text, not the two lines shown of it.
        ansicht_->installEventFilter(this);
        l->addWidget(ansicht_, 1);
        fuss_ = new QLabel(tabellenSeite_);
        fuss_->setObjectName(QStringLiteral("CsvFussnote"));
        fuss_->setTextFormat(Qt::PlainText);
        fuss_->setAlignment(Qt::AlignCenter);
        fuss_->setMargin(6);
        fuss_->setAutoFillBackground(true);
        fuss_->setBackgroundRole(QPalette::AlternateBase);
        QFont klein = fuss_->font();
        klein.setPointSizeF(klein.pointSizeF() * 0.9);
        fuss_->setFont(klein);
        // Stays hidden until anzeigen() knows whether rows were left out.
        fuss_->hide();
        l->addWidget(fuss_);
    }
    stapel_->addWidget(tabellenSeite_);
    Leiste::titelSetzen(this, QString::fromStdString(url_.stem().string()));

    // A child of the viewer: if the pane closes early, the watcher goes with it and the handler no
    // longer runs, though the read itself carries on to its end.
    auto* beobachter = new QFutureWatcher<Ergebnis>(this);
    connect(beobachter, &QFutureWatcher<Ergebnis>::finished, this, [this, beobachter] {
        anzeigen(beobachter->result());
        // Deleted later and not at once, as this code runs inside the watcher's own signal.
        beobachter->deleteLater();
    });
    // The path is copied into the task, which may outlast the viewer.
    beobachter->setFuture(QtConcurrent::run([pfad = url_] { return lesen(pfad); }));
}

CsvBetrachter::~CsvBetrachter() = default;

bool CsvBetrachter::eventFilter(QObject* o, QEvent* e) {
    // Matches the platform's own copy shortcut. The edit role returns the whole cell, while the
    // display role would cut it after two lines.
    if (o == ansicht_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Copy)) {
        const QModelIndex i = ansicht_->currentIndex();
        if (i.isValid()) QGuiApplication::clipboard()->setText(modell_->data(i, Qt::EditRole).toString());
        // Consumed even without a current cell, so the table's own copy handling does not run.
        return true;
    }
    return QWidget::eventFilter(o, e);
}

// Called once, when the read has finished. The model must be filled before rows and columns are
// measured, since measuring asks it for the texts.
void CsvBetrachter::anzeigen(Ergebnis e) {
    if (e.tabelle) {
        tabelle_ = std::move(e.tabelle);
        modell_->setzen(tabelle_);
        // Rows with a line break get the height of their (at most two) lines.
        const int zeilen = modell_->rowCount();
        // Measuring is costly, so rows without a line break keep the default height. The loop
        // covers only the shown rows, not the whole file.
        for (int z = 0; z < zeilen; ++z) {
            const Zeile& r = tabelle_->zeilen[static_cast<std::size_t>(z)];
            if (std::any_of(r.begin(), r.end(), [](const std::string& c) { return c.find('\n') != std::string::npos; }))
                ansicht_->resizeRowToContents(z);
        }
        // Fits the columns once and does not fix a resize mode, so they can still be dragged.
        ansicht_->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
        // Each column gets 16 pixels of air but at most 420 in all: 100 becomes 116, while 500 is
        // cut to 420 and its text elided.
        for (int s = 0; s < modell_->columnCount(); ++s)
            ansicht_->setColumnWidth(s, std::min(ansicht_->columnWidth(s) + 16, 420));
        fuss_->setText(fussnote());
        fuss_->setVisible(!fussnote().isEmpty());
        stapel_->setCurrentWidget(tabellenSeite_);
    } else {
        // Kept as a member beyond this call; the notice shows the same text.
        fehler_ = e.fehler;
        auto* leer = new KeinInhalt(QStringLiteral("Tabelle nicht lesbar"), "tablecells", *fehler_, stapel_);
        leer->setObjectName(QStringLiteral("TabelleNichtLesbar"));
        stapel_->addWidget(leer);
        stapel_->setCurrentWidget(leer);
    }
    // Sets the title again, now with the subtitle, which is empty after a failure.
    Leiste::titelSetzen(this, QString::fromStdString(url_.stem().string()), untertitel());
    // Emitted last and in both cases, so a listener finds the table or the error already in place.
    emit gelesen();
}

// Counts all rows of the file, also those above the display limit.
QString CsvBetrachter::untertitel() const {
    if (!tabelle_) return {};
    return QString::number(tabelle_->zeilen.size()) + QStringLiteral(" Zeilen · ") + QString::number(tabelle_->kopf.size()) +
           QStringLiteral(" Spalten");
}

QString CsvBetrachter::fussnote() const {
    // A table with exactly zeilenGrenze rows is shown whole and needs no note; the empty text
    // makes anzeigen() hide the label.
    if (!tabelle_ || tabelle_->zeilen.size() <= static_cast<std::size_t>(zeilenGrenze)) return {};
    return QStringLiteral("Die ersten ") + QString::number(zeilenGrenze) + QStringLiteral(" von ") +
           QString::number(tabelle_->zeilen.size()) + QStringLiteral(" Zeilen. Zum Bearbeiten „Mit Standardprogramm öffnen“.");
}
