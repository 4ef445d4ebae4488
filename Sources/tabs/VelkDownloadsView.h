#pragma once

#include "controls/VelkPlainControls.h"
#include "store/VelkRecords.h"

#include <QAbstractButton>
#include <QHash>
#include <QIcon>
#include <QWidget>

class QLabel;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class VelkStore;

// How long until the relative text for `date` seen at `now` reads differently, in
// milliseconds: a second for "now" and seconds, up to a minute for minutes, and so on up
// the units; -1 without a date.
qint64 relativeDateChangesIn(const QDateTime& date, const QDateTime& now);

// The Downloads tab: the newest files of the Downloads folder as the store last scanned
// them, unfinished ones marked, each opened by a click on its card; "Refresh" rescans,
// the folder button opens the folder. The times shown ("5 minutes ago") are kept
// current while the tab is on screen, by a timer set for when the next one changes.
class VelkDownloadsView : public QWidget {
    Q_OBJECT
public:
    explicit VelkDownloadsView(VelkStore& store, QWidget* parent = nullptr);

    QList<class VelkDownloadRow*> rows() const;
    // The timer that keeps the times current; it runs only while the tab is shown.
    const QTimer* relativeDateTimer() const { return dateTimer_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void retranslate();
    // Writes each row's time as of now and sets the timer for the next change.
    void updateDates();
    QDateTime now() const;

    VelkStore& store_;
    class RefreshCoalescer* refresh_;
    QScrollArea* list_;
    QVBoxLayout* rowsLayout_;
    QLabel* emptyText_;
    QHash<QString, class VelkDownloadRow*> rows_; // by path
    QList<class VelkDownloadRow*> order_;
    QTimer* dateTimer_;
};

// One download's card: its icon, its name on one line cut at the end, the time since it
// changed, "IN PROGRESS" while unfinished, and an arrow. The whole card is the button.
class VelkDownloadRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit VelkDownloadRow(QWidget* parent = nullptr);

    const VelkDownload& download() const { return download_; }
    void setDownload(const VelkDownload& download);
    QString dateText() const { return dateText_; }
    void setDateText(const QString& text);
    QString badgeText() const { return badge_; }
    void retranslate();
    // The name as drawn at the current width, cut at its end when it does not fit.
    QString shownName() const { return shownName_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();
    void place();

    VelkDownload download_;
    QIcon icon_;
    QString dateText_;
    QString badge_;
    QString shownName_;
    QFont nameFont_, dateFont_, badgeFont_;
    QColor nameColour_, dateColour_, badgeColour_;
    VelkSymbolPixmap arrow_;
    QRectF iconRect_, nameRect_, dateRect_, badgeRect_, arrowRect_;
};
