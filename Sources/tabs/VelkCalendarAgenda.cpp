/*
 * Builds the selected day's agenda. VelkCalendarAgenda shows a date and count heading over either
 * an empty state or a VelkCalendarAgendaList. The list keeps rows_ as the full ordered content and
 * built_ as the row widgets made so far, keyed by row key. present deletes built rows whose key
 * has gone and re-presents the rest; place then sizes the content to every row and positions the
 * built ones. buildVisible creates rows only near the scrolled window and runs after each scroll,
 * resize and present, so rows are made lazily.
 */
#include "tabs/VelkCalendarAgenda.h"

#include "controls/VelkFont.h"
#include "controls/VelkLiquidCardModifier.h"
#include "controls/VelkPalette.h"
#include "controls/VelkRoundedShape.h"
#include "controls/VelkSymbols.h"
#include "tabs/VelkCalendarControls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

namespace {

// The least row height; the list raises it when the two text lines need more room.
constexpr int kRowHeight = 38;
constexpr int kNameSize = 11;
constexpr int kLocationSize = 9;
constexpr int kLineGap = 3;

// The gold bar at the leading edge of a row.
class Bar : public QWidget {
public:
    explicit Bar(QWidget* parent) : QWidget(parent)
    {
        // The bar is 3 wide and stretches to the full height of the row.
        setFixedWidth(3);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A rounded rectangle of radius 2. The gold ink is read at paint time, so a palette change
        // shows on the next paint.
        p.fillPath(VelkRoundedShape(2).path(QRectF(rect())), VelkPalette::goldInk());
    }
};

} // namespace

// --- VelkCalendarAgendaRow ---

VelkCalendarAgendaRow::VelkCalendarAgendaRow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("agendaRow"));
    setMinimumHeight(kRowHeight);
    // The row sits on a glass card with a corner radius of 11.
    velkLiquidSurface(this, 11, false);

    name_ = new VelkCalendarLine(kNameSize, QFont::DemiBold, &VelkPalette::ivory, this);
    name_->setObjectName(QStringLiteral("eventName"));
    location_ = new VelkCalendarLine(kLocationSize, QFont::Normal, &VelkPalette::muted, this);
    location_->setObjectName(QStringLiteral("eventLocation"));
    location_->setSymbol(QStringLiteral("mappin"));
    // The location stays hidden until present receives a non-empty one.
    location_->hide();
    // Qt 6.4 cannot ask a font for tabular figures; the desktop UI fonts draw digits of
    // equal width by default.
    time_ = velkLabel(VelkFont::system(10, QFont::Medium), &VelkPalette::paleGoldInk, this);
    time_->setObjectName(QStringLiteral("eventTime"));

    auto* text = new QVBoxLayout;
    text->setSpacing(kLineGap);
    text->addWidget(name_);
    text->addWidget(location_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(11);
    row->addWidget(new Bar(this));
    // The text column takes the spare width, which pushes the time to the trailing end.
    row->addLayout(text, 1);
    row->addSpacing(6); // the least room between the text and the time
    row->addWidget(time_, 0, Qt::AlignVCenter);
}

int VelkCalendarAgendaRow::tallestContent()
{
    // This uses the same sizes and weights as the constructor, so it must change with them.
    const int name = QFontMetrics(VelkFont::system(kNameSize, QFont::DemiBold)).height();
    // The location line is as tall as the larger of its font and its symbol.
    const int location =
        std::max(QFontMetrics(VelkFont::system(kLocationSize)).height(), int(VelkSymbols::side(kLocationSize)));
    return name + kLineGap + location;
}

void VelkCalendarAgendaRow::present(const VelkEvent& event, const QString& time)
{
    name_->setText(event.name);
    location_->setText(event.location);
    location_->setVisible(!event.location.isEmpty());
    // The name and location go through VelkCalendarLine::setText, which already skips equal text;
    // the time label is compared here.
    if (time_->text() != time)
        time_->setText(time);
}

QString VelkCalendarAgendaRow::name() const { return name_->text(); }
QString VelkCalendarAgendaRow::location() const { return location_->text(); }
QString VelkCalendarAgendaRow::time() const { return time_->text(); }

// --- VelkCalendarAgendaList ---

VelkCalendarAgendaList::VelkCalendarAgendaList(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("agendaList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The area is not resizable because place sizes content_ itself to the height of all rows,
    // built or not, so the scroll range always covers the whole list.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    content_ = new QWidget;
    setWidget(content_);
    // The rows lie on the glass, not on a filled sheet (setWidget turns the fill on).
    content_->setAutoFillBackground(false);
    // Every row is as high as the tallest a row can be: the name and the location lines.
    rowHeight_ = std::max(kRowHeight, VelkCalendarAgendaRow::tallestContent());
    // Each scroll step builds any rows that have come within range.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &VelkCalendarAgendaList::buildVisible);
    restyleScrollBar();
}

QList<VelkCalendarAgendaRow*> VelkCalendarAgendaList::builtRows() const
{
    QList<VelkCalendarAgendaRow*> rows;
    // Walks rows_ rather than built_ so the result keeps list order; rows not built yet are
    // skipped.
    for (const VelkCalendarRowContent& row : rows_)
        if (VelkCalendarAgendaRow* built = built_.value(row.key))
            rows.append(built);
    return rows;
}

void VelkCalendarAgendaList::presentRow(VelkCalendarAgendaRow* row, const VelkEvent& event) const
{
    // Without a formatter the time is empty.
    row->present(event, timeText_ ? timeText_(event) : QString());
}

void VelkCalendarAgendaList::present(const QList<VelkCalendarRowContent>& rows, VelkCalendarTimeText timeText)
{
    // Kept so rows built later by scrolling use the same formatter.
    timeText_ = std::move(timeText);
    QSet<QString> keys;
    for (const VelkCalendarRowContent& row : rows)
        keys.insert(row.key);
    // Built rows whose key has left the list are deleted. A row whose key is kept is reused, even
    // if its position has moved.
    for (auto it = built_.begin(); it != built_.end();) {
        if (!keys.contains(it.key())) {
            delete it.value();
            it = built_.erase(it);
        } else {
            ++it;
        }
    }
    rows_ = rows;
    // Reused rows get the new event; place sets their geometry.
    for (const VelkCalendarRowContent& row : rows_)
        if (VelkCalendarAgendaRow* built = built_.value(row.key))
            presentRow(built, row.event);
    place();
}

void VelkCalendarAgendaList::place()
{
    const int count = int(rows_.size());
    // Three rows of 38 with spacing 6 give 3 * 38 + 2 * 6 = 126.
    const int height = count > 0 ? count * rowHeight_ + (count - 1) * kSpacing : 0;
    const int width = viewport()->width();
    // The content is as wide as the viewport, since there is no horizontal scrolling.
    content_->resize(width, height);
    for (int i = 0; i < count; ++i)
        if (VelkCalendarAgendaRow* built = built_.value(rows_[i].key))
            built->setGeometry(0, i * (rowHeight_ + kSpacing), width, rowHeight_);
    // After a new list or a resize, any rows that are now in range are built as well.
    buildVisible();
}

void VelkCalendarAgendaList::buildVisible()
{
    if (rows_.isEmpty())
        return;
    const int pitch = rowHeight_ + kSpacing;
    const int top = verticalScrollBar()->value();
    // A screenful beyond each edge, so a scroll shows rows that are already there.
    const int margin = viewport()->height();
    // Integer division by the pitch turns pixel offsets into row indices. With a pitch of 44, top
    // 500 and a viewport of 200: first = 300 / 44 = 6, and last = 900 / 44 = 20, clamped to the
    // last row.
    const int first = std::max(0, (top - margin) / pitch);
    const int last = std::min(int(rows_.size()) - 1, (top + viewport()->height() + margin) / pitch);
    for (int i = first; i <= last; ++i) {
        const VelkCalendarRowContent& row = rows_[i];
        // Built rows stay after they scroll out of range; only present removes them, so each key
        // is built at most once.
        if (built_.contains(row.key))
            continue;
        auto* built = new VelkCalendarAgendaRow(content_);
        presentRow(built, row.event);
        // This uses the same position formula as place, so a row built late lands where place
        // would have put it.
        built->setGeometry(0, i * pitch, viewport()->width(), rowHeight_);
        // A child added to a parent that is already shown stays hidden until it is shown itself.
        built->show();
        built_.insert(row.key, built);
    }
}

void VelkCalendarAgendaList::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The row width follows the viewport, and a taller viewport brings more rows into range.
    place();
}

void VelkCalendarAgendaList::changeEvent(QEvent* event)
{
    QScrollArea::changeEvent(event);
    // The handle colour is written into the style sheet, so the sheet is rebuilt when the palette
    // changes.
    if (VelkPalette::changedBy(event))
        restyleScrollBar();
}

void VelkCalendarAgendaList::restyleScrollBar()
{
    // A thin indicator over nothing, as the glass around it has no trough.
    const QColor handle = VelkPalette::withOpacity(VelkPalette::muted(), 0.45);
    const QString sheet =
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 5px; margin: 2px 0 2px 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 2px; min-height: 20px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(handle.name(QColor::HexArgb));
    // The sheet is set only when its text differs from the current one.
    if (verticalScrollBar()->styleSheet() != sheet)
        verticalScrollBar()->setStyleSheet(sheet);
}

// --- VelkCalendarAgenda ---

VelkCalendarAgenda::VelkCalendarAgenda(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dayAgenda"));
    date_ = velkLabel(VelkFont::system(12, QFont::DemiBold), &VelkPalette::ivory, this);
    date_->setObjectName(QStringLiteral("agendaDate"));
    count_ = velkLabel(VelkFont::system(10, QFont::Normal), &VelkPalette::muted, this);
    count_->setObjectName(QStringLiteral("agendaCount"));

    // The empty state is a symbol, a message and an add button, centred between stretches.
    empty_ = new QWidget(this);
    empty_->setObjectName(QStringLiteral("emptyState"));
    auto* symbol = new VelkCalendarLine(18, QFont::Light, &VelkPalette::goldInk, empty_);
    symbol->setSymbol(QStringLiteral("calendar.badge.plus"));
    emptyText_ = velkLabel(VelkFont::system(11, QFont::Medium), &VelkPalette::muted, empty_);
    emptyText_->setObjectName(QStringLiteral("emptyText"));
    emptyText_->setAlignment(Qt::AlignCenter);
    add_ = new VelkCalendarButton(VelkCalendarButton::Ground::none, 10, QFont::DemiBold, &VelkPalette::paleGoldInk,
                                  empty_);
    add_->setObjectName(QStringLiteral("addEventButton"));
    connect(add_, &QAbstractButton::clicked, this, &VelkCalendarAgenda::addEventRequested);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->setSpacing(7);
    emptyColumn->addStretch();
    emptyColumn->addWidget(symbol, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(emptyText_, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(add_, 0, Qt::AlignHCenter);
    emptyColumn->addStretch();

    list_ = new VelkCalendarAgendaList(this);

    auto* heading = new QHBoxLayout;
    heading->addWidget(date_);
    heading->addStretch();
    heading->addWidget(count_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    column->addLayout(heading);
    // The empty state and the list share the stretch; present shows only one of them, so the
    // visible one fills the space.
    column->addWidget(empty_, 1);
    column->addWidget(list_, 1);
}

void VelkCalendarAgenda::present(const VelkCalendarAgendaContent& content)
{
    if (date_->text() != content.date)
        date_->setText(content.date);
    if (count_->text() != content.count)
        count_->setText(content.count);
    const bool empty = content.rows.isEmpty();
    empty_->setVisible(empty);
    list_->setVisible(!empty);
    if (emptyText_->text() != content.emptyText)
        emptyText_->setText(content.emptyText);
    // setLabel returns early when the label is unchanged.
    add_->setLabel(content.addText);
    // The list gets its rows even while hidden, so a day with no events deletes the rows built
    // earlier.
    list_->present(content.rows, content.timeText);
}
